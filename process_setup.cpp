#include "process_setup.h"

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <pthread.h>
#include <unistd.h>

namespace clavory {

sigset_t termination_requests()
{
    sigset_t requests;
    sigemptyset(&requests);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&requests, signal);
    return requests;
}

void reset_child_signals()
{
    const sigset_t requests = termination_requests();
    ::pthread_sigmask(SIG_UNBLOCK, &requests, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
}

void set_up_process()
{
    // Going up from 0, a closed descriptor is the lowest free one: it is the
    // one that open takes.
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor)
        if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDWR);
    ::signal(SIGPIPE, SIG_IGN);
    // Held here, before any thread starts, so every thread inherits it.
    const sigset_t requests = termination_requests();
    ::pthread_sigmask(SIG_BLOCK, &requests, nullptr);
    [[maybe_unused]] static const int registered = ::pthread_atfork(nullptr, nullptr, reset_child_signals);
}

}  // namespace clavory
