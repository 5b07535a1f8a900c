#pragma once
// The crash dump writer behind InstallCrashHandler (declared in log.h).
//
// A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or an uncaught C++
// exception writes "<dump folder>/vantor_%Y%m%d%H%M%S.dmp" (local time): a text
// header with the signal, the fault address, the time, the process and thread,
// then the backtrace and the memory map needed to symbolise it. The process then
// dies as it would have without the handler.
//
// Everything the signal handler needs is prepared beforehand: the dump folder as a
// fixed buffer, the local time zone's offsets for the coming year, an alternate
// signal stack for the installing thread. Inside the handler only async-signal-safe
// calls are made (time, mkdir, open, write, close, backtrace_symbols_fd), so it takes
// no logger mutex and allocates nothing. It needs none: the log writes every line
// out as it is logged, so nothing is left to flush on a fatal signal.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace crash_dump {

// Re-reads GetDumpPath() and the local time zone into the buffers the handler reads.
// InstallCrashHandler and SetAppSupportPath call it.
void refresh();

// "<folder>/vantor_YYYYMMDDHHMMSS.dmp" for a broken-down local time.
std::string dumpFileName(const std::string& folder, const std::tm& localTime);

// Local wall-clock seconds since the epoch for a UTC instant, from the zone offsets
// prepared by refresh() (no locking, no allocation; usable inside a signal handler).
int64_t localSeconds(time_t utc);

}  // namespace crash_dump
