/*
 * Installs an update by unpacking it into a sibling folder of the bundle and exchanging the two by
 * rename, then restarts through a detached shell. Both steps derive the bundle path from the
 * running executable, so the restart opens whatever the install left at that path.
 */
#include "update/macos_updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include "common/app_log.h"

namespace clavory {

int MacOSUpdater::_machine() const { return QSysInfo::currentCpuArchitecture() == QLatin1String("arm64") ? 7 : 8; }

QString MacOSUpdater::_get_target() const
{
    QDir folder = QFileInfo(QCoreApplication::applicationFilePath()).absoluteDir();  // .../X.app/Contents/MacOS
    // Two steps up: /Applications/X.app/Contents/MacOS becomes /Applications/X.app.
    folder.cdUp();
    folder.cdUp();
    return folder.absolutePath();
}

bool MacOSUpdater::install(const QString&, QFile& zip_file, const ProgressCallback& callback)
{
    const QString target = QDir::cleanPath(_get_target());
    // Staging and backup are siblings of the bundle, hence in the same parent folder, where a
    // rename needs no copying.
    const QString staging = target + QStringLiteral(".update");
    const QString previous = target + QStringLiteral(".previous");
    // Leftovers of an interrupted run would otherwise mix with the new files.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        app_log::error("fail to unzip: no folder {}", staging);
        return false;
    }
    if (!_unzip(zip_file.fileName(), staging, {}, callback)) {
        QDir(staging).removeRecursively();
        app_log::error("fail to unzip");
        return false;
    }
    // The swap: old aside, new in, old removed. A refused rename keeps the old bundle.
    QDir(previous).removeRecursively();
    if (QFileInfo::exists(target) && !QDir().rename(target, previous)) {
        QDir(staging).removeRecursively();
        app_log::error("fail to unzip: the bundle cannot be moved aside");
        return false;
    }
    if (!QDir().rename(staging, target)) {
        // The old bundle is already aside at this point, so it is moved back.
        QDir().rename(previous, target);
        QDir(staging).removeRecursively();
        app_log::error("fail to unzip: the new bundle cannot be moved in");
        return false;
    }
    QDir(previous).removeRecursively();
    app_log::info("install success");
    return true;
}

// With sh -c, the first argument after the script becomes $0, which is why a name precedes the
// process id and the bundle. kill -0 sends no signal, it only tests that the process exists, here
// every 0.2 s.
QStringList MacOSUpdater::restart_command(qint64 pid, const QString& bundle)
{
    // The values travel as arguments ($1, $2); the script text never holds them.
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
            QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec open -n -a \"$2\""),
            QStringLiteral("clavory-restart"), QString::number(pid), bundle};
}

void MacOSUpdater::restart()
{
    const QStringList command = restart_command(QCoreApplication::applicationPid(), _get_excutalbe());
    app_log::info("restart command {}", command.join(QLatin1Char(' ')));
    if (!QProcess::startDetached(command.front(), command.mid(1))) {
        app_log::error("restart could not be started");
        return;
    }
    // Quits only once the waiting shell has started; a failed start leaves the application
    // running.
    QCoreApplication::quit();
}

}  // namespace clavory
