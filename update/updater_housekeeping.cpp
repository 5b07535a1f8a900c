/*
 * Resolves a leftover from updater.exe before an update check; the folder is a parameter so the
 * tidying itself does not depend on the platform.
 */
#include "update/updater_housekeeping.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/app_log.h"
#include "common/utils/platform.h"
#include "update/updater.h"

namespace clavory {

void tidy_updater_files(const QString& folder)
{
    const QString updater = QDir(folder).filePath(QStringLiteral("updater.exe"));
    const QString leftover = QDir(folder).filePath(QStringLiteral("updater.exe.old"));
    if (!QFileInfo::exists(leftover)) return;
    if (QFileInfo::exists(updater)) {
        QFile file(leftover);
        if (!file.remove()) app_log::error("remove updater old file exception {}", file.errorString());
    } else {
        // Without an updater.exe the leftover takes its place; QFile::rename never overwrites,
        // which the existence test above already rules out.
        QFile file(leftover);
        if (!file.rename(updater)) app_log::error("remove updater old file exception {}", file.errorString());
    }
}

void init_application()
{
    if (!is_windows()) return;
    tidy_updater_files(Updater::_get_app_path());
}

}  // namespace clavory
