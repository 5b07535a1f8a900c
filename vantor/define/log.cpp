/*
 * Keeps one shared rotating logger and the application data folder. initLogger builds the logger
 * and puts it in a slot guarded by a mutex; the Log functions fetch it from there for each message
 * and return false while the slot is empty. SetAppSupportPath stores the folder, GetDumpPath
 * derives the dump folder from it, and the crash handler is refreshed after each change. The log
 * file path is relative to the working directory and does not follow that folder.
 */
#include "define/log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <mutex>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include "define/crash_dump.h"

namespace {

constexpr const char* kLoggerName = "Vantor";
constexpr const char* kLogFile = "logs/vantor.log";
constexpr std::size_t kMaxFileSize = 5 * 1024 * 1024;
// Counts the rotated files kept beside the current one, so the logs take up to about 20 MB.
constexpr std::size_t kMaxFiles = 3;
constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S.%e] [tid:%t] [%^%l%$] %v";

// The marker of a development run, where the application runs from its source tree
// under a script interpreter: its data then goes to the working folder.
constexpr const char* kDevelopmentMarker = "python";

// A function-local static is built on first use, so the lock also works while other files' globals
// are being initialised.
std::mutex& loggerMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<spdlog::logger>& loggerSlot()
{
    static std::shared_ptr<spdlog::logger> l;
    return l;
}

std::string& appSupportPath()
{
    static std::string path;
    return path;
}

}  // namespace

namespace Log {

std::shared_ptr<spdlog::logger> logger()
{
    // The lock covers only the copy of the pointer; the copy keeps the logger alive while the
    // caller writes without the lock.
    std::lock_guard lock(loggerMutex());
    return loggerSlot();
}

bool info(const std::string& text)
{
    auto l = logger();
    if (!l) return false;
    l->info(text);
    return true;
}

void flush()
{
    auto l = logger();
    if (!l) return;
    try {
        l->flush();
    } catch (const std::exception& e) {
        std::cerr << "log flush error: " << e.what() << std::endl;
    }
}

}  // namespace Log

bool initLogger()
{
    std::lock_guard lock(loggerMutex());
    // Nothing below may log through Log::, because Log::logger() takes this same non-recursive
    // mutex; messages go to the console instead.
    if (loggerSlot()) return true;
    try {
        const std::filesystem::path path(kLogFile);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        std::cout << "log path: " << kLogFile << std::endl;
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(kLogFile, kMaxFileSize, kMaxFiles, false);
        auto l = std::make_shared<spdlog::logger>(kLoggerName, sink);
        l->set_level(spdlog::level::info);
        l->set_pattern(kPattern, spdlog::pattern_time_type::local);
        // Every message is in the file once it is logged: a crash loses none.
        l->flush_on(spdlog::level::trace);
        // Filled last, so a failure above leaves the slot empty and a later call can try again.
        loggerSlot() = std::move(l);
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        std::cerr << "init spd log error: " << e.what() << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "init log error: " << e.what() << std::endl;
    }
    return false;
}

void SetAppSupportPath(const std::string& path)
{
    // Only the text from the last separator on is tested for the marker, ignoring case:
    // /usr/bin/Python3 gives /python3 and selects "./".
    auto sep = path.rfind('\\');
    if (sep == std::string::npos) sep = path.rfind('/');
    if (sep != std::string::npos) {
        std::string tail = path.substr(sep);
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (tail.find(kDevelopmentMarker) != std::string::npos) {
            std::cout << "app support path(" << path << ") belongs to a development run, using the test folder ./"
                      << std::endl;
            appSupportPath() = "./";
            std::cout << "SetAppSupportPath : " << appSupportPath() << std::endl;
            crash_dump::refresh();
            return;
        }
    }
    // GetDumpPath appends "dump" directly and relies on the closing separator. An empty path stays
    // empty, which makes the dump folder relative to the working directory.
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        appSupportPath() = path;
    else
        appSupportPath() = path + "/";
    std::cout << "SetAppSupportPath : " << appSupportPath() << std::endl;
    // The crash handler reads the dump folder from a buffer prepared outside the handler.
    crash_dump::refresh();
}

std::string GetAppSupportPath()
{
    return appSupportPath();
}

std::string GetDumpPath()
{
    return GetAppSupportPath() + "dump";
}
