// Once the main window's close is accepted the run ends, whatever shows after
// it: the whole program as main() runs it, in a process of its own. A window
// shown in the same loop turn as the close (a notice, a dialog with its own
// loop, a message box), or a dialog opened in the loop's first turn after a
// request to end that came before the loop ran, must not keep a process with
// no window alive: the process ends with status 0, soon.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

#include "common/file_dialog.h"
#include "common/i18n_extensions.h"
#include "components/notices/toast_manager.h"
#include "main_window.h"
#include "media_fixtures.h"
#include "program_process.h"

namespace {

using namespace clavory;

// ------------------------------------------------------------ the program side

// Set when this binary runs as the program: what happens in the loop's first
// turn, and the folder the import is dropped from.
struct Probe {
    bool active = false;
    QString scene;
    QString folder;
};

Probe& probe()
{
    static Probe p;
    return p;
}

// Runs as the program's Qt application is created, before the event loop.
void start_probe()
{
    if (!probe().active) return;
    const QString scene = probe().scene;
    if (scene == "request before the loop") {
        // The process holds the request: it waits, pending, for the loop to read it.
        ::raise(SIGTERM);
        app_tests::say("request pending");
    }
    QTimer::singleShot(0, [scene] {
        MainWindow* window = app_tests::program_main_window();
        if (!window) {
            app_tests::say("no main window");
            QCoreApplication::exit(3);
            return;
        }
        if (scene == "request before the loop") {
            app_tests::drop_on_media_panel(window, probe().folder);
            app_tests::say("import dialog ended");
            return;
        }
        window->close();  // as its close button
        app_tests::say("closed");
        if (scene == "the import's failure notice") {
            ToastManager::instance().show(QStringLiteral("6 ") + I18nMixin::translate("home_import_failed_files"), 3000,
                                          window);
        } else if (scene == "a dialog with its own loop") {
            make_file_dialog(window, QStringLiteral("Open file"))->exec();
        } else if (scene == "a message box") {
            QMessageBox::warning(window, QStringLiteral("Clavory"), QStringLiteral("a message over the window"));
        }
        app_tests::say("shown");
    });
}
Q_COREAPP_STARTUP_FUNCTION(start_probe)

// ------------------------------------------------------------ the test side

// Runs the program with `scene`; once it has said `said`, it must end with
// status 0 within `seconds`.
void expect_run_ends(const QString& scene, const QString& folder, const QByteArray& said, int seconds)
{
    QTemporaryDir home;
    QProcess program;
    program.setProcessEnvironment(app_tests::program_environment(home.path(), "offscreen"));
    program.setWorkingDirectory(home.path());
    app_tests::start_program(program, "--program-closed-then-shown", {scene, folder});
    ASSERT_TRUE(program.waitForStarted(30000));

    QByteArray output = app_tests::output_until(program, said);
    ASSERT_TRUE(output.contains(said)) << output.toStdString() << program.readAllStandardError().toStdString();

    const bool ended = program.waitForFinished(seconds * 1000);
    const QByteArray errors = program.readAllStandardError();
    output += program.readAllStandardOutput();
    if (!ended) program.kill(), program.waitForFinished(10000);
    ASSERT_TRUE(ended) << "still running " << seconds << " s later: " << output.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString() << errors.toStdString();
    EXPECT_FALSE(errors.contains("Sanitizer")) << errors.toStdString();
}

TEST(CloseEndsTheRun, WhateverShowsInTheSameLoopTurnAfterTheClose)
{
    for (const char* scene : {"the import's failure notice", "a dialog with its own loop", "a message box"}) {
        SCOPED_TRACE(scene);
        expect_run_ends(QString::fromLatin1(scene), QString(), "probe: closed", 10);
    }
}

TEST(CloseEndsTheRun, ARequestPendingBeforeTheLoopWithTheImportDialogOpenedInItsFirstTurn)
{
    if (!fixtures::haveProgram("ffmpeg")) GTEST_SKIP() << "needs ffmpeg";
    QTemporaryDir media;
    const QString day = media.filePath("day");
    ASSERT_TRUE(QDir().mkpath(day));
    const QString first = day + "/A001_C000.mov";
    ASSERT_TRUE(fixtures::makeCameraClip(first.toStdString(), "10:00:00:00"));
    for (int i = 1; i < 24; ++i)
        ASSERT_TRUE(QFile::copy(first, day + QStringLiteral("/A001_C%1.mov").arg(i, 3, 10, QLatin1Char('0'))));
    // Said before the window is made: the bound takes in the whole start-up too.
    expect_run_ends(QStringLiteral("request before the loop"), day, "probe: request pending", 30);
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program: `<binary> --program-closed-then-shown <scene> <folder>`.
    return app_tests::program_or_tests_main(argc, argv, "--program-closed-then-shown", 2, [](char** arguments) {
        probe().active = true;
        probe().scene = QString::fromLocal8Bit(arguments[0]);
        probe().folder = QString::fromLocal8Bit(arguments[1]);
    });
}
