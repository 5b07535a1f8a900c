#include "single_instance.h"

#include <QMessageBox>
#include <QSharedMemory>
#include <QSystemSemaphore>

#include "common/app_log.h"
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
    // The system derives the segment's number from the key file, so a segment
    // that a killed process left can stand in the way of a new key file too:
    // creating then finds it "already there", and the next round's attach and
    // detach drop it. A few rounds always get past stale segments.
    for (int round = 0; round < 4; ++round) {
        // The last process to detach removes the segment, so this drops a stale one.
        if (guard.shared_memory->attach()) guard.shared_memory->detach();
        if (guard.shared_memory->attach()) {
            guard.running = true;
            break;
        }
        if (guard.shared_memory->create(1)) break;
        if (guard.shared_memory->error() != QSharedMemory::AlreadyExists) {
            app_log::warn("single instance: no mark could be made: {}",
                          guard.shared_memory->errorString().toStdString());
            break;
        }
    }
    semaphore.release();
    if (guard.running && warn) warn();
    return guard;
}

}  // namespace clavory
