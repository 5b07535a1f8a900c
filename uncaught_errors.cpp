/*
 * Passes an exception that escaped a guarded operation to the log, then to one replaceable
 * reporter.
 */
#include "uncaught_errors.h"

#include <cstdio>

#include "common/app_log.h"

namespace clavory {
namespace {

// Built on first use, so it does not depend on static initialisation order.
CrashReporter& current_reporter()
{
    static CrashReporter reporter;
    return reporter;
}

}  // namespace

CrashReporter set_crash_reporter(CrashReporter reporter)
{
    CrashReporter before = std::move(current_reporter());
    current_reporter() = std::move(reporter);
    return before;
}

void handle_exception(const std::exception_ptr& error) noexcept
{
    try {
        app_log::debug("{}", app_log::describe_exception(error));
        // With no reporter installed the error is only logged.
        if (const CrashReporter& reporter = current_reporter()) reporter(error);
    } catch (...) {
        // Plain stderr, because the log itself may have thrown.
        std::fputs("the handler of uncaught errors failed\n", stderr);
    }
}

void run_guarded(const std::function<void()>& operation) noexcept
{
    try {
        operation();
    } catch (...) {
        handle_exception(std::current_exception());
    }
}

}  // namespace clavory
