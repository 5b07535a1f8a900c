/*
 * Termination signals are blocked from normal delivery and read from a descriptor instead, so the
 * event loop answers them in ordinary code that may close a window.
 */
#include "close_on_terminate.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>

#include "process_setup.h"
#include "run_end.h"

namespace clavory {

CloseOnTerminate::CloseOnTerminate(QWidget* window) : _window(window)
{
    const sigset_t requests = termination_requests();
    ::pthread_sigmask(SIG_BLOCK, &requests, nullptr);
    _requests = ::signalfd(-1, &requests, SFD_CLOEXEC | SFD_NONBLOCK);
    if (_requests < 0) return;
    _notifier = new QSocketNotifier(_requests, QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &CloseOnTerminate::on_signal);
}

CloseOnTerminate::~CloseOnTerminate()
{
    if (_requests < 0) return;
    // The notifier must stop watching the descriptor before it is closed.
    delete _notifier;
    ::close(_requests);
}

void CloseOnTerminate::on_signal()
{
    signalfd_siginfo taken[4];
    // Emptying the descriptor makes several pending signals count as one request.
    while (::read(_requests, taken, sizeof taken) > 0) {
    }
    if (_window)
        _window->close();
    else
        end_run();
}

}  // namespace clavory
