#pragma once
// The library's rotating log ("logs/vantor.log") and its crash dumps.
//
// Messages go through LOG_INFO / LOG_WARN / LOG_ERROR, which put the prefix
// "[function](file:line): " in front of the message's own "{}" format text.
// Every message is flushed as it is logged, so the last lines before a crash
// are in the file.

#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <spdlog/logger.h>

namespace Log {

// The library logger, or null before initLogger succeeded (or when it failed).
std::shared_ptr<spdlog::logger> logger();

template <typename... Args>
bool info(fmt::format_string<Args...> format, Args&&... args)
{
    auto l = logger();
    if (!l) return false;
    l->info(fmt::format(format, std::forward<Args>(args)...));
    return true;
}

bool info(const std::string& text);

template <typename... Args>
bool warn(fmt::format_string<Args...> format, Args&&... args)
{
    auto l = logger();
    if (!l) return false;
    l->warn(fmt::format(format, std::forward<Args>(args)...));
    return true;
}

void flush();

template <typename... Args>
bool error(fmt::format_string<Args...> format, Args&&... args)
{
    auto l = logger();
    if (!l) return false;
    l->error(fmt::format(format, std::forward<Args>(args)...));
    flush();
    return true;
}

// The bare name of a source path, for the message prefix.
constexpr const char* sourceName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

}  // namespace Log

// Creates the library logger once; true when it exists afterwards.
bool initLogger();

// The application data folder (always ending in a separator once set) and the dump folder below it.
void SetAppSupportPath(const std::string& path);
std::string GetAppSupportPath();
std::string GetDumpPath();

// Installs the handler that writes "dump/vantor_%Y%m%d%H%M%S.dmp" when the process crashes.
void InstallCrashHandler();

#define VANTOR_LOG_AS_(level, function, format, ...) \
    Log::level("[{}]({}:{}): " format, function, Log::sourceName(__FILE__), __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define LOG_INFO(format, ...) VANTOR_LOG_AS_(info, __func__, format __VA_OPT__(, ) __VA_ARGS__)
#define LOG_WARN(format, ...) VANTOR_LOG_AS_(warn, __func__, format __VA_OPT__(, ) __VA_ARGS__)
#define LOG_ERROR(format, ...) VANTOR_LOG_AS_(error, __func__, format __VA_OPT__(, ) __VA_ARGS__)
// The same lines under another function's name, for helpers and lambdas that log on
// behalf of the function that called them.
#define LOG_INFO_AS(function, format, ...) VANTOR_LOG_AS_(info, function, format __VA_OPT__(, ) __VA_ARGS__)
#define LOG_WARN_AS(function, format, ...) VANTOR_LOG_AS_(warn, function, format __VA_OPT__(, ) __VA_ARGS__)
#define LOG_ERROR_AS(function, format, ...) VANTOR_LOG_AS_(error, function, format __VA_OPT__(, ) __VA_ARGS__)
