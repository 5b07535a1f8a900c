#pragma once
// The library prints notices (destroyed records, UUIDs, sound slots) to standard output.
// A benchmark sends them to /dev/null while it runs and writes its report to the saved
// standard output, so the report stays readable.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

class QuietStdout {
public:
    // restoreOnExit: give standard output back when this object goes; otherwise it stays
    // quiet to the end, since records are destroyed until the process exits.
    explicit QuietStdout(bool restoreOnExit = false) : restore_(restoreOnExit)
    {
        std::cout.flush();
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, 1);
            ::close(null);
        }
    }
    ~QuietStdout()
    {
        if (!restore_ || saved_ < 0) return;
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

    void print(std::string_view text) const
    {
        if (saved_ >= 0) (void)!::write(saved_, text.data(), text.size());
    }
    template <typename... Args>
    void print(fmt::format_string<Args...> format, Args&&... args) const
    {
        print(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
    }

private:
    int saved_ = -1;
    bool restore_ = false;
};
