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
    explicit CloseOnTerminate(QWidget* window);
    ~CloseOnTerminate() override;

private:
    void on_signal();

    QPointer<QWidget> _window;
    QSocketNotifier* _notifier = nullptr;
};

}  // namespace clavory
