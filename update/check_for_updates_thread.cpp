/*
 * Runs one update check in the background and stores its answer.
 */
#include "update/check_for_updates_thread.h"

namespace clavory {

CheckForUpdatesThread::CheckForUpdatesThread(std::shared_ptr<UpdateChecker> checker, QObject* parent)
    : QThread(parent), _checker(std::move(checker))
{
}

// Destroying a QThread that still runs is fatal.
CheckForUpdatesThread::~CheckForUpdatesThread() { wait(); }

void CheckForUpdatesThread::run()
{
    try {
        res = _checker->check_for_updates();
    } catch (...) {
        // An exception leaving run() would end the process.
        res = {false, std::nullopt};
    }
}

}  // namespace clavory
