#pragma once
// The application's log: "{}" placeholders, one record per line.
//
// Until the main window opens the log file the records go to the standard
// error stream only. From then on the file "<data folder>/YYYY-MM-DD.log" of the
// day the run opened it is the only destination: records at INFO and above,
// "<local time> <LEVEL> <message>", written by one background thread so that no
// logging call waits for the disk. A run whose data folder cannot be written
// keeps logging to the standard error stream. Texts of Qt types format directly.

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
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

// The application logger; never null. It passes every level on; each
// destination keeps its own threshold.
std::shared_ptr<spdlog::logger> logger();

// Adds a destination (a test's capture); it keeps its own pattern and level.
void add_sink(const spdlog::sink_ptr& sink);
void remove_sink(const spdlog::sink_ptr& sink);

// How long an old log file is kept: 15 days, from its last modification.
constexpr std::chrono::seconds kRetention{15 * 24 * 60 * 60};

// The name of the log file of a day: "2025-03-07.log".
QString log_file_name(const QDate& day);

// Opens "<folder>/<today>.log" for appending (folders created) and makes it the
// log's destination in place of the standard error stream and of any earlier
// log file. Throws std::runtime_error when the file cannot be opened.
void open_log_file(const QString& folder);

// The same without throwing: answers the system's reason the folder or the
// file could not be made or opened ("Read-only file system"), empty once the
// file is open. After a failure the records keep going where they went.
QString try_open_log_file(const QString& folder);

// An ERROR record that must reach the log file even when it comes before the
// file is open (a settings file refused at start-up): it goes to the
// destinations of now and, while no file is open, is kept and written first
// into the file that open_log_file opens next, with its own time.
void error_kept_for_file(std::string_view message);

template <typename... Args>
void error_kept_for_file(fmt::format_string<Args...> format, Args&&... args)
{
    error_kept_for_file(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}

// Waits until every record queued so far is in the file; nothing without a file.
void flush_log_file();

// The end of a run: drains the queue, closes the file and deletes the old log
// files of its folder (remove_old_log_files). Nothing happens without a file.
void close_log_file();

// Deletes the files directly in `folder` that are this log's own, named
// "YYYY-MM-DD.log" (or with a further ".<suffix>"), and that were last modified
// `max_age` or longer before `now`. Any other file stays. Returns the names deleted.
QStringList remove_old_log_files(const QString& folder, const QDateTime& now,
                                 std::chrono::seconds max_age = kRetention);

// A message without values is written unchanged, braces and all.
inline void debug(std::string_view message) { logger()->debug(message); }

template <typename... Args>
void debug(fmt::format_string<Args...> format, Args&&... args)
{
    logger()->debug(fmt::format(format, std::forward<Args>(args)...));
}

// A message without values is written unchanged, braces and all.
inline void info(std::string_view message) { logger()->info(message); }

template <typename... Args>
void info(fmt::format_string<Args...> format, Args&&... args)
{
    logger()->info(fmt::format(format, std::forward<Args>(args)...));
}

// A message without values is written unchanged, braces and all.
inline void warn(std::string_view message) { logger()->warn(message); }

template <typename... Args>
void warn(fmt::format_string<Args...> format, Args&&... args)
{
    logger()->warn(fmt::format(format, std::forward<Args>(args)...));
}

// A message without values is written unchanged, braces and all.
inline void error(std::string_view message) { logger()->error(message); }

template <typename... Args>
void error(fmt::format_string<Args...> format, Args&&... args)
{
    logger()->error(fmt::format(format, std::forward<Args>(args)...));
}

// The error's type and text, as the lines after an exception record show them.
std::string describe_exception(const std::exception_ptr& error);

// An ERROR record followed by the lines of the error being handled.
template <typename... Args>
void exception(const std::exception_ptr& error_ptr, fmt::format_string<Args...> format, Args&&... args)
{
    logger()->error(fmt::format(format, std::forward<Args>(args)...) + "\n" + describe_exception(error_ptr));
}

}  // namespace clavory::app_log
