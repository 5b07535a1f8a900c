#pragma once
// The program's start: graphics defaults, the handler of uncaught errors, the
// Qt application, locale, the library's data folder, the saved language, the
// single-instance guard, the library bridge, the main window; then the event
// loop. Returns the exit status: the loop's, 0 when another copy runs, 1 after an
// error that escaped the start-up.

namespace clavory {

int run_clavory(int& argc, char** argv);

}  // namespace clavory
