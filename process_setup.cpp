#include "process_setup.h"

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <pthread.h>
#include <unistd.h>

#include "define/exiftool_reader.h"

namespace clavory {

namespace {

// Filled once, before any thread starts, and only read after that (in a child
// between fork and exec too). All bits clear, as before then: the empty set.
sigset_t ignored_at_start;

// The requests a starter may have set to be ignored: the termination requests
// and SIGQUIT, which a shell's background job ignores with SIGINT.
constexpr int kMayBeIgnored[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// The requests the program holds in every thread: those it answers and those it ignores.
sigset_t held_requests()
{
    const sigset_t answered = termination_requests();
    sigset_t held;
    sigorset(&held, &answered, &ignored_at_start);
    return held;
}

}  // namespace

sigset_t termination_requests()
{
    sigset_t requests;
    sigemptyset(&requests);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        if (sigismember(&ignored_at_start, signal) != 1) sigaddset(&requests, signal);
    return requests;
}

sigset_t ignored_requests() { return ignored_at_start; }

void reset_child_signals()
{
    // libmpv puts SIGINT, SIGQUIT and SIGTERM back to their default as its
    // player goes: a child takes the starter's word, not the library's.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int signal : kMayBeIgnored)
        if (sigismember(&ignored_at_start, signal) == 1) ::sigaction(signal, &ignore, nullptr);
    const sigset_t held = held_requests();
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
}

void set_up_process()
{
    // Going up from 0, a closed descriptor is the lowest free one: it is the
    // one that open takes.
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor)
        if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDWR);
    ::signal(SIGPIPE, SIG_IGN);
    // What the starter ignored, read before anything here or in a library
    // changes an action.
    [[maybe_unused]] static const bool recorded = [] {
        for (const int signal : kMayBeIgnored) {
            struct sigaction action {};
            if (::sigaction(signal, nullptr, &action) == 0 && !(action.sa_flags & SA_SIGINFO) &&
                action.sa_handler == SIG_IGN)
                sigaddset(&ignored_at_start, signal);
        }
        // The exiftool children start through posix_spawn, which keeps an
        // ignore only where this process's action still is one.
        setExifToolIgnoredSignals(ignored_at_start);
        return true;
    }();
    // Held here, before any thread starts, so every thread inherits it.
    const sigset_t held = held_requests();
    ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
    [[maybe_unused]] static const int registered = ::pthread_atfork(nullptr, nullptr, reset_child_signals);
}

}  // namespace clavory
