#include "x_server.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <X11/Xlib.h>

namespace x_server {

namespace {

class SkipEveryTest : public ::testing::Environment {
public:
    explicit SkipEveryTest(std::string reason) : reason_(std::move(reason)) {}
    void SetUp() override
    {
        // CTest counts a test as skipped by GoogleTest's own mark for it.
        std::printf("[  SKIPPED ] %s\n", reason_.c_str());
        GTEST_SKIP() << reason_;
    }

private:
    std::string reason_;
};

}  // namespace

std::string missing()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "these tests drive an X server, and DISPLAY names none (run them under xvfb-run -a)";
    // The connection stays open while the program runs: a server started without
    // -noreset resets as its last client leaves, and refuses whoever connects
    // then, the program's own window system among them.
    static Display* const connection = XOpenDisplay(nullptr);
    if (!connection) return std::string("these tests drive an X server, and the one at DISPLAY=") + display + " does not answer";
    return {};
}

bool use_or_skip_every_test()
{
    const std::string reason = missing();
    if (!reason.empty()) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        ::testing::AddGlobalTestEnvironment(new SkipEveryTest(reason));
        return false;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

}  // namespace x_server
