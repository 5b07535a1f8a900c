#pragma once
// The program's start: graphics defaults, the handler of uncaught errors, the
// Qt application, locale, the library's data folder, the saved language, the
// single-instance guard, the library bridge, the main window; then the event
// loop.

#include <memory>

#include <QSharedMemory>
#include <QString>

#include "single_instance.h"

namespace clavory {

class MainWindow;

// What the start-up does before the Qt application object exists: the
// resources, the graphics defaults and the handler of uncaught errors.
void prepare_start_up();

// A started program: the single-instance mark, held for the whole run, and the
// shown main window (none when another copy runs).
struct StartedProgram {
    InstanceGuard guard;
    std::unique_ptr<MainWindow> window;
};

// The start-up once the Qt application object exists, up to the shown window:
// locale, `data_folder` as the library's data folder, the saved language, the
// single-instance guard (with `keys`), the library bridge, the main window and
// its icon. The program passes its application data folder and the default
// keys; a test passes its own, so it works on the very window `main` shows.
StartedProgram start_program(const QString& data_folder, const InstanceKeys& keys = {});

// The whole run: prepare_start_up, the Qt application, start_program over the
// application data folder, the event loop. Returns the exit status: the
// loop's, 0 when another copy runs, 1 after an error that escaped the start-up.
int run_clavory(int& argc, char** argv);

}  // namespace clavory
