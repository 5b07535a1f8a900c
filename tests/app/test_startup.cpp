// The program as a user starts it: the real binary on the X display of the
// suite, its window, its end on request, a data folder it cannot write; and the
// profiling switch.

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <pthread.h>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <stdexcept>

#include "app_test_support.h"
#include "close_on_terminate.h"
#include "define/exiftool_reader.h"
#include "pprof.h"
#include "process_setup.h"
#include "test_children.h"

namespace {

using namespace clavory;

TEST(ProfilingSwitch, ReadsPROFILEThenProfileAsAWholeNumber)
{
    struct Case {
        const char* upper;
        const char* lower;
        long long level;  // -99: not a number
    };
    const Case cases[] = {
        {nullptr, nullptr, 0}, {"0", "5", 0},     {"1", nullptr, 1}, {" -1 ", nullptr, -1}, {"+2", nullptr, 2},
        {"", "3", 3},          {nullptr, "", -99}, {"yes", nullptr, -99}, {"1.5", nullptr, -99}, {"-", nullptr, -99},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.upper ? c.upper : "<unset>") + " / " + (c.lower ? c.lower : "<unset>"));
        if (c.level == -99)
            EXPECT_THROW(profile_level_for(c.upper, c.lower), ProfileValueError);
        else
            EXPECT_EQ(profile_level_for(c.upper, c.lower), c.level);
    }
}

TEST(ProfilingSwitch, WritesTheFiguresThenPassesTheResultOrTheErrorOn)
{
    QTemporaryDir folder;
    const std::string dump = (folder.path() + "/run.prof").toStdString();
    qputenv("PROFILE", "1");
    EXPECT_EQ(pprof("main", [](int a, int b) { return a + b; }, dump)(2, 3), 5);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dump)));
    QFile::remove(QString::fromStdString(dump));
    EXPECT_THROW(pprof("main", []() -> int { throw std::logic_error("boom"); }, dump)(), std::logic_error);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dump))) << "written before the error goes on";
    qputenv("PROFILE", "0");
    QFile::remove(QString::fromStdString(dump));
    EXPECT_EQ(pprof("main", [] { return 7; }, dump)(), 7);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dump)));
    qunsetenv("PROFILE");
}

// A termination request closes the window it was given; before it has one (the
// program is still starting, or shows the "already running" warning) it ends the
// event loops. The second half ends the application's loops for good, so it comes
// last and nothing here runs an event loop after it.
TEST(TerminationRequest, ClosesTheWindowOrEndsTheLoopsWithoutOne)
{
    {
        QWidget window;
        window.show();
        clavory::CloseOnTerminate terminate;
        terminate.watch(&window);
        ::raise(SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000)) << "the window stayed open";
    }
    clavory::CloseOnTerminate terminate;
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
    ::raise(SIGTERM);
    EXPECT_EQ(loop.exec(), 0) << "the request did not end the loop";
}

// The signal masks of /proc/<pid>/status that a process's `SigBlk` and `SigIgn`
// lines give, as the text `status` holds them.
std::pair<quint64, quint64> held_and_ignored(const QString& status)
{
    static const QRegularExpression line(R"(^Sig(Blk|Ign):\s*([0-9a-f]+)$)", QRegularExpression::MultilineOption);
    std::pair<quint64, quint64> masks{~0ull, ~0ull};
    for (auto it = line.globalMatch(status); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        (match.captured(1) == "Blk" ? masks.first : masks.second) = match.captured(2).toULongLong(nullptr, 16);
    }
    return masks;
}

constexpr quint64 bit(int signal) { return 1ull << (signal - 1); }

// The program holds the termination requests and ignores SIGPIPE; what its
// starter set to be ignored (here SIGHUP, SIGINT and SIGQUIT, as nohup and a
// shell's background job do) it holds too and answers no more. A child it
// starts has the signals of a new process with the starter's ignores, whether
// it starts through fork (the URL opener's and the updater's), as a QProcess
// with the program's modifier or as an import's exiftool, even once the
// program's own action went back to the default (libmpv puts SIGINT's and
// SIGQUIT's back as its player goes).
TEST(ProcessSetUp, ChildrenStartWithTheSignalsOfANewProcess)
{
    QTemporaryDir folder;
    const QString detached_status = folder.filePath("detached");
    const QString exiftool_status = folder.filePath("exiftool");
    constexpr int kIgnored[] = {SIGHUP, SIGINT, SIGQUIT};
    for (const int signal : kIgnored) std::signal(signal, SIG_IGN);
    set_up_process();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    QFile own("/proc/self/status");
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    const auto [held, ignored] = held_and_ignored(QString::fromLatin1(own.readAll()));
    const sigset_t answered = termination_requests();

    // No shell in between: one sets its own mask. The exiftool is a Perl
    // script, as the real one is.
    QProcess detached;
    detached.setProgram("cat");
    detached.setArguments({"/proc/self/status"});
    detached.setStandardOutputFile(detached_status);
    const bool started = detached.startDetached();
    QProcess process;
    process.setChildProcessModifier(reset_child_signals);
    process.start("cat", {"/proc/self/status"});
    const bool finished = process.waitForFinished(30000);
    const QString process_status = QString::fromLatin1(process.readAllStandardOutput());
    const QString exiftool = folder.filePath("exiftool.pl");
    QFile script(exiftool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/usr/bin/perl\nopen(my $in, '<', '/proc/self/status') or die;\nopen(my $out, '>', '" +
                 QFile::encodeName(exiftool_status) + "') or die;\nprint {$out} <$in>;\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setExifToolProgram(exiftool.toStdString());
    MediaFileInfo info;
    getFileInfoByExifTool(folder.filePath("clip.mov").toStdString(), info);
    setExifToolProgram({});

    // This process's signals as they were, for the tests after this one.
    const sigset_t requests = termination_requests();
    const sigset_t ignored_ones = ignored_requests();
    ::pthread_sigmask(SIG_UNBLOCK, &requests, nullptr);
    ::pthread_sigmask(SIG_UNBLOCK, &ignored_ones, nullptr);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE}) std::signal(signal, SIG_DFL);

    constexpr quint64 kRequests = bit(SIGTERM) | bit(SIGINT) | bit(SIGHUP);
    constexpr quint64 kStarterIgnored = bit(SIGHUP) | bit(SIGINT) | bit(SIGQUIT);
    EXPECT_EQ(held & (kRequests | kStarterIgnored), kRequests | kStarterIgnored);
    EXPECT_EQ(ignored & bit(SIGPIPE), bit(SIGPIPE));
    EXPECT_EQ(sigismember(&answered, SIGTERM), 1);
    for (const int signal : kIgnored) {
        EXPECT_EQ(sigismember(&answered, signal), 0) << sigabbrev_np(signal);
        EXPECT_EQ(sigismember(&ignored_ones, signal), 1) << sigabbrev_np(signal);
    }
    ASSERT_TRUE(started);
    // The status ends with that line.
    const auto written = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return written(detached_status).contains("nonvoluntary_ctxt_switches"); }, 30000));
    ASSERT_TRUE(finished);
    for (const auto& [how, status] : {std::pair{"fork", written(detached_status)},
                                      std::pair{"QProcess", process_status},
                                      std::pair{"exiftool", written(exiftool_status)}}) {
        SCOPED_TRACE(how);
        const auto [child_held, child_ignored] = held_and_ignored(status);
        EXPECT_EQ(child_held & (kRequests | kStarterIgnored), 0u) << status.toStdString();
        EXPECT_EQ(child_ignored & (bit(SIGPIPE) | bit(SIGTERM)), 0u) << status.toStdString();
        EXPECT_EQ(child_ignored & kStarterIgnored, kStarterIgnored) << status.toStdString();
    }
}

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = x_server::missing(); !missing.empty()) GTEST_SKIP() << missing;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("TMPDIR", home.path());  // keeps its single-instance mark apart from other runs
        env.insert("QT_QPA_PLATFORM", "xcb");
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "PROFILE", "profile"}) env.remove(name);
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home.path());
        program.setProgram(QCoreApplication::applicationDirPath() + "/clavory");
        test_children::end_with_this_process(program, SIGTERM);
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(30000);
        }
    }

    static QString run(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        test_children::end_with_this_process(process, SIGKILL);
        process.start(tool, arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // True once the X server shows a mapped window titled "Clavory" of this very
    // process (other tests may run their own copy on the same display).
    bool window_shown() const
    {
        static const QRegularExpression named(R"((0x[0-9a-f]+) "Clavory")");
        const QString tree = run("xwininfo", {"-root", "-tree"});
        for (auto it = named.globalMatch(tree); it.hasNext();) {
            const QString id = it.next().captured(1);
            const QString pid = run("xprop", {"-id", id, "_NET_WM_PID"});
            if (!pid.trimmed().endsWith(" " + QString::number(program.processId()))) continue;
            if (run("xwininfo", {"-id", id}).contains("IsViewable")) return true;
        }
        return false;
    }

    // Starts the program, waits for its window (and, when `said` is given, for
    // that text on its standard error stream, kept in `error_text`), then ends it
    // as the system asks a program to end, with `request`; it must end normally
    // with status 0. With `again` the request comes again every millisecond
    // until the program has ended, as a service manager's second request or a
    // second Ctrl+C may come while it ends.
    void show_then_end(const QByteArray& said = {}, int request = SIGTERM, bool again = false)
    {
        ASSERT_NO_FATAL_FAILURE(show(said));
        ASSERT_NO_FATAL_FAILURE(end(request, again));
    }

    // The first half of `show_then_end`: the program started, its window shown.
    void show(const QByteArray& said = {})
    {
        program.start();
        ASSERT_TRUE(program.waitForStarted(30000));
        QElapsedTimer waited;
        waited.start();
        bool shown = false;
        while (!(shown = window_shown()) && program.state() == QProcess::Running && waited.elapsed() < 60000)
            QThread::msleep(100);
        const std::string how = program.state() == QProcess::NotRunning
                                    ? "the program ended (" + std::to_string(program.exitCode()) +
                                          (program.exitStatus() == QProcess::CrashExit ? ", crashed" : "") + ")"
                                    : "no window after " + std::to_string(waited.elapsed()) + " ms";
        ASSERT_TRUE(shown) << how << ": " << program.readAllStandardError().toStdString();
        if (!said.isEmpty()) {
            while (!(error_text += program.readAllStandardError()).contains(said) &&
                   program.state() == QProcess::Running && waited.elapsed() < 60000)
                program.waitForReadyRead(100);
            ASSERT_TRUE(error_text.contains(said)) << error_text.toStdString();
        }
    }

    // The second half: the request sent, the end with status 0.
    void end(int request, bool again)
    {
        const auto pid = static_cast<pid_t>(program.processId());
        ::kill(pid, request);
        // Only this thread reaps the program, so the number is still its own here.
        QElapsedTimer ending;
        ending.start();
        while (again && program.state() != QProcess::NotRunning && ending.elapsed() < 60000) {
            ::kill(pid, request);
            program.waitForFinished(1);
        }
        ASSERT_TRUE(program.state() == QProcess::NotRunning || program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

    QTemporaryDir home;
    QProcess program;
    QByteArray error_text;
};

TEST_F(RealProgram, ShowsItsWindowAndEndsCleanlyOnRequest)
{
    program.setProcessEnvironment([this] {
        QProcessEnvironment env = program.processEnvironment();
        env.insert("PROFILE", "1");
        return env;
    }());
    ASSERT_NO_FATAL_FAILURE(show_then_end());
    EXPECT_TRUE(QFile::exists(home.path() + "/.local/share/clavory/" +
                              QDate::currentDate().toString("yyyy-MM-dd") + ".log"));
    EXPECT_TRUE(QFile::exists(home.path() + "/main.prof"));
}

// A request to end that comes again while the program ends (libmpv puts the
// requests' actions back to the system's default as its player goes) is answered
// by that end, which runs to its last step.
TEST_F(RealProgram, ARequestWhileItEndsIsAnsweredByThatEnd)
{
    for (const int request : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(request));
        ASSERT_NO_FATAL_FAILURE(show_then_end({}, request, true));
    }
}

// A request that the program's starter set to be ignored (as `nohup`, `trap ''`
// in a launcher script or a shell's background job do) stays ignored: sent
// again and again, it neither ends the program nor closes its window. A request
// that was not ignored still ends it with status 0.
TEST_F(RealProgram, ARequestItsStarterIgnoredStaysIgnored)
{
    const struct {
        const char* trapped;
        std::vector<int> ignored;
        int answered;
    } cases[] = {
        {"HUP", {SIGHUP}, SIGTERM},
        {"INT", {SIGINT}, SIGTERM},
        {"HUP INT", {SIGHUP, SIGINT}, SIGTERM},
        {"TERM", {SIGTERM}, SIGINT},
    };
    const QString binary = program.program();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trapped);
        // Should the test go, the copy is sent a request it answers.
        test_children::end_with_this_process(program, c.answered);
        program.setProgram("sh");
        program.setArguments({"-c", QStringLiteral("trap '' %1; exec \"$0\"").arg(c.trapped), binary});
        [&] {
            ASSERT_NO_FATAL_FAILURE(show());
            const auto pid = static_cast<pid_t>(program.processId());
            QElapsedTimer sending;
            sending.start();
            while (sending.elapsed() < 1000 && program.state() == QProcess::Running) {
                for (const int request : c.ignored) ::kill(pid, request);
                program.waitForFinished(10);
            }
            ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
            EXPECT_TRUE(window_shown());
            ASSERT_NO_FATAL_FAILURE(end(c.answered, false));
        }();
        TearDown();  // a failed case leaves nothing running for the next
    }
}

// As `clavory 2>&1 | head -n 1`: the reader takes the first line and goes, and
// what the program writes after that (here Qt's notes on the window's events, to
// the very end) is lost, nothing else.
TEST_F(RealProgram, AReaderOfItsOutputThatGoesCostsItNothing)
{
    QProcess head;
    test_children::end_with_this_process(head, SIGKILL);
    QProcessEnvironment env = program.processEnvironment();
    env.insert("QT_LOGGING_RULES", "qt.qpa.events=true");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputProcess(&head);
    head.start("head", {"-n", "1"});
    ASSERT_TRUE(head.waitForStarted(30000));
    ASSERT_NO_FATAL_FAILURE(show_then_end());
    ASSERT_TRUE(head.waitForFinished(30000));
    EXPECT_FALSE(head.readAllStandardOutput().isEmpty());
}

// As `clavory >&- 2>&-` with its input on /dev/null: the descriptors the
// program's notices go to are none of its files or connections.
TEST_F(RealProgram, StartedWithItsOutputClosedItStillShowsAndEnds)
{
    program.setArguments({"-c", "exec \"$0\" </dev/null >&- 2>&-", program.program()});
    program.setProgram("sh");
    ASSERT_NO_FATAL_FAILURE(show_then_end());
}

TEST_F(RealProgram, SettingsFilesThatAreNoSmallRegularFilesNeitherHangTheStartNorGoUnlogged)
{
    // The settings files lie in the data folder itself: a FIFO, whose opening
    // would wait for a writer for ever, and a file far larger than settings are.
    const QString data = home.path() + "/.local/share";
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_EQ(::mkfifo(QFile::encodeName(data + "/sync_settings.json").constData(), 0600), 0);
    QFile large(data + "/app_settings.json");
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write("{\"language\": 2, \"pad\": \"" + QByteArray(3 << 20, 'x') + "\"}");
    large.close();

    ASSERT_NO_FATAL_FAILURE(show_then_end());

    QFile log(data + "/clavory/" + QDate::currentDate().toString("yyyy-MM-dd") + ".log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains(" ERROR load sync settings exception, " + QFile::encodeName(data) +
                              "/sync_settings.json: not a regular file"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(" ERROR load app settings exception, " + QFile::encodeName(data) +
                              "/app_settings.json: "))
        << text.toStdString();
}

TEST_F(RealProgram, AProfilingValueThatIsNoNumberStopsBeforeStartUp)
{
    QProcessEnvironment env = program.processEnvironment();
    env.insert("PROFILE", "yes");
    program.setProcessEnvironment(env);
    program.start();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1);
    const QStringList lines = QString::fromUtf8(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("yes")) << lines[0].toStdString();
    EXPECT_FALSE(QDir(home.path() + "/.local/share/clavory").exists()) << "nothing started";
}

// A data folder that cannot be written costs the run its log file and its
// saved settings, nothing more: the window comes up with the defaults, the log
// goes to the standard error stream, and the user is told which folder and why.
class UnwritableDataFolder : public RealProgram {
protected:
    // Runs the program until its window shows and it has told the user that
    // `folder` cannot be written for `reason`; then ends it with status 0.
    void expect_told(const QString& folder, const char* reason)
    {
        ASSERT_NO_FATAL_FAILURE(show_then_end("the user is told that the data folder cannot be written"));
        EXPECT_TRUE(error_text.contains("log file not opened in " + QFile::encodeName(folder) + ": " + reason +
                                        "; settings and logs are not kept in this run"))
            << error_text.toStdString();
    }

    void set_env(const QString& name, const QString& value)
    {
        QProcessEnvironment env = program.processEnvironment();
        env.insert(name, value);
        program.setProcessEnvironment(env);
    }

    // Runs the program in a mount space of its own in which `folder` is an
    // empty read-only file system; false where this machine allows no such mount.
    bool run_with_read_only(const QString& folder)
    {
        const QString mount = "mount -t tmpfs -o ro tmpfs \"$1\" && exec \"$2\"";
        QProcess probe;
        test_children::end_with_this_process(probe, SIGKILL);
        probe.start("unshare", {"-m", "sh", "-c", mount, "sh", folder, "/bin/true"});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            return false;
        program.setArguments({"-m", "sh", "-c", mount, "sh", folder, program.program()});
        program.setProgram("unshare");
        // The single-instance mark needs a writable temporary folder.
        set_env("TMPDIR", scratch.path());
        return true;
    }

    QTemporaryDir scratch;
};

TEST_F(UnwritableDataFolder, AFileInItsPathIsToldAndTheWindowComesUp)
{
    const struct {
        const char* name;
        const char* file;        // made a regular file, below the home folder
        const char* data_home;   // XDG_DATA_HOME below the home folder, or none
        const char* log_folder;  // the folder the notice names, below the home folder
    } cases[] = {
        {"the data folder is a file", ".local/share/clavory", nullptr, ".local/share/clavory"},
        {"XDG_DATA_HOME names a file", "data", "data", "data/clavory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        error_text.clear();
        const QString file = home.filePath(c.file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile blocker(file);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        if (c.data_home) set_env("XDG_DATA_HOME", home.filePath(c.data_home));
        ASSERT_NO_FATAL_FAILURE(expect_told(home.filePath(c.log_folder), "Not a directory"));
        EXPECT_EQ(QFileInfo(file).size(), 0) << "the file stays as it was";
        ASSERT_TRUE(QFile::remove(file));
    }
}

TEST_F(UnwritableDataFolder, AReadOnlyMountIsToldAndTheWindowComesUp)
{
    // Permission bits hold nobody back who runs as root: a read-only mount does.
    const struct {
        const char* name;
        bool data_home;  // XDG_DATA_HOME inside the mount, else the home folder is the mount
    } cases[] = {{"a read-only home", false}, {"XDG_DATA_HOME inside a read-only mount", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        error_text.clear();
        QTemporaryDir mounted;
        if (!run_with_read_only(c.data_home ? mounted.path() : home.path()))
            GTEST_SKIP() << "this machine allows no read-only mount in a mount space of the test's own";
        const QString data = c.data_home ? mounted.filePath("share") : home.filePath(".local/share");
        if (c.data_home) set_env("XDG_DATA_HOME", data);
        ASSERT_NO_FATAL_FAILURE(expect_told(data + "/clavory", "Read-only file system"));
        program.setProgram(QCoreApplication::applicationDirPath() + "/clavory");
        program.setArguments({});
    }
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
