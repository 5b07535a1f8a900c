#pragma once
// The profiling switch: when the environment asks for it ("PROFILE", else
// "profile", a non-zero whole number), a wrapped function runs under a small
// profiler of our own that writes its figures (wall clock and processor time of
// the calling thread) to "<name>.prof" in the working directory when it ends.

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace clavory {

// The environment's value is not a whole number.
class ProfileValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The level the two values ask for: the first when set and not empty, else the
// second, else 0. A decimal whole number with white space around it and a sign
// is accepted; anything else throws ProfileValueError.
long long profile_level_for(const char* upper, const char* lower);
long long profile_level();

// Measures the calling thread from start() to stop().
class CallProfiler {
public:
    void start();
    void stop();
    // Writes the figures through a temporary file; throws std::runtime_error on failure.
    void write(const std::string& path, const std::string& function_name) const;

private:
    std::chrono::steady_clock::time_point _wall_start{}, _wall_end{};
    double _cpu_start = 0, _cpu_end = 0;
};

// Wraps func: the wrapper reads the environment on each call and passes the
// arguments and the result through unchanged. An error of func is passed on
// after the figures were written. The file is `dumpfile`, or "<name>.prof".
template <typename Func>
auto pprof(std::string name, Func func, std::string dumpfile = {})
{
    return [name = std::move(name), func = std::move(func), dumpfile = std::move(dumpfile)](auto&&... args) {
        if (profile_level() == 0) return func(std::forward<decltype(args)>(args)...);
        CallProfiler profiler;
        profiler.start();
        std::exception_ptr error;
        std::optional<decltype(func(std::forward<decltype(args)>(args)...))> result;
        try {
            result.emplace(func(std::forward<decltype(args)>(args)...));
        } catch (...) {
            error = std::current_exception();
        }
        profiler.stop();
        profiler.write(dumpfile.empty() ? name + ".prof" : dumpfile, name);
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    };
}

}  // namespace clavory
