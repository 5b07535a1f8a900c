#pragma once
// The Qt application object: an error that escapes an event handler reaches the
// handler of uncaught errors once, and the event loop goes on.

#include <QApplication>

namespace clavory {

class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace clavory
