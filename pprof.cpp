/*
 * Works out the profiling level from two text values and measures a call by two clocks. start and
 * stop each take a wall-clock and a processor-time reading, and write stores the differences, so
 * both have to run before it.
 */
#include "pprof.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace clavory {
namespace {

// Counts the calling thread only, so start and stop have to run on the same thread for their
// difference to mean anything.
double thread_cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

long long profile_level_for(const char* upper, const char* lower)
{
    const char* value = upper && *upper ? upper : lower;
    if (!value) return 0;
    const std::string text(value);
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    const std::string trimmed = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    // Index of the first digit: 1 after a sign, else 0. A lone sign or blank text has nothing from
    // there on and is rejected.
    std::size_t digits = trimmed.empty() || (trimmed[0] != '+' && trimmed[0] != '-') ? 0 : 1;
    const bool all_digits = trimmed.size() > digits &&
                            trimmed.find_first_not_of("0123456789", digits) == std::string::npos;
    if (!all_digits) throw ProfileValueError("PROFILE is not a whole number: \"" + text + "\"");
    // strtoll does not clear errno on success, so an older ERANGE would pass for an overflow.
    errno = 0;
    const long long level = std::strtoll(trimmed.c_str(), nullptr, 10);
    // Out of range still asks for profiling; only zero turns it off.
    if (errno == ERANGE) return 1;
    return level;
}

long long profile_level() { return profile_level_for(std::getenv("PROFILE"), std::getenv("profile")); }

void CallProfiler::start()
{
    _wall_start = std::chrono::steady_clock::now();
    _cpu_start = thread_cpu_seconds();
}

void CallProfiler::stop()
{
    _wall_end = std::chrono::steady_clock::now();
    _cpu_end = thread_cpu_seconds();
}

void CallProfiler::write(const std::string& path, const std::string& function_name) const
{
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "function " << function_name << '\n'
            << "wall_seconds " << std::chrono::duration<double>(_wall_end - _wall_start).count() << '\n'
            << "thread_cpu_seconds " << (_cpu_end - _cpu_start) << '\n';
        // Closing flushes the buffer, so the check below also catches an error that shows only at
        // the last write.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            throw std::runtime_error("cannot write the profile " + path);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write the profile " + path);
    }
}

}  // namespace clavory
