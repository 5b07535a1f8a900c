/*
 * Forwards the update checker's operations to the housekeeping function, the platform updater and
 * a modal dialog.
 */
#include "update/service_update_checker.h"

#include <QPointer>

#include "update/new_version_notify_dialog.h"
#include "update/updater.h"
#include "update/updater_housekeeping.h"

namespace clavory {

// The qualified name reaches the free function; unqualified, the method would call itself.
void ServiceUpdateChecker::init_application() { clavory::init_application(); }

UpdateChecker::Answer ServiceUpdateChecker::check_for_updates() { return Updater::instance().check_for_updates(); }

void ServiceUpdateChecker::show_new_version(const UpdateInformation& information, QWidget* parent)
{
    QPointer<NewVersionNotifyDialog> notice = new NewVersionNotifyDialog(information, parent);
    notice->exec();
}

}  // namespace clavory
