#pragma once
// Linux is asked about as the Windows machine (6) and applies an update from
// the download page: this updater downloads and installs nothing.

#include "update/updater.h"

namespace clavory {

class LinuxUpdater : public Updater {
public:
    Result update(const UpdateInformation& update_info, const ProgressCallback& callback) override;
    bool install(const QString& app_path, QFile& zip_file, const ProgressCallback& callback) override;
    int _machine() const override { return 6; }
};

}  // namespace clavory
