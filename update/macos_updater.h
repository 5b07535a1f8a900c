#pragma once
// macOS updates the application bundle it runs from: the package is unpacked
// beside the bundle and swapped in by renames, so a failure keeps the old one;
// the restart waits for this process to end, then opens the new bundle.

#include <QString>
#include <QStringList>

#include "update/updater.h"

namespace clavory {

class MacOSUpdater : public Updater {
public:
    bool install(const QString& app_path, QFile& zip_file, const ProgressCallback& callback) override;
    void restart() override;
    int _machine() const override;

    // The application bundle: the executable's path less its last three parts.
    virtual QString _get_target() const;
    QString _get_excutalbe() const { return _get_target(); }

    // The program and arguments of the restart: a fixed script that waits for
    // process `pid` to end, then opens `bundle` as a new instance.
    static QStringList restart_command(qint64 pid, const QString& bundle);
};

}  // namespace clavory
