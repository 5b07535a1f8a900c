/*
 * Moves calls onto the thread the queue object lives in. Posting appends under the mutex and
 * queues a wake-up event; the wake-up takes the whole list, runs it with the mutex released, and
 * puts what is left back in front. The list and the wake-up flag are both guarded by that mutex.
 */
#include "common/utils/gui_call_queue.h"

#include <iterator>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include "common/app_log.h"

namespace clavory {

GuiCallQueue::GuiCallQueue(QObject* parent) : QObject(parent) {}

void GuiCallQueue::post(std::function<void()> call)
{
    std::lock_guard lock(_mutex);
    _waiting.push_back(std::move(call));
    post_wake_up_locked();
}

void GuiCallQueue::post_wake_up_locked()
{
    if (_wake_up_posted) return;
    _wake_up_posted = true;
    QMetaObject::invokeMethod(this, "run_waiting", Qt::QueuedConnection);
}

void GuiCallQueue::run_waiting()
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(_mutex);
        calls.swap(_waiting);
        // Cleared together with the swap: a call posted from here on is not in `calls` and needs a
        // wake-up of its own.
        _wake_up_posted = false;
    }
    QElapsedTimer slice;
    slice.start();
    std::size_t next = 0;
    for (; next < calls.size(); ++next) {
        // The first call runs without a look at the clock, so each wake-up makes progress.
        if (next > 0 && slice.elapsed() >= kSliceMs) break;
        // One call that fails never keeps the ones behind it from running.
        try {
            calls[next]();
        } catch (const std::exception& error) {
            app_log::error("a call handed to the GUI thread failed: {}", error.what());
        } catch (...) {
            app_log::error("a call handed to the GUI thread failed");
        }
    }
    if (next == calls.size()) return;
    // The rest go before anything posted meanwhile.
    std::lock_guard lock(_mutex);
    _waiting.insert(_waiting.begin(), std::make_move_iterator(calls.begin() + static_cast<std::ptrdiff_t>(next)),
                    std::make_move_iterator(calls.end()));
    post_wake_up_locked();
}

void delete_in_slices(QObject* object)
{
    // The QPointer turns null if the object dies first, and deleting null does nothing.
    GuiCallQueue::gui().post([object = QPointer<QObject>(object)] { delete object.data(); });
}

GuiCallQueue& GuiCallQueue::gui()
{
    // Lives as long as the process.
    static GuiCallQueue* queue = [] {
        auto* made = new GuiCallQueue;
        if (QCoreApplication* app = QCoreApplication::instance()) made->moveToThread(app->thread());
        return made;
    }();
    return *queue;
}

}  // namespace clavory
