/*
 * Records pass from one process-wide logger to a changing list of sinks: the error stream first,
 * until a file sink takes its place. Logging threads format and queue their lines, and a writer
 * thread owned by the file sink puts them on disk. Opening, flushing and closing share a mutex
 * that guards the current file sink and the errors kept for it. Closing detaches the sink, drains
 * its queue and then clears out old files in the same folder.
 */
#include "common/app_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <spdlog/formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <typeinfo>

#include <cxxabi.h>

namespace clavory::app_log {
namespace {

// "<local time> <LEVEL> <message>": the time as 2025-03-07T14:05:09.123456+0800.
class LineFormatter final : public spdlog::formatter {
public:
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override
    {
        const auto since_epoch = msg.time.time_since_epoch();
        const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count() % 1000000;
        std::tm local{};
        localtime_r(&seconds, &local);
        char date[32];
        char zone[8];
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
        std::strftime(zone, sizeof zone, "%z", &local);
        fmt::format_to(std::back_inserter(dest), "{}.{:06d}{} ", date, micros < 0 ? micros + 1000000 : micros, zone);
        for (char c : spdlog::level::to_string_view(msg.level))
            dest.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        dest.push_back(' ');
        dest.append(msg.payload.begin(), msg.payload.end());
        dest.push_back('\n');
    }
    std::unique_ptr<spdlog::formatter> clone() const override { return std::make_unique<LineFormatter>(); }
};

// The log file: records are formatted by the thread that logs them and queued;
// one writer thread appends them in order, each line flushed as it ends.
class QueuedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Takes over `file`, open for appending at `path`.
    QueuedFileSink(const QString& path, std::FILE* file) : _path(path), _file(file)
    {
        // Started in the body, once the other members exist: the loop uses the mutex and the queue
        // at once, and _writer is declared after them.
        _writer = std::thread([this] { write_loop(); });
    }
    ~QueuedFileSink() override { stop(); }

    const QString& path() const { return _path; }

    // The stop mark: every record queued before it is written, then the file closes.
    void stop()
    {
        {
            std::lock_guard lock(_queue_mutex);
            // A second call, such as the destructor's after an explicit stop, leaves here, so the
            // file is closed once.
            if (_stopping) return;
            _stopping = true;
        }
        _wake.notify_all();
        // The writer uses _file without holding the mutex, so it must have finished before the
        // file is closed.
        if (_writer.joinable()) _writer.join();
        std::fclose(_file);
        _file = nullptr;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        // Formatting happens outside the queue mutex, which is then held just long enough to
        // append the line.
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        {
            std::lock_guard lock(_queue_mutex);
            // After the stop mark the writer may already be gone, so a late record is dropped
            // instead of waiting in a queue nobody reads.
            if (_stopping) return;
            _queue.emplace_back(line.data(), line.size());
        }
        _wake.notify_all();
    }

    // Waits for the writer; called by flush_log_file only (the logger has no flush level).
    void flush_() override
    {
        std::unique_lock lock(_queue_mutex);
        // An empty queue is not enough: the last line leaves the queue before it is written, and
        // _writing covers that gap.
        _drained.wait(lock, [this] { return (_queue.empty() && !_writing) || _stopping; });
    }

private:
    void write_loop()
    {
        std::unique_lock lock(_queue_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return !_queue.empty() || _stopping; });
            if (_queue.empty()) break;  // stopping, all written
            std::string line = std::move(_queue.front());
            _queue.pop_front();
            _writing = true;
            lock.unlock();
            const bool written = std::fwrite(line.data(), 1, line.size(), _file) == line.size();
            // A failed write costs that record and puts a notice on the error stream; clearing the
            // error state lets later records try again. The notice goes past the logger, which
            // would queue it for the same file.
            if (!written || std::fflush(_file) != 0) {
                std::fprintf(stderr, "log file %s: a record could not be written\n",
                             QFile::encodeName(_path).constData());
                std::clearerr(_file);
            }
            lock.lock();
            _writing = false;
            if (_queue.empty()) _drained.notify_all();
        }
        _drained.notify_all();
    }

    QString _path;
    std::FILE* _file = nullptr;
    std::mutex _queue_mutex;
    std::condition_variable _wake;
    std::condition_variable _drained;
    std::deque<std::string> _queue;
    bool _writing = false;
    bool _stopping = false;
    std::thread _writer;
};

std::mutex& file_mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QueuedFileSink>& file_sink()
{
    static std::shared_ptr<QueuedFileSink> sink;
    return sink;
}

// Records kept for the log file until it opens (error_kept_for_file); guarded by file_mutex.
struct KeptRecord {
    spdlog::log_clock::time_point time;
    std::string message;
};

std::vector<KeptRecord>& kept_records()
{
    static std::vector<KeptRecord> records;
    return records;
}

spdlog::sink_ptr& console_sink()
{
    static spdlog::sink_ptr sink = [] {
        auto created = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        created->set_formatter(std::make_unique<LineFormatter>());
        created->set_level(spdlog::level::info);
        return spdlog::sink_ptr(created);
    }();
    return sink;
}

std::string demangled(const char* name)
{
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free; a name it cannot read is returned as
    // it came.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

}  // namespace

std::shared_ptr<spdlog::logger> logger()
{
    static const std::shared_ptr<spdlog::logger> instance = [] {
        auto created = std::make_shared<spdlog::logger>("clavory", console_sink());
        created->set_level(spdlog::level::trace);
        return created;
    }();
    return instance;
}

void add_sink(const spdlog::sink_ptr& sink)
{
    auto& sinks = logger()->sinks();
    // Adding a sink twice would write each record to it twice.
    if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) sinks.push_back(sink);
}

void remove_sink(const spdlog::sink_ptr& sink)
{
    auto& sinks = logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

QString log_file_name(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log"); }

QString try_open_log_file(const QString& folder)
{
    std::lock_guard lock(file_mutex());
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), made);
    if (made) return QString::fromLocal8Bit(made.message());
    const QString path = QDir(folder).filePath(log_file_name(QDate::currentDate()));
    // Opened before any destination changes, so a failure leaves the log as it was. Append mode
    // lets a second run on the same day continue the same file.
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "ab");
    if (!file) return QString::fromLocal8Bit(std::error_code(errno, std::generic_category()).message());
    auto sink = std::make_shared<QueuedFileSink>(path, file);
    sink->set_formatter(std::make_unique<LineFormatter>());
    sink->set_level(spdlog::level::info);
    // Sent to the new sink directly, before the logger knows it, so these errors come first in the
    // file and are not shown on the error stream again.
    for (const KeptRecord& kept : kept_records())
        sink->log(spdlog::details::log_msg(kept.time, spdlog::source_loc{}, logger()->name(), spdlog::level::err,
                                           kept.message));
    kept_records().clear();
    remove_sink(console_sink());
    // Detached before it is stopped, because a stopped sink drops what it is given.
    if (auto& earlier = file_sink()) {
        remove_sink(earlier);
        earlier->stop();
    }
    file_sink() = sink;
    add_sink(sink);
    return {};
}

void open_log_file(const QString& folder)
{
    if (const QString reason = try_open_log_file(folder); !reason.isEmpty())
        throw std::runtime_error("cannot open the log file in " + folder.toStdString() + ": " + reason.toStdString());
}

void error_kept_for_file(std::string_view message)
{
    // One lock spans logging and keeping. If the file could open in between, the record would miss
    // the file yet find file_sink set, and would not be kept.
    std::lock_guard lock(file_mutex());
    logger()->error(message);
    if (!file_sink()) kept_records().push_back({spdlog::log_clock::now(), std::string(message)});
}

void flush_log_file()
{
    std::lock_guard lock(file_mutex());
    if (file_sink()) file_sink()->flush();
}

void close_log_file()
{
    std::shared_ptr<QueuedFileSink> sink;
    {
        std::lock_guard lock(file_mutex());
        // Taken out under the lock but drained outside it, so callers that need the mutex do not
        // wait for the disk.
        sink = std::move(file_sink());
        file_sink().reset();
    }
    if (!sink) return;
    remove_sink(sink);
    sink->stop();
    remove_old_log_files(QFileInfo(sink->path()).absolutePath(), QDateTime::currentDateTime());
}

QStringList remove_old_log_files(const QString& folder, const QDateTime& now, std::chrono::seconds max_age)
{
    // Matches 2025-03-07.log and 2025-03-07.log.1, but neither notes.log nor 2025-03-07.txt.
    static const QRegularExpression own_name(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}\.log(\..+)?$)"));
    QStringList removed;
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!own_name.match(file.fileName()).hasMatch()) continue;
        // The default limit is 15 * 86,400 = 1,296,000 seconds: a file exactly that old goes, one
        // a second younger stays. A modification time in the future gives a negative age, so that
        // file stays too.
        if (file.lastModified().secsTo(now) < max_age.count()) continue;
        if (QFile::remove(file.absoluteFilePath())) removed << file.fileName();
    }
    return removed;
}

std::string describe_exception(const std::exception_ptr& error)
{
    if (!error) return "no error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // typeid on the reference gives the class that was thrown, not std::exception, so a
        // std::runtime_error is named as such.
        return demangled(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        // A thrown value outside std::exception, such as an int, has no text, but inside the
        // handler the runtime still knows its type.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return (type ? demangled(type->name()) : std::string("unknown error")) + ": (no message)";
    }
}

}  // namespace clavory::app_log
