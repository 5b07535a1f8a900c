/*
 * Answers both update steps with a logged refusal, so a caller gets an ordinary failure result and
 * no file is touched.
 */
#include "update/linux_updater.h"

#include "common/app_log.h"

namespace clavory {

Updater::Result LinuxUpdater::update(const UpdateInformation&, const ProgressCallback&)
{
    app_log::info("no in-place update on this system; the download page has the new version");
    return {false, QStringLiteral("not supported on this system")};
}

bool LinuxUpdater::install(const QString&, QFile&, const ProgressCallback&)
{
    app_log::info("no in-place installation on this system");
    return false;
}

}  // namespace clavory
