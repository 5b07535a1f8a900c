#include "common/app_log.h"

#include <QDir>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <cctype>

namespace clavory::app_log {
namespace {

// The level in capitals, as the log files show it ("INFO", "ERROR").
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override
    {
        const auto name = spdlog::level::to_string_view(msg.level);
        for (char c : name) dest.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<UpperLevelFlag>(); }
};

std::unique_ptr<spdlog::formatter> line_formatter()
{
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    formatter->add_flag<UpperLevelFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S.%e %* %v");
    return formatter;
}

}  // namespace

std::shared_ptr<spdlog::logger> logger()
{
    static const std::shared_ptr<spdlog::logger> instance = [] {
        auto console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        console->set_formatter(line_formatter());
        auto created = std::make_shared<spdlog::logger>("clavory", console);
        created->set_level(spdlog::level::info);
        created->flush_on(spdlog::level::info);
        return created;
    }();
    return instance;
}

void add_sink(const spdlog::sink_ptr& sink)
{
    auto& sinks = logger()->sinks();
    if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) sinks.push_back(sink);
}

void remove_sink(const spdlog::sink_ptr& sink)
{
    auto& sinks = logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

bool add_daily_log_file(const QString& folder)
{
    try {
        const QString pattern = QDir(folder).filePath(QStringLiteral("%Y-%m-%d.log"));
        auto sink = std::make_shared<spdlog::sinks::daily_file_format_sink_mt>(
            QDir::toNativeSeparators(pattern).toStdString(), 0, 0, false, 15);
        sink->set_formatter(line_formatter());
        add_sink(sink);
        return true;
    } catch (const std::exception& e) {
        logger()->error(fmt::format("cannot open the daily log in {}, {}", folder.toStdString(), e.what()));
        return false;
    }
}

}  // namespace clavory::app_log
