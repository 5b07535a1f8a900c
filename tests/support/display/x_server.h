#pragma once
// For the test programs that drive the X server (OpenGL, window stacking and
// activation, input through the server): they name Qt's X platform themselves,
// whatever platform the caller's session exports, and with no server to drive
// they say so and skip every test instead of ending in Qt's abort.

#include <string>

namespace x_server {

// Why no X server can be driven here, or empty when the one DISPLAY names answers.
std::string missing();

// Before the program makes its Qt application: true when the X server answers,
// and QT_QPA_PLATFORM then names it. False when there is none: every test of
// the program is then skipped with the reason, and no Qt application may be made.
bool use_or_skip_every_test();

}  // namespace x_server
