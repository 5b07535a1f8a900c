#include "run_end.h"

#include <QApplication>

#include "main_window.h"

namespace clavory {
namespace {
bool ended = false;
}

void end_run()
{
    ended = true;
    // Sets the thread's quit mark as well as ending the running loops: until the
    // program's loop has returned, no loop runs again.
    QCoreApplication::exit(0);
}

int run_until_ended(QApplication& app, MainWindow& window)
{
    QObject::connect(&window, &MainWindow::closed, &app, &end_run);
    // QCoreApplication::exec clears the quit mark as it starts: a run that ended
    // before must not enter it.
    if (ended) return 0;
    return app.exec();
}

}  // namespace clavory
