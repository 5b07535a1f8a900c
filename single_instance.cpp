#include "single_instance.h"

#include <QMessageBox>
#include <QSharedMemory>
#include <QSystemSemaphore>

#include "common/i18n_extensions.h"

namespace clavory {

void show_already_running_warning()
{
    QMessageBox::warning(nullptr, I18nMixin::translate("app_already_running"),
                         I18nMixin::translate("instance_app_already_running"));
}

InstanceGuard ensure_single_application(const std::function<void()>& warn, const InstanceKeys& keys)
{
    QSystemSemaphore semaphore(keys.semaphore, 1, QSystemSemaphore::Open);
    semaphore.acquire();
    InstanceGuard guard;
    guard.shared_memory = std::make_unique<QSharedMemory>(keys.shared_memory);
    // The last process to detach removes the segment, so this drops a stale one.
    if (guard.shared_memory->attach()) guard.shared_memory->detach();
    if (guard.shared_memory->attach()) {
        guard.running = true;
    } else {
        guard.shared_memory->create(1);
    }
    semaphore.release();
    if (guard.running && warn) warn();
    return guard;
}

}  // namespace clavory
