#pragma once
// A termination request from the system (SIGTERM, SIGINT, SIGHUP: a logout, a
// service manager, Ctrl+C in a terminal) closes the window as its close button
// would, so the run ends normally: exiftool children ended, log file drained.
// A request that the program's starter set to be ignored is not one of them.

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

namespace clavory {

class CloseOnTerminate : public QObject {
    Q_OBJECT

public:
    // Takes the requests that `termination_requests` names for the life of the
    // object (one at a time) from a descriptor, once the event loop runs. They
    // are held, never acted on by the system: in every thread after
    // `set_up_process`, in the calling thread in any case. A request that came
    // before, as the window first shows, waits for the event loop; one that
    // comes after, as the program ends, is answered by that end. The window's close ends the run; until `watch`
    // names the window, a request ends it at once, with every running event
    // loop (the "already running" warning's, say).
    explicit CloseOnTerminate(QWidget* window = nullptr);
    ~CloseOnTerminate() override;

    void watch(QWidget* window) { _window = window; }

private:
    void on_signal();

    QPointer<QWidget> _window;
    int _requests = -1;
    QSocketNotifier* _notifier = nullptr;
};

}  // namespace clavory
