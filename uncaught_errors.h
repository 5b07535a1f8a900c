#pragma once
// The handler of errors nobody caught: it writes the error to the log at debug
// level (no file keeps that level) and reports it as one crash event. Slots and
// event handlers run through run_guarded or the application's notify(), so an
// error ends that one event and the event loop goes on.

#include <exception>
#include <functional>

namespace clavory {

// Receives each uncaught error once, after it was logged.
using CrashReporter = std::function<void(const std::exception_ptr&)>;

// Replaces the crash reporter (the start-up installs the usage statistics'
// one); returns the reporter in force before.
CrashReporter set_crash_reporter(CrashReporter reporter);

// Logs the error at debug level and hands it to the crash reporter. Never throws.
void handle_exception(const std::exception_ptr& error) noexcept;

// Runs the operation; whatever it throws goes to handle_exception.
void run_guarded(const std::function<void()>& operation) noexcept;

}  // namespace clavory
