// The crash handler: children that crash on purpose must leave a dump file named after
// the local time in the dump folder, report it on standard error and still die of the
// original signal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "define/crash_dump.h"
#include "define/log.h"
#include "media_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kDirKey = "VANTOR_CRASH_TEST_DIR";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Death-test children re-run this executable from the start of the test ("threadsafe"
// style), so they begin without the parent's handlers. The parent makes the folder and
// hands it over through the environment; the sanitizer runtime is told to leave the
// fatal signals to our handler.
class CrashChild : public testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char* inherited = std::getenv(kDirKey)) {
            dir_ = inherited;
        } else {
            dir_ = fixtures::makeTempFolder();
            setenv(kDirKey, dir_.c_str(), 1);
            const char* asan = std::getenv("ASAN_OPTIONS");
            savedAsan_ = asan ? asan : "";
            hadAsan_ = asan != nullptr;
            setenv("ASAN_OPTIONS",
                   (savedAsan_ + ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0")
                       .c_str(),
                   1);
        }
        setenv("TZ", kBerlin, 1);
        tzset();
        before_ = std::time(nullptr);
    }
    void TearDown() override
    {
        unsetenv(kDirKey);
        if (hadAsan_)
            setenv("ASAN_OPTIONS", savedAsan_.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Runs in the child before it crashes: no core file, and its notices on the
    // standard output go nowhere (a capture would leave its file behind, as the
    // child dies before it could remove it).
    static void prepareChild()
    {
        struct rlimit none {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        prctl(PR_SET_DUMPABLE, 0);
        std::fflush(stdout);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(nowhere, STDOUT_FILENO);
        ::close(nowhere);
    }

    // The one dump in `folder`, checked for its name and time; its content.
    std::string findDump(const fs::path& folder)
    {
        const time_t after = std::time(nullptr);
        std::vector<fs::path> dumps;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) dumps.push_back(entry.path());
        EXPECT_EQ(dumps.size(), 1u) << folder;
        if (dumps.size() != 1) return {};
        const std::string name = dumps[0].filename().string();
        std::smatch m;
        const std::regex form(R"(vantor_(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})\.dmp)");
        EXPECT_TRUE(std::regex_match(name, m, form)) << name;
        if (m.empty()) return {};
        std::tm local{};
        local.tm_year = std::stoi(m.str(1)) - 1900;
        local.tm_mon = std::stoi(m.str(2)) - 1;
        local.tm_mday = std::stoi(m.str(3));
        local.tm_hour = std::stoi(m.str(4));
        local.tm_min = std::stoi(m.str(5));
        local.tm_sec = std::stoi(m.str(6));
        local.tm_isdst = -1;
        const time_t when = std::mktime(&local);
        EXPECT_GE(when, before_) << name;
        EXPECT_LE(when, after) << name;
        return readFile(dumps[0]);
    }

    fs::path dir_;
    time_t before_ = 0;
    std::string savedAsan_;
    bool hadAsan_ = false;
};

volatile int g_depthLimit = 1 << 30;

[[gnu::noinline]] int overflowStack(volatile char* previous, int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    frame[1] = previous ? previous[0] : 0;
    if (depth < g_depthLimit) return overflowStack(frame, depth + 1) + frame[1];
    return frame[0];
}

void writeToProtectedPage()
{
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

}  // namespace

TEST(CrashDumpName, LocalTimeInTheName)
{
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 3;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(crash_dump::dumpFileName("dump", t), "dump/vantor_20250303140509.dmp");
    EXPECT_EQ(crash_dump::dumpFileName("/home/a/.local/share/Clavory/dump", t),
              "/home/a/.local/share/Clavory/dump/vantor_20250303140509.dmp");
}

// The handler cannot call localtime; its own conversion must agree with it across the
// coming year's daylight-saving changes.
TEST(CrashDumpName, HandlerLocalTimeMatchesThePlatform)
{
    setenv("TZ", kBerlin, 1);
    tzset();
    crash_dump::refresh();
    const time_t now = std::time(nullptr);
    for (time_t t = now; t < now + 370 * 86400; t += 3599) {
        std::tm local{};
        ASSERT_NE(localtime_r(&t, &local), nullptr);
        ASSERT_EQ(crash_dump::localSeconds(t), static_cast<int64_t>(t) + local.tm_gmtoff) << t;
    }
    // Exactly at the changes: 2 seconds either side of each one within the table.
    for (time_t t = now; t < now + 370 * 86400; t += 3600) {
        std::tm a{}, b{};
        const time_t next = t + 3600;
        localtime_r(&t, &a);
        localtime_r(&next, &b);
        if (a.tm_gmtoff == b.tm_gmtoff) continue;
        time_t lo = t, hi = next;
        while (hi - lo > 1) {
            const time_t mid = lo + (hi - lo) / 2;
            std::tm x{};
            localtime_r(&mid, &x);
            (x.tm_gmtoff == a.tm_gmtoff ? lo : hi) = mid;
        }
        for (time_t s = hi - 2; s <= hi + 2; ++s) {
            std::tm x{};
            localtime_r(&s, &x);
            EXPECT_EQ(crash_dump::localSeconds(s), static_cast<int64_t>(s) + x.tm_gmtoff) << s;
        }
    }
    setenv("TZ", "UTC0", 1);
    tzset();
    crash_dump::refresh();
    EXPECT_EQ(crash_dump::localSeconds(now), static_cast<int64_t>(now));
}

TEST_F(CrashChild, FatalSignalsWriteADumpAndStillKill)
{
    const struct {
        const char* name;
        int signal;
        void (*crash)();
    } cases[] = {
        {"raise SIGSEGV", SIGSEGV, [] { std::raise(SIGSEGV); }},
        {"write to a read-only page", SIGSEGV, writeToProtectedPage},
        {"stack overflow", SIGSEGV, [] { overflowStack(nullptr, 0); }},
        {"raise SIGBUS", SIGBUS, [] { std::raise(SIGBUS); }},
        {"raise SIGFPE", SIGFPE, [] { std::raise(SIGFPE); }},
        {"raise SIGILL", SIGILL, [] { std::raise(SIGILL); }},
        {"abort", SIGABRT, [] { std::abort(); }},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path support = dir_ / ("case" + std::to_string(i));
        const std::string dumpFolder = (support / "dump").string();
        EXPECT_EXIT(
            {
                prepareChild();
                SetAppSupportPath(support.string());
                InstallCrashHandler();
                c.crash();
            },
            testing::KilledBySignal(c.signal), "Dump file created: " + dumpFolder + "/vantor_[0-9]{14}\\.dmp\n");
        const std::string dump = findDump(support / "dump");
        EXPECT_EQ(dump.rfind("Vantor crash dump\n", 0), 0u);
        EXPECT_NE(dump.find("signal: " + std::to_string(c.signal) + " (SIG" + sigabbrev_np(c.signal) + ")"),
                  std::string::npos);
        EXPECT_NE(dump.find("\nbacktrace:\n"), std::string::npos);
        EXPECT_NE(dump.find("libvantor"), std::string::npos);  // the frames and the memory map name it
    }
}

TEST_F(CrashChild, DumpFolderDefaultsToTheWorkingFolderAndFollowsLaterSettings)
{
    // Before SetAppSupportPath the dumps go to "dump" in the working folder.
    const fs::path work = dir_ / "work";
    fs::create_directories(work);
    EXPECT_EXIT(
        {
            prepareChild();
            fs::current_path(work);
            InstallCrashHandler();
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "Dump file created: dump/vantor_[0-9]{14}\\.dmp");
    EXPECT_FALSE(findDump(work / "dump").empty());

    // A folder set after the handler was installed is the one used.
    const fs::path later = dir_ / "later";
    EXPECT_EXIT(
        {
            prepareChild();
            InstallCrashHandler();
            SetAppSupportPath(later.string() + "/");
            InstallCrashHandler();  // a second facade installs again: still one dump
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "Dump file created: " + later.string() + "/dump/vantor_");
    EXPECT_FALSE(findDump(later / "dump").empty());
}

TEST_F(CrashChild, UnwritableFolderIsReportedAndTheProcessStillDies)
{
    const fs::path blocker = dir_ / "blocker";
    std::ofstream(blocker) << "a file where the data folder should be";
    EXPECT_EXIT(
        {
            prepareChild();
            SetAppSupportPath(blocker.string());
            InstallCrashHandler();
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV),
        "Failed to create dump file: " + blocker.string() + "/dump/vantor_[0-9]{14}\\.dmp error: 20\n");
    EXPECT_EQ(readFile(blocker), "a file where the data folder should be");
}

TEST_F(CrashChild, UncaughtExceptionWritesTheDumpWithItsDescription)
{
    const fs::path support = dir_ / "support";
    const fs::path work = dir_ / "work";
    fs::create_directories(work);
    EXPECT_EXIT(
        {
            prepareChild();
            fs::current_path(work);
            initLogger();
            SetAppSupportPath(support.string());
            InstallCrashHandler();
            LOG_INFO("before the crash");
            // An exception that escapes a worker thread ends the process.
            std::thread([] { throw std::runtime_error("boom at import"); }).join();
        },
        testing::KilledBySignal(SIGABRT), "Dump file created: .*vantor_[0-9]{14}\\.dmp");
    const std::string dump = findDump(support / "dump");
    EXPECT_NE(dump.find("signal: none (uncaught exception)\n"), std::string::npos);
    EXPECT_NE(dump.find("exception: std::runtime_error: boom at import\n"), std::string::npos);

    // The log was flushed first, with the exception at error level.
    const std::string log = readFile(work / "logs" / "vantor.log");
    EXPECT_NE(log.find("[info] [TestBody](test_crash_dump.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find("before the crash"), std::string::npos);
    EXPECT_NE(log.find("[error] [onTerminate](crash_dump.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find("UNCAUGHT_EXCEPTION what=std::runtime_error: boom at import"), std::string::npos);
}
