/*
 * Runs Updater::update on its own thread and turns its progress calls and its result into signals.
 */
#include "update/update_thread.h"

#include "common/app_log.h"
#include "update/thread_release.h"
#include "update/updater.h"

namespace clavory {

UpdateThread::UpdateThread(UpdateInformation update_info, Updater& updater)
    : QThread(nullptr), _update_info(std::move(update_info)), _downlaod_uri(_update_info.uri()), _updater(updater)
{
}

// Blocks until run() has returned, since run() uses the members.
UpdateThread::~UpdateThread() { wait(); }

void UpdateThread::release()
{
    // The receivers are cut off first; an update already under way still runs to its end, unheard.
    disconnect(this, &UpdateThread::progress_changed, nullptr, nullptr);
    disconnect(this, &UpdateThread::completed, nullptr, nullptr);
    release_when_finished(this);
}

void UpdateThread::run()
{
    try {
        app_log::info("update thread start, download_uri {}", _downlaod_uri);
        const auto [result, message] =
            _updater.update(_update_info, [this](int progress, const QString& message) { _download_progress_callback(progress, message); });
        emit completed(result, message);
    } catch (...) {
        // An exception leaving run() would terminate the process, so it is logged and reported as
        // a failure with an empty text.
        app_log::exception(std::current_exception(), "{}", app_log::describe_exception(std::current_exception()));
        emit completed(false, QString());
    }
}

void UpdateThread::_download_progress_callback(int progress, const QString& message) { emit progress_changed(progress, message); }

}  // namespace clavory
