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

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "on_a_display.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRuns = 7;
constexpr const char* kMark = "clavory: first paint";

// The environment of one run: this one's, with the home folder replaced and the
// folders that would lead outside it removed.
std::vector<std::string> run_environment(const fs::path& home)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name == "HOME" || name == "TMPDIR" || name.rfind("XDG_", 0) == 0 || name == "PROFILE" ||
            name == "profile" || name == "QT_QPA_PLATFORM")
            continue;
        env.push_back(text);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("TMPDIR=" + home.string());  // the single-instance mark of this run
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    env.push_back("CLAVORY_QUIT_AFTER_FIRST_PAINT=1");
    return env;
}

// Milliseconds from the spawn to the first paint's line; none when the program
// ended without one.
std::optional<double> one_start(const fs::path& program, const fs::path& home)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    std::vector<std::string> env = run_environment(home);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string name = program.string();
    char* argv[] = {name.data(), nullptr};

    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        return std::nullopt;
    }
    std::optional<double> result;
    std::string seen;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, static_cast<size_t>(got));
        if (!result && seen.find(kMark) != std::string::npos)
            result = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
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
