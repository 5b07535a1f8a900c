#pragma once
// Benchmarks that need an X display: without DISPLAY the program starts itself
// again under xvfb-run (a virtual X server of its own), with the same arguments.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Returns when a display is set; otherwise replaces the process, or ends it
// with status 1 when xvfb-run cannot run or gave no display.
inline void run_on_a_display(int argc, char** argv)
{
    if (std::getenv("DISPLAY")) return;
    if (std::getenv("CLAVORY_BENCH_UNDER_XVFB")) {
        std::fprintf(stderr, "%s: xvfb-run gave no display\n", argv[0]);
        std::exit(1);
    }
    ::setenv("CLAVORY_BENCH_UNDER_XVFB", "1", 1);
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::vector<std::string> words{"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", self};
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    std::vector<char*> args;
    for (auto& word : words) args.push_back(word.data());
    args.push_back(nullptr);
    ::execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    std::exit(1);
}
