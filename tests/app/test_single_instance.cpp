// The single-instance guard across real processes: this program runs itself as
// the copies. The keyed objects hang on files of the temporary folder, so each
// test's own TMPDIR keeps its copies apart from any other run on the machine.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <QSharedMemory>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "single_instance.h"
#include "test_children.h"

namespace {

constexpr const char* kChildMode = "CLAVORY_GUARD_CHILD";
// The copies of one test share names no other test program uses, so tests that
// run side by side (the real program's start among them) never meet.
constexpr const char* kChildKeys = "CLAVORY_GUARD_KEYS";

// One copy: "first" and then it holds the mark until its input closes, or
// "running" and it ends with status 0. Its input closes when the test's process
// ends, however that ends: the copy then ends as the program does, mark and all.
// A line it writes after that goes nowhere, as the program's notices do, and
// costs the copy nothing.
int run_copy(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QString suffix = qEnvironmentVariable(kChildKeys);
    const clavory::InstanceKeys keys{QStringLiteral("clavory.test.app.") + suffix,
                                     QStringLiteral("clavory.test.shared.") + suffix};
    const clavory::InstanceGuard guard = clavory::ensure_single_application([] { std::puts("warned"); }, keys);
    std::puts(guard.running ? "running" : "first");
    std::fflush(stdout);
    if (guard.running) return 0;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

class SingleInstance : public ::testing::Test {
protected:
    QProcess* start_copy()
    {
        auto* copy = new QProcess();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildMode, "1");
        env.insert(kChildKeys, keys_suffix);
        env.insert("TMPDIR", temp.path());
        copy->setProcessEnvironment(env);
        copy->start(QCoreApplication::applicationFilePath(), {});
        EXPECT_TRUE(copy->waitForStarted(30000));
        copies.emplace_back(copy);
        return copy;
    }

    // The copy's first line of output, waiting generously.
    static QString first_line(QProcess* copy)
    {
        while (!copy->canReadLine())
            if (!copy->waitForReadyRead(30000)) return QStringLiteral("<nothing>");
        return QString::fromUtf8(copy->readLine()).trimmed();
    }

    // Each copy ends as the program ends, its input closed, and takes its mark
    // with it; only one that does not end is killed. A copy killed on purpose
    // leaves its segment and the segment's lock behind (they outlive their
    // processes here), keyed on files of this test's folder: they go with it.
    void TearDown() override
    {
        for (auto& copy : copies) {
            if (copy->state() == QProcess::NotRunning) continue;
            copy->closeWriteChannel();
            if (!copy->waitForFinished(30000)) {
                ADD_FAILURE() << "a copy did not end when its input closed";
                copy->kill();
                copy->waitForFinished(30000);
            }
        }
        test_children::remove_qt_ipc_objects_in(QFile::encodeName(temp.path()).toStdString());
    }

    QTemporaryDir temp;
    const QString keys_suffix = QUuid::createUuid().toString(QUuid::Id128);
    std::vector<std::unique_ptr<QProcess>> copies;
};

TEST_F(SingleInstance, ASecondCopyWarnsAndEndsWhileTheFirstRuns)
{
    QProcess* first = start_copy();
    ASSERT_EQ(first_line(first), "first");

    QProcess* second = start_copy();
    EXPECT_EQ(first_line(second), "warned");
    EXPECT_EQ(first_line(second), "running");
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy is untouched";

    // After a normal end the next copy runs.
    first->closeWriteChannel();
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(first_line(start_copy()), "first");
}

TEST_F(SingleInstance, ACopyKilledOutrightLeavesNoMarkBehind)
{
    QProcess* first = start_copy();
    ASSERT_EQ(first_line(first), "first");
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(30000));
    ASSERT_EQ(first->exitStatus(), QProcess::CrashExit);

    QProcess* next = start_copy();
    EXPECT_EQ(first_line(next), "first") << "the stale segment of the killed copy was cleared";
    EXPECT_EQ(first_line(start_copy()), "warned") << "and the new copy's own mark holds";
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv(kChildMode)) return run_copy(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
