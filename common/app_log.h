#pragma once
// The application's log: "{}" placeholders, one line per message.
//
// Until the start-up adds the daily log file the messages go to the standard
// error stream only. Texts of Qt types format directly (QString, QByteArray).

#include <memory>
#include <string>

#include <QByteArray>
#include <QString>
#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

template <>
struct fmt::formatter<QString> : fmt::formatter<std::string> {
    template <typename Context>
    auto format(const QString& text, Context& ctx) const
    {
        return fmt::formatter<std::string>::format(text.toStdString(), ctx);
    }
};

template <>
struct fmt::formatter<QByteArray> : fmt::formatter<std::string> {
    template <typename Context>
    auto format(const QByteArray& bytes, Context& ctx) const
    {
        return fmt::formatter<std::string>::format(bytes.toStdString(), ctx);
    }
};

namespace clavory::app_log {

// The application logger; never null.
std::shared_ptr<spdlog::logger> logger();

// Adds a sink (the daily file, a test's capture); it keeps its own pattern.
void add_sink(const spdlog::sink_ptr& sink);
void remove_sink(const spdlog::sink_ptr& sink);

// Adds "<folder>/YYYY-MM-DD.log", a new file each day, keeping the last 15.
// False when the file cannot be opened.
bool add_daily_log_file(const QString& folder);

template <typename... Args>
void info(fmt::format_string<Args...> format, Args&&... args)
{
    logger()->info(fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void warn(fmt::format_string<Args...> format, Args&&... args)
{
    logger()->warn(fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void error(fmt::format_string<Args...> format, Args&&... args)
{
    logger()->error(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace clavory::app_log
