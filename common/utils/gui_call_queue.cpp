#include "common/utils/gui_call_queue.h"

#include <QCoreApplication>
#include <QThread>

#include "common/app_log.h"

namespace clavory {

GuiCallQueue::GuiCallQueue(QObject* parent) : QObject(parent) {}

void GuiCallQueue::post(std::function<void()> call)
{
    std::lock_guard lock(_mutex);
    _waiting.push_back(std::move(call));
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
        _wake_up_posted = false;
    }
    // One call that fails never keeps the ones behind it from running.
    for (auto& call : calls) {
        try {
            call();
        } catch (const std::exception& error) {
            app_log::error("a call handed to the GUI thread failed: {}", error.what());
        } catch (...) {
            app_log::error("a call handed to the GUI thread failed");
        }
    }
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
