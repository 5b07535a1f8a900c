// The program as a user starts it: the real binary on the X display of the
// suite, its window, its end on request; and the profiling switch.

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/stat.h>
#include <stdexcept>

#include "app_test_support.h"
#include "close_on_terminate.h"
#include "pprof.h"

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

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the X display of the test runner";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("TMPDIR", home.path());  // keeps its single-instance mark apart from other runs
        env.insert("QT_QPA_PLATFORM", "xcb");
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "PROFILE", "profile"}) env.remove(name);
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home.path());
        program.setProgram(QCoreApplication::applicationDirPath() + "/clavory");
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

    // Starts the program, waits for its window, then ends it as the system asks a
    // program to end; it must end normally with status 0.
    void show_then_end()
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

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

    QTemporaryDir home;
    QProcess program;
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

TEST_F(RealProgram, AnErrorDuringStartUpEndsWithStatusOne)
{
    // The data folder is a file: the log file cannot be opened as the window is built.
    QDir().mkpath(home.path() + "/.local/share");
    QFile blocker(home.path() + "/.local/share/clavory");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    program.start();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
    EXPECT_EQ(program.exitCode(), 1);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
