#pragma once
// A termination request from the system (SIGTERM, SIGINT, SIGHUP: a logout, a
// service manager, Ctrl+C in a terminal) closes the window as its close button
// would, so the run ends normally: exiftool children ended, log file drained.

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

namespace clavory {

class CloseOnTerminate : public QObject {
    Q_OBJECT

public:
    // Installs the signal handlers for the life of the object (one at a time).
    // Made before the window, so that a request that comes as the window first
    // shows waits for the event loop instead of killing the program: until
    // `watch` names the window, a request ends every running event loop (the
    // "already running" warning's, say).
    explicit CloseOnTerminate(QWidget* window = nullptr);
    ~CloseOnTerminate() override;

    void watch(QWidget* window) { _window = window; }

private:
    void on_signal();

    QPointer<QWidget> _window;
    QSocketNotifier* _notifier = nullptr;
};

}  // namespace clavory
