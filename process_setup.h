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
// - a request that the program's starter set to be ignored (nohup ignores
//   SIGHUP, a shell without job control starts its background jobs with SIGINT
//   and SIGQUIT ignored) stays ignored for the whole run, whatever a library
//   does to its action: it is held for good and never taken, and every child
//   starts with it ignored too;
// - a child starts with the signals of a new process: nothing held, SIGPIPE at
//   its default, the starter's ignores kept.

#include <csignal>

namespace clavory {

// The requests to end that the program answers: SIGTERM, SIGINT and SIGHUP, less
// those its starter set to be ignored.
sigset_t termination_requests();

// Those of SIGTERM, SIGINT, SIGHUP and SIGQUIT that were ignored when
// `set_up_process` first ran; empty before.
sigset_t ignored_requests();

// The set-up above, once per process.
void set_up_process();

// In a child between fork and exec (only calls safe there): the starter's
// ignores ignored again, nothing held, SIGPIPE at its default. Children made by
// fork get it from `set_up_process`; a QProcess, which Qt starts without fork,
// takes it as its child process modifier.
void reset_child_signals();

}  // namespace clavory
