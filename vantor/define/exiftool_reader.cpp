/*
 * Runs exiftool on one media file and merges the JSON it prints into a MediaFileInfo.
 * getFileInfoByExifTool locates the program, runProgram spawns it and reads both its pipes under a
 * deadline, reap collects the exited process, and applyExifToolJson fills the fields. The settings
 * and the table of running children are shared between threads, each behind its own mutex. A
 * terminate request from another thread only marks and kills children; the thread that started a
 * child still reaps it and reports the outcome.
 */
#include "define/exiftool_reader.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "define/dates.h"
#include "define/executable_dir.h"
#include "define/log.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr size_t kMaxOutputBytes = 64u << 20;  // exiftool's JSON for one file is far smaller
constexpr size_t kMaxStderrBytes = 4096;       // kept for the log; the rest is read and dropped
constexpr size_t kMaxLoggedOutput = 4096;

// The mutex guards program and ignoredInChildren. The timeout is atomic and is read without the
// lock.
struct Settings {
    std::mutex mutex;
    std::string program;
    std::atomic<int64_t> timeoutMs{60000};
    sigset_t ignoredInChildren{};  // all bits clear: none
};

Settings& settings()
{
    static Settings s;
    return s;
}

// Guarded by the table's mutex. The terminated flag is set together with the kill, so the reaping
// thread can tell a requested end from a timeout or oversized output.
struct Child {
    const void* owner = nullptr;  // whose import started it (see ExifToolOwnerScope)
    bool terminated = false;      // told to end by a terminate request
};

// Children still running (or exited but not yet reaped). A pid stays here until the thread
// that started it reaps it under the same lock, so a terminate request can never signal a
// recycled pid.
struct Children {
    std::mutex mutex;
    std::map<pid_t, Child> running;
};

// Never destroyed: an owner may end its children from a destructor that runs at the
// process's exit, in whatever order the static objects go.
Children& children()
{
    static Children* const c = new Children;
    return *c;
}

// Copied into the table entry of each child this thread starts; null outside any
// ExifToolOwnerScope.
thread_local const void* tlOwner = nullptr;

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    // Directories can pass the X_OK test as well, hence the check for a regular file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// For the log only. runProgram passes argv to posix_spawn as separate strings, so no shell ever
// parses these quotes and quotes inside an argument need no escaping.
std::string commandText(const std::vector<std::string>& argv)
{
    std::string text;
    for (const std::string& arg : argv) {
        if (!text.empty()) text += ' ';
        text += arg.find_first_of(" \t\"'") == std::string::npos && !arg.empty() ? arg : quoted(arg);
    }
    return text;
}

// The note comes on top of the limit: 5000 bytes clipped at 4096 give 4096 bytes followed by
// "...(5000 bytes)".
std::string clipped(const std::string& text, size_t limit)
{
    if (text.size() <= limit) return text;
    return text.substr(0, limit) + "...(" + std::to_string(text.size()) + " bytes)";
}

// The -1 makes a second call harmless and tells the poll loop in runProgram that this stream is
// finished.
void closeFd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

struct RunResult {
    bool started = false;
    bool timedOut = false;
    bool terminated = false;
    bool tooLarge = false;
    std::string output;
    std::string errors;
};

// Reads whatever is available on fd; false at the end of the stream or on an error.
bool drain(int fd, std::string& into, size_t keep, bool& overflow)
{
    char buffer[16384];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // Reading goes on past the limit so that a child with much to say does not block on a
            // full pipe; the surplus is dropped. With keep 4096, 4000 bytes held and 200 read,
            // room is 96: 96 bytes are appended and overflow is set.
            size_t room = into.size() < keep ? keep - into.size() : 0;
            if (static_cast<size_t>(n) > room) overflow = true;
            into.append(buffer, std::min(room, static_cast<size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The pipe is empty but still open. This relies on O_NONBLOCK; on a blocking descriptor
        // the read would wait here and the caller's deadline would go unchecked.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}

void killChild(pid_t pid, bool terminate)
{
    std::lock_guard lock(children().mutex);
    auto it = children().running.find(pid);
    // Already reaped, so the pid may belong to another process by now.
    if (it == children().running.end()) return;
    if (terminate) it->second.terminated = true;
    ::kill(pid, SIGKILL);
}

// Reaps the child; kills it first when it outlives the deadline. Returns whether it was told to end.
bool reap(pid_t pid, Clock::time_point deadline, bool& timedOut)
{
    while (true) {
        {
            std::lock_guard lock(children().mutex);
            int status = 0;
            // WNOHANG with a short sleep between tries, because a blocking wait under the lock
            // would hold up terminate requests and new spawns. An error other than EINTR also ends
            // the loop, since no later try could collect the child.
            pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid || (r < 0 && errno != EINTR)) {
                const bool terminated = children().running[pid].terminated;
                children().running.erase(pid);
                return terminated;
            }
        }
        // At most one kill is sent from here, and none if runProgram has already timed out and
        // killed the child. killChild takes the table's mutex itself, so it must be called after
        // the block above has released it.
        if (Clock::now() >= deadline && !timedOut) {
            timedOut = true;
            killChild(pid, false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

RunResult runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout)
{
    RunResult result;
    const std::string cmd = commandText(argv);

    // Close-on-exec keeps these descriptors out of other programs started meanwhile. An inherited
    // write end would hold the stream open after exiftool had exited.
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        std::fputs("Failed to create pipe.\n", stderr);
        LOG_ERROR("cmd: {} Failed to create pipe", cmd);
        // If only the second pipe failed, the first is open; the descriptors still at -1 are
        // skipped.
        closeFd(out[0]), closeFd(out[1]), closeFd(err[0]), closeFd(err[1]);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates made in the child do not carry the close-on-exec flag, so they survive as its
    // stdout and stderr while the originals close.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    // The child starts with no signal blocked and with the default SIGPIPE action, whatever the
    // calling thread has set for itself.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn call. The list must end with a null
    // pointer.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    sigset_t ignored;
    {
        std::lock_guard lock(settings().mutex);
        ignored = settings().ignoredInChildren;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;

    pid_t pid = -1;
    int spawnError = 0;
    {
        // Registered under the lock so a terminate request cannot miss a child just started.
        std::lock_guard lock(children().mutex);
        // posix_spawn keeps a signal ignored only where it is ignored here.
        for (int signal = 1; signal < NSIG; ++signal)
            if (sigismember(&ignored, signal) == 1) ::sigaction(signal, &ignore, nullptr);
        // posix_spawn does not search PATH, so args[0] must already be a usable path. It returns
        // the error number instead of setting errno.
        spawnError = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
        if (spawnError == 0) children().running[pid] = Child{tlOwner, false};
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must drop its copies of the write ends, or the read ends would never report the
    // end of the stream.
    closeFd(out[1]);
    closeFd(err[1]);

    if (spawnError != 0) {
        std::fprintf(stderr, "Failed to create process. %d\n", spawnError);
        LOG_ERROR("cmd: {} Failed to create process. msg: {}", cmd, std::strerror(spawnError));
        closeFd(out[0]);
        closeFd(err[0]);
        return result;
    }
    result.started = true;

    ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, ::fcntl(err[0], F_GETFL) | O_NONBLOCK);
    // One deadline covers both reading the output and waiting for the exit, as reap receives the
    // same value.
    const Clock::time_point deadline = Clock::now() + timeout;
    bool stderrOverflow = false;
    while (out[0] >= 0 || err[0] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            killChild(pid, false);
            break;
        }
        pollfd fds[2];
        nfds_t count = 0;
        if (out[0] >= 0) fds[count++] = {out[0], POLLIN, 0};
        if (err[0] >= 0) fds[count++] = {err[0], POLLIN, 0};
        // Waits for the time left but at most one second, which also keeps the value within int. A
        // timeout or an interrupted wait goes round again and recomputes the time left.
        int ready = ::poll(fds, count, static_cast<int>(std::min<int64_t>(left, 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        for (nfds_t i = 0; i < count; ++i) {
            // A hang-up can arrive without POLLIN; drain must still run then to see the end of the
            // stream and close it.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (fds[i].fd == out[0]) {
                if (!drain(out[0], result.output, kMaxOutputBytes, result.tooLarge)) closeFd(out[0]);
                if (result.tooLarge) {
                    killChild(pid, false);
                    closeFd(out[0]);
                }
            } else if (!drain(err[0], result.errors, kMaxStderrBytes, stderrOverflow)) {
                closeFd(err[0]);
            }
        }
        if (result.tooLarge) break;
    }
    // Closed before reaping, so a child that is still writing gets a broken pipe instead of
    // blocking on a full one.
    closeFd(out[0]);
    closeFd(err[0]);
    // Can still set timedOut: a child may close both streams and yet run on past the deadline.
    result.terminated = reap(pid, deadline, result.timedOut);
    return result;
}

enum class Kind { Absent, Text, Number };

struct Value {
    Kind kind = Kind::Absent;
    std::string text;
};

// A key's value as exiftool printed it: absent or null, text, or a number (as the
// decimal text of its signed 64-bit integer part). Any other type raises.
Value readValue(const json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return {Kind::Text, it->get<std::string>()};
    // The parser stores non-negative integers as unsigned and negative ones as signed. Separate
    // branches keep values above the signed range intact.
    if (it->is_number_integer() && !it->is_number_unsigned()) return {Kind::Number, std::to_string(it->get<int64_t>())};
    if (it->is_number_unsigned()) return {Kind::Number, std::to_string(it->get<uint64_t>())};
    if (it->is_number_float()) {
        const double v = it->get<double>();
        // The bounds are ±2^63. Casting a double outside the int64 range is undefined, so it
        // raises instead; within range the fraction is cut off, 3.9 becoming "3".
        if (!std::isfinite(v) || v <= -9.2233720368547758e18 || v >= 9.2233720368547758e18)
            throw std::out_of_range(std::string("number out of range for key ") + key);
        return {Kind::Number, std::to_string(static_cast<int64_t>(v))};
    }
    return {Kind::Text, it->get<std::string>()};  // raises the type error for booleans, arrays, objects
}

// Numbers always replace the field; texts fill it only while it is empty.
void setField(std::string& field, const Value& value)
{
    if (value.kind == Kind::Number)
        field = value.text;
    else if (value.kind == Kind::Text && field.empty() && !value.text.empty())
        field = value.text;
}

void applyObject(const json& object, MediaFileInfo& info)
{
    setField(info.manufacturer, readValue(object, "DeviceManufacturer"));
    setField(info.modelName, readValue(object, "DeviceModelName"));
    // The emptiness test matters for numbers, which setField would otherwise let replace a serial
    // number already known.
    if (info.serialNumber.empty()) setField(info.serialNumber, readValue(object, "SerialNumber"));
    if (info.serialNumber.empty()) setField(info.serialNumber, readValue(object, "DeviceSerialNo"));
    setField(info.file, readValue(object, "FileName"));

    if (info.fileCreationDate.empty()) {
        setField(info.fileCreationDate, readValue(object, "FileModifyDate"));
        info.rawFileCreationDate = info.fileCreationDate;
    }
    // Also runs on a date that was filled in earlier; "2024-03-05 10:20:30" matches none of the
    // exiftool forms and comes back unchanged.
    info.fileCreationDate = formatExifDate(info.fileCreationDate);

    // Joining the two gives the zoned form: "2024:03:05 10:20:30" and "+02:00" become "2024:03:05
    // 10:20:30+02:00", which is kept as the raw text and shown as "2024-03-05 10:20:30".
    info.originalCreationDate =
        readValue(object, "DateTimeOriginal").text + readValue(object, "OffsetTimeOriginal").text;
    if (info.originalCreationDate.empty()) setField(info.originalCreationDate, readValue(object, "ModifyDate"));
    if (!info.originalCreationDate.empty()) {
        info.hasOriginalCreationDate = true;
        info.rawOriginalCreationDate = info.originalCreationDate;
        info.originalCreationDate = formatExifDate(info.originalCreationDate);
    }

    setField(info.xmlMateData, readValue(object, "PanasonicSemi-ProMetadataXml"));
}

}  // namespace

// Nothing is raised to the caller: failures are logged. An exception midway ends the merge, and
// fields set before it keep their new values.
void applyExifToolJson(const std::string& path, const std::string& output, MediaFileInfo& info)
{
    try {
        const json document = json::parse(output);
        if (!document.is_array()) {
            LOG_ERROR("JSON parse {} result: {} ERROR: {}", path, clipped(output, kMaxLoggedOutput),
                      "exiftool output is not an array");
            return;
        }
        for (const json& element : document)
            if (element.is_object()) applyObject(element, info);
    } catch (const json::parse_error& e) {
        LOG_ERROR("JSON parse {} result: {} ERROR: {}, pos: {}", path, clipped(output, kMaxLoggedOutput), e.what(),
                  e.byte);
    } catch (const std::exception& e) {
        LOG_ERROR("JSON parse {} result: {} ERROR: {}", path, clipped(output, kMaxLoggedOutput), e.what());
    }
}

std::string findExifTool()
{
    {
        std::lock_guard lock(settings().mutex);
        // A program set explicitly wins and is returned without checking that it exists.
        if (!settings().program.empty()) return settings().program;
    }
    const std::string dir = executableDir();
    if (!dir.empty()) {
        const std::string beside = dir + "/exiftool/exiftool";
        if (isExecutableFile(beside)) return beside;
    }
    const char* pathVariable = std::getenv("PATH");
    std::string paths = pathVariable ? pathVariable : "";
    size_t pos = 0;
    // With "/a:/b" the first entry ends at 2 and pos becomes 3; the second ends at 5, the length,
    // and pos becomes 6, which stops the loop.
    while (pos <= paths.size()) {
        size_t end = paths.find(':', pos);
        if (end == std::string::npos) end = paths.size();
        std::string entry = paths.substr(pos, end - pos);
        pos = end + 1;
        // Empty and relative entries name the working directory; programs are never taken from there.
        if (entry.empty() || entry[0] != '/') continue;
        const std::string candidate = entry + "/exiftool";
        if (isExecutableFile(candidate)) return candidate;
    }
    return {};
}

namespace {

// With everyOwner set, owner is ignored. Otherwise a null owner matches the children started
// outside any scope. Entries stay in the table until reap removes them.
void terminateChildren(bool everyOwner, const void* owner)
{
    std::lock_guard lock(children().mutex);
    for (auto& [pid, child] : children().running) {
        if (!everyOwner && child.owner != owner) continue;
        child.terminated = true;
        ::kill(pid, SIGKILL);
    }
}

}  // namespace

void terminateExifToolProcesses() { terminateChildren(true, nullptr); }

void terminateExifToolProcesses(const void* owner) { terminateChildren(false, owner); }

// Remembering the previous owner lets scopes nest. The tag is per thread, so a scope must end on
// the thread that began it.
ExifToolOwnerScope::ExifToolOwnerScope(const void* owner) : previous(tlOwner) { tlOwner = owner; }

ExifToolOwnerScope::~ExifToolOwnerScope() { tlOwner = previous; }

// An empty program brings back the search in findExifTool.
void setExifToolProgram(const std::string& program)
{
    std::lock_guard lock(settings().mutex);
    settings().program = program;
}

void setExifToolTimeout(std::chrono::milliseconds timeout) { settings().timeoutMs = timeout.count(); }

void setExifToolIgnoredSignals(const sigset_t& ignored)
{
    std::lock_guard lock(settings().mutex);
    settings().ignoredInChildren = ignored;
}

bool getFileInfoByExifTool(const std::string& path, MediaFileInfo& info)
{
    const std::string program = findExifTool();
    if (program.empty()) {
        LOG_WARN("EXIFTOOL_NOT_FOUND path={} searched=exiftool/exiftool beside the executable, PATH", path);
        return false;
    }
    // "--" ends the options, so a path beginning with "-" stays a file name.
    const std::vector<std::string> argv{program, "-json", "-api", "largefilesupport=1", "--", path};
    const std::chrono::milliseconds timeout(settings().timeoutMs.load());
    RunResult run = runProgram(argv, timeout);
    if (!run.started) return false;

    if (!run.errors.empty()) LOG_INFO("EXIFTOOL_STDERR path={} text={}", path, clipped(run.errors, kMaxStderrBytes));
    // The failure flags are tested before the output, because a killed child may leave a partial
    // JSON text behind. A requested end comes first, so it is logged as a warning even if the
    // deadline passed too.
    if (run.terminated) {
        LOG_WARN("EXIFTOOL_TERMINATED path={}", path);
        return false;
    }
    if (run.timedOut) {
        LOG_ERROR("EXIFTOOL_TIMEOUT path={} timeout_ms={}", path, timeout.count());
        return false;
    }
    if (run.tooLarge) {
        LOG_ERROR("EXIFTOOL_OUTPUT_TOO_LARGE path={} limit_bytes={}", path, kMaxOutputBytes);
        return false;
    }
    if (run.output.empty()) return false;
    // The result is true once exiftool has printed something, even if that text cannot be parsed;
    // the parse failure appears only in the log.
    applyExifToolJson(path, run.output, info);
    return true;
}
