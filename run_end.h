#pragma once
// The run's end, decided in one place. Once the main window's close has been
// accepted (its close button, the window manager's close, a termination
// request), the program's event loop ends, and with it every nested loop that
// runs at that moment (a dialog's, a menu's); a loop started after it returns at
// once. The run then goes to its last step. No window that shows after the
// close (a notice, a dialog) keeps the process alive: Qt's own quit once the
// last window has closed is a posted event that any window shown before its
// turn takes back, so the run does not rest on it.

class QApplication;

namespace clavory {

class MainWindow;

// Ends the run: every event loop that runs now ends with status 0, and any one
// started from here on returns at once. Called before the program's loop runs,
// it keeps that loop from running at all.
void end_run();

// The program's event loop: runs `app` until end_run, which `window`'s accepted
// close calls, and returns its status; 0 at once when the run ended before.
int run_until_ended(QApplication& app, MainWindow& window);

}  // namespace clavory
