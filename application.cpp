/*
 * Stops exceptions at event delivery, before they unwind into Qt's loop.
 */
#include "application.h"

#include "uncaught_errors.h"

namespace clavory {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handle_exception(std::current_exception());
        // The sender sees the event as unhandled.
        return false;
    }
}

}  // namespace clavory
