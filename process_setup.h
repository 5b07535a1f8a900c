#pragma once
// What the program makes sure of in its own process, first thing in main and
// before any thread starts, so that its surroundings cannot end it or stop it:
// - the three standard descriptors are open (a closed one on /dev/null), so no
//   file or socket the program opens takes the place of its output;
// - a write into a pipe nobody reads any more fails (EPIPE) instead of ending
//   the program: that notice is lost, nothing else;
// - the system's requests to end (SIGTERM, SIGINT, SIGHUP) are held in every
//   thread and taken from a descriptor by `CloseOnTerminate`, so no library that
//   puts a signal's action back (libmpv does, as its player goes) can let one
//   end the program halfway: a request that comes while the program ends is
//   answered by that end, which runs to its last step;
// - a child starts with the signals of a new process: nothing held, SIGPIPE at
//   its default.

#include <csignal>

namespace clavory {

// SIGTERM, SIGINT and SIGHUP.
sigset_t termination_requests();

// The set-up above, once per process.
void set_up_process();

// In a child between fork and exec (only calls safe there): the termination
// requests no longer held, SIGPIPE at its default. Children made by fork get it
// from `set_up_process`; a QProcess, which Qt starts without fork, takes it as
// its child process modifier.
void reset_child_signals();

}  // namespace clavory
