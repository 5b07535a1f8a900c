#pragma once
// Benchmarks that measure a fresh process: the environment of a run in a home
// folder of its own, and one run of a program with its standard output read to
// the end (its standard error discarded).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace bench {

// This process's environment with HOME and TMPDIR set to `home` and the
// folders that would lead outside it (XDG_*) removed, plus `extra`.
inline std::vector<std::string> home_environment(const std::filesystem::path& home,
                                                 const std::vector<std::string>& extra = {})
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = name == "HOME" || name == "TMPDIR" || name.rfind("XDG_", 0) == 0;
        for (const std::string& added : extra) replaced = replaced || added.substr(0, added.find('=')) == name;
        if (!replaced) env.push_back(text);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("TMPDIR=" + home.string());
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

struct ChildRun {
    bool started = false;
    std::string output;               // the whole standard output
    std::optional<double> mark_ms;    // from just before the spawn to the first `mark`
    int status = -1;                  // waitpid's status
};

// Runs argv[0] (a path) with `env` in `folder` and reads its output until it ends.
inline ChildRun run_child(std::vector<std::string> argv, std::vector<std::string> env,
                          const std::filesystem::path& folder, std::string_view mark = {})
{
    ChildRun run;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args, envp;
    for (auto& word : argv) args.push_back(word.data());
    args.push_back(nullptr);
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    run.started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (run.started) {
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
            run.output.append(buffer, static_cast<size_t>(got));
            if (!mark.empty() && !run.mark_ms && run.output.find(mark) != std::string::npos)
                run.mark_ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        ::waitpid(pid, &run.status, 0);
    }
    ::close(pipe_fds[0]);
    return run;
}

}  // namespace bench
