// The program's start-up: from the start of the real `clavory` process to its
// first painted main window, on an X display (the bench starts itself under
// xvfb-run when none is set), with Mesa's software renderer as in CI.
//
// The program, run with CLAVORY_QUIT_AFTER_FIRST_PAINT, writes "clavory: first
// paint" once its window has painted and then closes it; the time is taken here,
// from just before the process is spawned to the moment that line arrives.
//   cold  each run in a fresh home folder: no settings, no data folder, no font
//         or shader caches of its own (the system's file cache stays warm)
//   warm  the same home folder again and again, after one run that filled it
// Figures: the median and the range of the runs. Goal: under 1.5 s warm.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "on_a_display.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRuns = 7;
constexpr const char* kMark = "clavory: first paint";

// Milliseconds from the spawn to the first paint's line; none when the program
// ended without one.
std::optional<double> one_start(const fs::path& program, const fs::path& home)
{
    const auto env = bench::home_environment(
        home, {"QT_QPA_PLATFORM=xcb", "LIBGL_ALWAYS_SOFTWARE=1", "CLAVORY_QUIT_AFTER_FIRST_PAINT=1", "PROFILE=0",
               "profile=0"});
    return bench::run_child({program.string()}, env, home, kMark).mark_ms;
}

fs::path fresh_folder()
{
    std::string pattern = (fs::temp_directory_path() / "clavory-bench-start-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("bench_start_up: mkdtemp");
        std::exit(1);
    }
    return pattern;
}

struct Figures {
    double median, low, high;
    int failed;
};

Figures figures(std::vector<double> times, int failed)
{
    if (times.empty()) return {0, 0, 0, failed};
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back(), failed};
}

}  // namespace

int main(int argc, char** argv)
{
    run_on_a_display(argc, argv);
    const fs::path program = fs::canonical("/proc/self/exe").parent_path() / "clavory";
    if (!fs::exists(program)) {
        std::fprintf(stderr, "bench_start_up: no %s\n", program.c_str());
        return 1;
    }

    std::vector<double> cold, warm;
    int cold_failed = 0, warm_failed = 0;
    for (int run = 0; run < kRuns; ++run) {
        const fs::path home = fresh_folder();
        if (auto ms = one_start(program, home))
            cold.push_back(*ms);
        else
            ++cold_failed;
        fs::remove_all(home);
    }
    const fs::path home = fresh_folder();
    one_start(program, home);  // fills the home folder
    for (int run = 0; run < kRuns; ++run) {
        if (auto ms = one_start(program, home))
            warm.push_back(*ms);
        else
            ++warm_failed;
    }
    fs::remove_all(home);

    std::printf("Start-up of %s to its first painted window, %d runs each (Mesa software rendering)\n",
                program.c_str(), kRuns);
    std::printf("%-6s %12s %12s %12s %8s\n", "", "median ms", "fastest ms", "slowest ms", "failed");
    for (const auto& [name, f] : {std::pair{"cold", figures(cold, cold_failed)}, std::pair{"warm", figures(warm, warm_failed)}})
        std::printf("%-6s %12.0f %12.0f %12.0f %8d\n", name, f.median, f.low, f.high, f.failed);
    const Figures w = figures(warm, warm_failed);
    std::printf("goal (under 1,500 ms warm): %s\n", !warm.empty() && w.median < 1500 ? "met" : "missed");
    return 0;
}
