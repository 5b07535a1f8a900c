/*
 * Writes a text dump when the process dies of a fatal signal or an uncaught exception, then lets
 * it die. A signal handler may not allocate, lock or ask the C library for local time, so refresh
 * prepares the dump folder and the UTC offsets beforehand in normal context and publishes them
 * through atomic slot numbers. onFatalSignal and onTerminate both go through acquireDumpLock and
 * writeDump, which read only those snapshots and format into fixed buffers. InstallCrashHandler
 * must run first, and refresh again whenever the folder or time zone changes.
 */
#include "define/crash_dump.h"

#include <cxxabi.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#include "define/log.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kPathCapacity = 4096;
// A table that fills up simply ends early; localSeconds then goes on with the last offset it
// holds.
constexpr std::size_t kMaxZoneChanges = 16;
constexpr int64_t kZoneHorizonDays = 400;
// The handler's path and text buffers take several 4 KiB blocks, and the unwinder needs stack of
// its own on top.
constexpr std::size_t kAltStackSize = 256 * 1024;
constexpr int kMaxFrames = 64;

// ---- State the signal handler reads. Each kind lives in two slots: refresh() fills the
// slot not in use and then publishes it, so the handler never sees a half-written one.

struct DumpFolder {
    char path[kPathCapacity];
    std::size_t length;
    // False when the path was too long to store; length is then 0 and writeDump creates no file.
    bool fits;
};

struct ZoneTable {
    time_t from;        // when the table was made
    long baseOffset;    // UTC offset (seconds east) at that time
    std::size_t count;  // offset changes within the horizon, in time order
    time_t changeAt[kMaxZoneChanges];
    long offsetAfter[kMaxZoneChanges];
};

DumpFolder g_folders[2];
// -1 means that nothing has been published yet; readers must test for it before indexing.
std::atomic<int> g_folderSlot{-1};
ZoneTable g_zones[2];
std::atomic<int> g_zoneSlot{-1};
// Keeps two refresh calls from filling the same slot. The signal handler never takes it, as the
// interrupted thread might be holding it.
std::mutex g_refreshMutex;

// The dump lock: the thread id of the one thread writing a dump, 0 when none.
std::atomic<pid_t> g_dumpWriter{0};
std::terminate_handler g_previousTerminate = nullptr;

// ---- Async-signal-safe helpers: fixed buffers, no allocation, no locks.

struct Text {
    // Text beyond this capacity is dropped without notice, so writeDump sends the exception
    // description, whose length is open, straight through writeAll.
    char data[1024];
    std::size_t size = 0;

    void add(const char* s)
    {
        while (*s && size < sizeof data) data[size++] = *s++;
    }
    void add(const char* s, std::size_t n)
    {
        for (std::size_t i = 0; i < n && size < sizeof data; ++i) data[size++] = s[i];
    }
    // Collects the digits from the lowest up, pads with zeros and then copies them in reverse: 7
    // with minDigits 2 gives "07".
    void addUnsigned(uint64_t v, int minDigits = 1)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0 && n < 24);
        while (n < minDigits && n < 24) digits[n++] = '0';
        while (n > 0 && size < sizeof data) data[size++] = digits[--n];
    }
    void addSigned(int64_t v)
    {
        if (v < 0) {
            add("-");
            // Negating in unsigned arithmetic also works for the smallest int64_t, which has no
            // positive counterpart.
            addUnsigned(uint64_t{0} - static_cast<uint64_t>(v));
        } else {
            addUnsigned(static_cast<uint64_t>(v));
        }
    }
    void addHex(uintptr_t v)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        add("0x");
        // Starts at the top four bits and goes down, so the output has a fixed width with leading
        // zeros, 16 digits for a 64-bit address.
        for (int shift = static_cast<int>(sizeof v * 8) - 4; shift >= 0; shift -= 4) {
            if (size < sizeof data) data[size++] = kHex[(v >> shift) & 0xF];
        }
    }
};

// Continues after partial writes and interruptions. Any other failure ends it silently, since a
// crashing process has nobody to report to.
void writeAll(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        ssize_t written = ::write(fd, p, n);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        p += written;
        n -= static_cast<std::size_t>(written);
    }
}

void writeText(int fd, const Text& text)
{
    writeAll(fd, text.data, text.size);
}

struct CivilTime {
    int64_t year;
    int month, day, hour, minute, second;
};

// Broken-down form of wall-clock seconds since the epoch (proleptic Gregorian).
CivilTime civilFromSeconds(int64_t seconds)
{
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 gives day 0 and rest
    // -1, which becomes day -1 and 86399, or 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts days from 1 March of year 0, so the leap day ends its year, and splits them into eras
    // of 400 years or 146097 days. Day 0 becomes 719468: era 4, day of era 135080, year of era
    // 369, day of year 306 and mp 10, which is 1 January. The step for months up to 2 then lifts
    // 1969 to 1970.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    CivilTime t{};
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

void addCompactTime(Text& text, const CivilTime& t)
{
    // A negative year becomes 0, because addUnsigned would print it as a huge number.
    text.addUnsigned(static_cast<uint64_t>(std::max<int64_t>(t.year, 0)), 4);
    text.addUnsigned(static_cast<uint64_t>(t.month), 2);
    text.addUnsigned(static_cast<uint64_t>(t.day), 2);
    text.addUnsigned(static_cast<uint64_t>(t.hour), 2);
    text.addUnsigned(static_cast<uint64_t>(t.minute), 2);
    text.addUnsigned(static_cast<uint64_t>(t.second), 2);
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

pid_t currentThreadId()
{
    return ::gettid();
}

// Creates the folder and its parents; errno tells why when it fails.
bool makeFolders(const char* folder, std::size_t length)
{
    char path[kPathCapacity];
    if (length >= sizeof path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(path, folder, length);
    path[length] = '\0';
    // Cuts the path at each slash in turn to create the parents, starting at 1 to pass over a
    // leading slash. Results are ignored here, as existing parents fail harmlessly; the final
    // mkdir decides.
    for (std::size_t i = 1; i < length; ++i) {
        if (path[i] != '/') continue;
        path[i] = '\0';
        ::mkdir(path, 0755);
        path[i] = '/';
    }
    return ::mkdir(path, 0755) == 0 || errno == EEXIST;
}

// Copies /proc/self/maps, which places the backtrace addresses in their libraries.
void copyMemoryMap(int fd)
{
    int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(maps, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        writeAll(fd, buffer, static_cast<std::size_t>(n));
    }
    ::close(maps);
}

// Writes one dump. sig is 0 for an uncaught exception, whose description is `exception`.
// Async-signal-safe when `exception` is null.
void writeDump(int sig, const siginfo_t* info, const char* exception)
{
    const int folderSlot = g_folderSlot.load(std::memory_order_acquire);
    // Null if refresh has never published a folder.
    const DumpFolder* folder = folderSlot >= 0 ? &g_folders[folderSlot] : nullptr;
    const time_t now = ::time(nullptr);
    const CivilTime local = civilFromSeconds(crash_dump::localSeconds(now));

    // A stored folder has at most 4095 characters and the tail "/vantor_", 14 digits and ".dmp"
    // adds 26. With the final zero that makes 4122, within the 4128 here.
    char name[kPathCapacity + 32];
    std::size_t nameLength = 0;
    bool fits = folder && folder->fits;
    if (fits) {
        std::memcpy(name, folder->path, folder->length);
        nameLength = folder->length;
        Text tail;
        tail.add("/vantor_");
        addCompactTime(tail, local);
        tail.add(".dmp");
        std::memcpy(name + nameLength, tail.data, tail.size);
        nameLength += tail.size;
    } else {
        static constexpr char kTooLong[] = "(dump folder path too long)";
        nameLength = sizeof kTooLong - 1;
        std::memcpy(name, kTooLong, nameLength);
    }
    name[nameLength] = '\0';

    // Whichever step fails leaves its reason in errno, which the notice below prints; no call may
    // come between that step and the copy into error.
    int fd = -1;
    if (!fits)
        errno = ENAMETOOLONG;
    else if (makeFolders(folder->path, folder->length))
        fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        Text notice;
        notice.add("Failed to create dump file: ");
        notice.add(name, nameLength);
        notice.add(" error: ");
        notice.addSigned(error);
        notice.add("\n");
        writeText(STDERR_FILENO, notice);
        return;
    }

    Text header;
    header.add("Vantor crash dump\ntime: ");
    header.addUnsigned(static_cast<uint64_t>(std::max<int64_t>(local.year, 0)), 4);
    header.add("-");
    header.addUnsigned(static_cast<uint64_t>(local.month), 2);
    header.add("-");
    header.addUnsigned(static_cast<uint64_t>(local.day), 2);
    header.add(" ");
    header.addUnsigned(static_cast<uint64_t>(local.hour), 2);
    header.add(":");
    header.addUnsigned(static_cast<uint64_t>(local.minute), 2);
    header.add(":");
    header.addUnsigned(static_cast<uint64_t>(local.second), 2);
    header.add(" (UTC ");
    header.addSigned(static_cast<int64_t>(now));
    header.add(")\n");
    if (sig != 0) {
        header.add("signal: ");
        header.addSigned(sig);
        header.add(" (");
        header.add(signalName(sig));
        header.add(")\n");
        if (info) {
            header.add("code: ");
            header.addSigned(info->si_code);
            header.add("\naddress: ");
            header.addHex(reinterpret_cast<uintptr_t>(info->si_addr));
            header.add("\n");
        }
    } else {
        header.add("signal: none (uncaught exception)\n");
    }
    header.add("pid: ");
    header.addSigned(::getpid());
    header.add("\ntid: ");
    header.addSigned(currentThreadId());
    header.add("\n");
    writeText(fd, header);
    if (exception) {
        writeAll(fd, "exception: ", 11);
        // Written unbuffered so that a long message is not cut.
        writeAll(fd, exception, std::strlen(exception));
        writeAll(fd, "\n", 1);
    }

    void* frames[kMaxFrames];
    // Relies on the unwinder library being loaded already, which InstallCrashHandler sees to.
    const int depth = ::backtrace(frames, kMaxFrames);
    writeAll(fd, "backtrace:\n", 11);
    ::backtrace_symbols_fd(frames, depth, fd);
    writeAll(fd, "memory map:\n", 12);
    copyMemoryMap(fd);
    ::close(fd);

    Text notice;
    notice.add("Dump file created: ");
    notice.add(name, nameLength);
    notice.add("\n");
    writeText(STDERR_FILENO, notice);
}

// True when this thread may write the dump. Another thread crashing meanwhile waits
// here until the writer ends the process; a crash inside the writer itself answers false.
bool acquireDumpLock()
{
    const pid_t self = currentThreadId();
    pid_t expected = 0;
    // The lock is never released, since each path that takes it goes on to end the process.
    if (g_dumpWriter.compare_exchange_strong(expected, self)) return true;
    // Reached when the writer itself faults, for example in a dump begun by onTerminate; waiting
    // here would be waiting for itself.
    if (expected == self) return false;
    for (;;) {
        struct timespec pause {1, 0};
        ::nanosleep(&pause, nullptr);
    }
}

void restoreDefaultAction(int sig)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
}

void onFatalSignal(int sig, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    if (acquireDumpLock()) writeDump(sig, info, nullptr);
    // Die of the same signal: it stays pending while this handler runs and is delivered
    // with the default action on return (a hardware fault also recurs on return).
    restoreDefaultAction(sig);
    errno = savedErrno;
    ::raise(sig);
}

// Allocates memory, so it belongs to the terminate path and must not be called from the signal
// handler. Objects not derived from std::exception yield only their type name.
std::string describeCurrentException()
{
    std::exception_ptr current = std::current_exception();
    if (!current) return "terminate without an active exception";
    std::string type = "unknown type";
    if (const std::type_info* t = abi::__cxa_current_exception_type()) {
        int status = 0;
        // The demangler returns memory from malloc, hence the free deleter; if it fails, the raw
        // type name is used.
        std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(t->name(), nullptr, nullptr, &status),
                                                              &std::free);
        type = status == 0 && demangled ? demangled.get() : t->name();
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return type + ": " + e.what();
    } catch (...) {
        return type;
    }
}

void onTerminate()
{
    const std::string what = describeCurrentException();
    LOG_ERROR("UNCAUGHT_EXCEPTION what={}", what);
    // Flushes before the dump is attempted, so the log entry is out even if writing the dump goes
    // wrong.
    Log::flush();
    if (acquireDumpLock()) writeDump(0, nullptr, what.c_str());
    // The abort that ends the process must not write a second dump over this one.
    restoreDefaultAction(SIGABRT);
    // The comparison prevents endless recursion if this function was already installed; abort
    // covers a previous handler that is absent.
    if (g_previousTerminate && g_previousTerminate != onTerminate) g_previousTerminate();
    std::abort();
}

// Falls back to UTC when the conversion fails. It uses localtime_r, which is why it runs while the
// table is built and not in the handler.
long utcOffsetAt(time_t t)
{
    std::tm local{};
    return ::localtime_r(&t, &local) ? local.tm_gmtoff : 0;
}

void buildZoneTable(ZoneTable& table, time_t now)
{
    table.from = now;
    table.baseOffset = utcOffsetAt(now);
    table.count = 0;
    constexpr time_t kStep = 12 * 3600;
    time_t previous = now;
    long previousOffset = table.baseOffset;
    // Probes every 12 hours, 800 times over 400 days, and looks closer only where two neighbouring
    // probes differ.
    for (time_t t = now + kStep; t <= now + kZoneHorizonDays * 86400 && table.count < kMaxZoneChanges; t += kStep) {
        const long offset = utcOffsetAt(t);
        if (offset == previousOffset) {
            previous = t;
            continue;
        }
        // First second in (previous, t] with the new offset.
        time_t lo = previous, hi = t;
        // Halves the interval while lo keeps the old offset and hi a new one, so hi ends as the
        // second of the change. A step of 43200 seconds takes at most 16 halvings.
        while (hi - lo > 1) {
            const time_t mid = lo + (hi - lo) / 2;
            (utcOffsetAt(mid) == previousOffset ? lo : hi) = mid;
        }
        table.changeAt[table.count] = hi;
        table.offsetAfter[table.count] = offset;
        ++table.count;
        previous = t;
        previousOffset = offset;
    }
}

// Gives the calling thread an alternate signal stack unless it has one, so that a
// stack overflow can still be reported.
void ensureAltStack()
{
    thread_local bool done = false;
    if (done) return;
    // Set before the attempt, so a thread whose setup fails does not try again.
    done = true;
    stack_t current {};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= kAltStackSize)
        return;
    void* memory = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, nullptr) != 0) ::munmap(memory, kAltStackSize);
    // Otherwise the stack stays mapped for the life of the process.
}

}  // namespace

namespace crash_dump {

// Takes fresh snapshots for the handler. They do not follow later changes by themselves, and the
// offsets reach only 400 days ahead.
void refresh()
{
    std::lock_guard lock(g_refreshMutex);
    const std::string folder = GetDumpPath();
    // Picks the slot that readers are not directed to: -1 leads to 0, then 1, then 0 again.
    const int folderSlot = (g_folderSlot.load() + 1) & 1;
    DumpFolder& f = g_folders[folderSlot];
    // Strictly smaller, to leave room for the terminating zero.
    f.fits = folder.size() < kPathCapacity;
    f.length = f.fits ? folder.size() : 0;
    std::memcpy(f.path, folder.data(), f.length);
    f.path[f.length] = '\0';
    // The release store pairs with the acquire load in writeDump, so whoever sees the new number
    // also sees the finished contents.
    g_folderSlot.store(folderSlot, std::memory_order_release);

    const int zoneSlot = (g_zoneSlot.load() + 1) & 1;
    ::tzset();  // follow the zone the process uses now
    buildZoneTable(g_zones[zoneSlot], ::time(nullptr));
    g_zoneSlot.store(zoneSlot, std::memory_order_release);
}

// Builds the same name as writeDump does in its fixed buffer; the prefix, time format and
// extension must be changed in both places together.
std::string dumpFileName(const std::string& folder, const std::tm& localTime)
{
    CivilTime t{};
    t.year = int64_t{localTime.tm_year} + 1900;
    t.month = localTime.tm_mon + 1;
    t.day = localTime.tm_mday;
    t.hour = localTime.tm_hour;
    t.minute = localTime.tm_min;
    t.second = localTime.tm_sec;
    Text text;
    addCompactTime(text, t);
    return folder + "/vantor_" + std::string(text.data, text.size) + ".dmp";
}

int64_t localSeconds(time_t utc)
{
    const int slot = g_zoneSlot.load(std::memory_order_acquire);
    if (slot < 0) return static_cast<int64_t>(utc);
    const ZoneTable& table = g_zones[slot];
    long offset = table.baseOffset;
    // Changes are in time order, so the last one not later than utc decides. With base offset 3600
    // and a change to 7200, times from the change onward get 7200; earlier ones keep 3600.
    for (std::size_t i = 0; i < table.count && table.changeAt[i] <= utc; ++i) offset = table.offsetAfter[i];
    return static_cast<int64_t>(utc) + offset;
}

}  // namespace crash_dump

void InstallCrashHandler()
{
    // Publishes the snapshots before the handlers exist, so that the first crash already finds a
    // folder.
    crash_dump::refresh();
    // Stands outside call_once because an alternate stack belongs to one thread: a further thread
    // calling this function gets its own, while the handlers are installed once.
    ensureAltStack();
    static std::once_flag once;
    std::call_once(once, [] {
        // The first backtrace loads the unwinder library; do it here, not in the handler.
        void* frames[2];
        ::backtrace(frames, 2);

        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        // SA_ONSTACK makes the handler run on the alternate stack, without which a stack overflow
        // would leave it no room.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // Blocks the whole set while the handler runs, so a different fatal signal cannot start a
        // nested one on the same thread.
        for (int sig : kFatalSignals) sigaddset(&action.sa_mask, sig);
        for (int sig : kFatalSignals) ::sigaction(sig, &action, nullptr);
        g_previousTerminate = std::set_terminate(onTerminate);
    });
}
