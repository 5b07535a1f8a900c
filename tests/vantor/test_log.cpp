// The library log: line format, flushing, rotation, the behaviour without a logger,
// and the application data folder.
//
// The logger is process-wide and writes "logs/vantor.log" below the working folder, so
// this file moves into a temporary folder before it creates the logger. Behaviour that
// needs a process without a logger runs in death-test children, which start afresh.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "define/log.h"
#include "media_fixtures.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every log file, oldest first, so a rotation between writing and reading loses nothing.
std::string allLogText()
{
    std::string text;
    for (const char* name : {"logs/vantor.3.log", "logs/vantor.2.log", "logs/vantor.1.log", "logs/vantor.log"})
        if (fs::exists(name)) text += readFile(name);
    return text;
}

// A marker no earlier run in this process has written.
std::string freshMarker(const char* word)
{
    static int runs = 0;
    return std::string(word) + "#" + std::to_string(++runs);
}

std::vector<std::string> linesContaining(const std::string& text, const std::string& marker)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(marker) != std::string::npos) lines.push_back(line);
    return lines;
}

// The death-test children below re-run this executable from the start of the test
// ("threadsafe" style), so each begins without a logger.
void freshProcessDeathTests()
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

// A folder made by the parent and inherited by its death-test child through the environment.
constexpr const char* kChildDirKey = "VANTOR_LOG_TEST_DIR";

fs::path parentTempDir()
{
    if (const char* inherited = std::getenv(kChildDirKey)) return inherited;
    const fs::path dir = fixtures::makeTempFolder();
    setenv(kChildDirKey, dir.c_str(), 1);
    return dir;
}

void removeParentTempDir(const fs::path& dir)
{
    unsetenv(kChildDirKey);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

// The logger lives as long as the process, so its folder does too (also across
// --gtest_repeat): made and entered once, removed when the process ends.
class LogFile : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool made = false;
        if (made) return;
        made = true;
        static const fs::path dir = fixtures::makeTempFolder();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(dir, ec);
        });
        fs::current_path(dir);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(initLogger());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, "log path: logs/vantor.log\n");
        ASSERT_TRUE(initLogger());  // once made, the logger stays
    }
};

TEST_F(LogFile, LineFormat)
{
    const std::string mark = freshMarker("format-check");
    // The bounds come from the clock the logger stamps its lines with, read as
    // the line shows it (cut to the millisecond).
    const auto nowMs = [] {
        return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()).time_since_epoch().count();
    };
    const long long before = nowMs();
    const int infoLine = __LINE__ + 1;
    EXPECT_TRUE(LOG_INFO("{} value={} name={}", mark, 42, "A001.MOV"));
    const int warnLine = __LINE__ + 1;
    EXPECT_TRUE(LOG_WARN("{} braces {}", mark, "{kept}"));
    const int errorLine = __LINE__ + 1;
    EXPECT_TRUE(LOG_ERROR("{} no arguments", mark));
    EXPECT_TRUE(Log::info(mark + " plain text {not a placeholder}"));
    Log::flush();
    const long long after = nowMs();

    const auto lines = linesContaining(allLogText(), mark + " ");
    ASSERT_EQ(lines.size(), 4u);
    const std::regex form(R"(\[(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})\.(\d{3})\] \[tid:(\d+)\] \[(\w+)\] (.*))");
    const struct {
        const char* level;
        std::string message;
    } expected[] = {
        {"info", "[TestBody](test_log.cpp:" + std::to_string(infoLine) + "): " + mark + " value=42 name=A001.MOV"},
        {"warning", "[TestBody](test_log.cpp:" + std::to_string(warnLine) + "): " + mark + " braces {kept}"},
        {"error", "[TestBody](test_log.cpp:" + std::to_string(errorLine) + "): " + mark + " no arguments"},
        {"info", mark + " plain text {not a placeholder}"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, form));
        EXPECT_EQ(std::stol(m.str(8)), static_cast<long>(gettid()));
        EXPECT_EQ(m.str(9), expected[i].level);
        EXPECT_EQ(m.str(10), expected[i].message);

        // The time stamp is local time.
        std::tm stamp{};
        stamp.tm_year = std::stoi(m.str(1)) - 1900;
        stamp.tm_mon = std::stoi(m.str(2)) - 1;
        stamp.tm_mday = std::stoi(m.str(3));
        stamp.tm_hour = std::stoi(m.str(4));
        stamp.tm_min = std::stoi(m.str(5));
        stamp.tm_sec = std::stoi(m.str(6));
        stamp.tm_isdst = -1;
        const long long when = static_cast<long long>(std::mktime(&stamp)) * 1000 + std::stoi(m.str(7));
        EXPECT_GE(when, before);
        EXPECT_LE(when, after);
    }
}

TEST_F(LogFile, EveryMessageIsInTheFileOnceLogged)
{
    const std::string mark = freshMarker("flush-check");
    const auto written = [&] { return linesContaining(allLogText(), mark + " "); };
    LOG_INFO("{} first", mark);
    EXPECT_EQ(written().size(), 1u);
    LOG_WARN("{} second", mark);
    EXPECT_EQ(written().size(), 2u);
    LOG_ERROR("{} third", mark);
    EXPECT_TRUE(Log::info(mark + " fourth"));
    const auto lines = written();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("first"), std::string::npos);
    EXPECT_NE(lines[3].find("fourth"), std::string::npos);
}

TEST_F(LogFile, RotatesAtFiveMiBKeepingThreeOldFiles)
{
    constexpr uintmax_t kMax = 5 * 1024 * 1024;
    const std::string filler(1000, 'r');
    // A little over four files' worth, so the oldest rotated file has been dropped once.
    const int count = static_cast<int>(4.4 * kMax / 1100);
    for (int i = 0; i < count; ++i) LOG_INFO("rotate-check {:06} {}", i, filler);
    Log::flush();

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("logs")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"vantor.1.log", "vantor.2.log", "vantor.3.log", "vantor.log"}));

    // Older files hold older lines; each rotated file was full when it was rotated.
    int previousLast = -1;
    for (const char* name : {"logs/vantor.3.log", "logs/vantor.2.log", "logs/vantor.1.log", "logs/vantor.log"}) {
        SCOPED_TRACE(name);
        const uintmax_t size = fs::file_size(name);
        EXPECT_LE(size, kMax);
        if (std::string(name) != "logs/vantor.log") {
            EXPECT_GT(size, kMax - 1200);
        }
        const auto lines = linesContaining(readFile(name), "rotate-check");
        ASSERT_FALSE(lines.empty());
        const auto number = [](const std::string& line) {
            const auto at = line.find("rotate-check ") + 13;
            return std::stoi(line.substr(at, 6));
        };
        if (previousLast >= 0) {
            EXPECT_EQ(number(lines.front()), previousLast + 1);
        }
        for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(number(lines[i]), number(lines[i - 1]) + 1);
        previousLast = number(lines.back());
    }
    EXPECT_EQ(previousLast, count - 1);
}

TEST(LogWithoutLogger, LevelFunctionsDropMessages)
{
    freshProcessDeathTests();
    const fs::path dir = parentTempDir();
    std::ofstream(dir / "logs") << "not a folder";
    EXPECT_EXIT(
        {
            fs::current_path(dir);
            bool ok = !Log::info("before {}", 1) && !Log::warn("before") && !Log::error("before") &&
                      !Log::info(std::string("before"));
            ok = ok && !initLogger();
            ok = ok && !LOG_INFO("after {}", 2) && !LOG_WARN("after") && !LOG_ERROR("after") && !Log::logger();
            Log::flush();
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "init log error: ");
    EXPECT_EQ(readFile(dir / "logs"), "not a folder");
    removeParentTempDir(dir);
}

TEST(LogWithoutLogger, UnopenableFileReportsTheLoggingLibrary)
{
    freshProcessDeathTests();
    const fs::path dir = parentTempDir();
    fs::create_directories(dir / "logs" / "vantor.log");  // a folder where the file should be
    EXPECT_EXIT(
        {
            fs::current_path(dir);
            std::exit(!initLogger() && !LOG_ERROR("dropped") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "init spd log error: ");
    EXPECT_TRUE(fs::is_empty(dir / "logs" / "vantor.log"));
    removeParentTempDir(dir);
}

TEST(AppSupportPath, StoredWithATrailingSeparator)
{
    const struct {
        const char* in;
        const char* stored;
    } cases[] = {
        {"C:\\Users\\a\\AppData\\Roaming\\Clavory", "C:\\Users\\a\\AppData\\Roaming\\Clavory/"},
        {"C:\\Users\\a\\AppData\\Roaming\\Clavory\\", "C:\\Users\\a\\AppData\\Roaming\\Clavory\\"},
        {"/home/a/.local/share/Clavory/", "/home/a/.local/share/Clavory/"},
        {"/home/a/.local/share/Clavory", "/home/a/.local/share/Clavory/"},
        {"data", "data/"},
        // A development run under the script interpreter keeps its data in the working folder.
        {"/home/a/.local/share/python3", "./"},
        {"C:\\dev\\Python", "./"},
        {"/home/python/Clavory", "/home/python/Clavory/"},  // only the last component counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        testing::internal::CaptureStdout();
        SetAppSupportPath(c.in);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(GetAppSupportPath(), c.stored);
        EXPECT_EQ(GetDumpPath(), std::string(c.stored) + "dump");
        EXPECT_NE(printed.find(std::string("SetAppSupportPath : ") + c.stored + "\n"), std::string::npos);
    }
}

TEST(AppSupportPath, DumpFolderBeforeItIsSet)
{
    freshProcessDeathTests();
    EXPECT_EXIT(std::exit(GetAppSupportPath().empty() && GetDumpPath() == "dump" ? 0 : 1),
                testing::ExitedWithCode(0), "");
}
