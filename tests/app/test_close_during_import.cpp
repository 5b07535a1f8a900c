// Closing the main window while a large import runs: the whole program as main()
// runs it, in a process of its own, so that what happens after the event loop
// (the library's end, the exit handlers) is part of the run. The process must end
// with status 0, soon, every time; a sanitizer build reports any use of what the
// exit has already destroyed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app.h"
#include "avlist/av_list_manager.h"
#include "common/vantor_wrapper.h"
#include "main_window.h"
#include "media_fixtures.h"
#include "program_process.h"

namespace {

using namespace clavory;

// ------------------------------------------------------------ the program side

// Set when this binary runs as the program: the folder to drop on the media
// panel and how many files come in before the window is closed.
struct Probe {
    bool active = false;
    QString folder;
    int close_after = 0;
};

Probe& probe()
{
    static Probe p;
    return p;
}

// Runs as the program's Qt application is created; acts once its loop runs.
void start_probe()
{
    if (!probe().active) return;
    QTimer::singleShot(0, [] {
        MainWindow* window = app_tests::program_main_window();
        auto* panel = window ? qobject_cast<AVListManager*>(window->app()->avlist) : nullptr;
        if (!panel) {
            std::fputs("probe: no main window\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(3);
            return;
        }
        QObject::connect(&VantorWrapper::instance(), &VantorWrapper::imported_number, window, [window](int count) {
            if (count != probe().close_after) return;
            std::printf("probe: closing with %d files in\n", count);
            std::fflush(stdout);
            // As the window manager's close button: a close request to the window.
            QTimer::singleShot(0, window, [window] { window->close(); });
        });
        app_tests::drop_on_media_panel(window, probe().folder);
    });
}
Q_COREAPP_STARTUP_FUNCTION(start_probe)

// ------------------------------------------------------------ the test side

constexpr int kClips = 240;
constexpr int kCloseAfter = 4;

// One small movie with a picture and sound, copied under many names.
bool make_day(const QString& folder)
{
    namespace fs = std::filesystem;
    const std::string base = (folder + "/base.mov").toStdString();
    if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "mpeg4", "-c:a", "pcm_s16le",
                              "-timecode", "10:00:00:00", base}))
        return false;
    const fs::path day = (folder + "/day").toStdString();
    fs::create_directories(day);
    std::error_code error;
    for (int i = 0; i < kClips; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "A001_C%03d.mov", i);
        fs::copy_file(base, day / name, error);
        if (error) return false;
    }
    fs::remove(base);
    return true;
}

TEST(CloseDuringImport, TheProcessEndsWithStatusZeroSoonEveryTime)
{
    if (!fixtures::haveProgram("ffmpeg")) GTEST_SKIP() << "needs ffmpeg";
    QTemporaryDir media;
    ASSERT_TRUE(make_day(media.path()));

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(app_tests::program_environment(home.path(), "offscreen"));
        program.setWorkingDirectory(home.path());
        program.setProcessChannelMode(QProcess::SeparateChannels);
        app_tests::start_program(program, "--program-closed-during-import",
                                 {media.path() + "/day", QString::number(kCloseAfter)});
        ASSERT_TRUE(program.waitForStarted(30000));

        const QByteArray output = app_tests::output_until(program, "probe: closing");
        ASSERT_TRUE(output.contains("probe: closing with " + QByteArray::number(kCloseAfter)))
            << output.toStdString() << program.readAllStandardError().toStdString();

        QElapsedTimer closing;
        closing.start();
        const bool ended = program.waitForFinished(15000);
        const QByteArray errors = program.readAllStandardError();
        ASSERT_TRUE(ended) << "still running 15 s after the close";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains("AddressSanitizer")) << errors.toStdString();
        std::printf("run %d ended %lld ms after the close\n", run, static_cast<long long>(closing.elapsed()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program: `<binary> --program-closed-during-import <folder> <count>`.
    return app_tests::program_or_tests_main(argc, argv, "--program-closed-during-import", 2, [](char** arguments) {
        probe().active = true;
        probe().folder = QString::fromLocal8Bit(arguments[0]);
        probe().close_after = std::atoi(arguments[1]);
    });
}
