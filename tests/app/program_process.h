#pragma once
// For the tests that run the whole program as main() runs it, in a process of
// its own: the test program starts itself again, as the program, over a home
// folder of the test's.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include "app.h"
#include "main_window.h"
#include "process_setup.h"
#include "start_up.h"
#include "test_children.h"

namespace app_tests {

// The environment of one run: its own data folder and single-instance mark
// below `home`, the Qt platform `platform`, and none of the caller's data
// folder and profiling settings. Leaks at exit are not these tests' matter; a
// use after free still ends the run.
inline QProcessEnvironment program_environment(const QString& home, const QString& platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("TMPDIR", home);
    env.insert("QT_QPA_PLATFORM", platform);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "PROFILE", "profile"}) env.remove(name);
    if (!env.contains("ASAN_OPTIONS")) env.insert("ASAN_OPTIONS", "detect_leaks=0");
    return env;
}

// Starts this test program again as the program, `<binary> <flag> <arguments...>`,
// in `process`: the copy is asked to end, as the system asks the program, when
// the test's process ends, however that ends.
inline void start_program(QProcess& process, const QString& flag, const QStringList& arguments)
{
    test_children::end_with_this_process(process, SIGTERM);
    process.start(QCoreApplication::applicationFilePath(), QStringList{flag} + arguments);
}

// The program's main window, once it has one.
inline clavory::MainWindow* program_main_window()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<clavory::MainWindow*>(widget)) return window;
    return nullptr;
}

// What the program has written on its standard output once it has said
// `said`, has ended, or 120 s have gone by.
inline QByteArray output_until(QProcess& program, const QByteArray& said)
{
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains(said) && program.state() == QProcess::Running && waited.elapsed() < 120000) {
        program.waitForReadyRead(200);
        output += program.readAllStandardOutput();
    }
    return output;
}

// As the program: a line for its test, "probe: <text>", on the standard output.
inline void say(const char* text)
{
    std::printf("probe: %s\n", text);
    std::fflush(stdout);
}

// As the program: drops `folder` on the main window's media panel as a user
// does; returns once the import dialog has ended.
inline void drop_on_media_panel(clavory::MainWindow* window, const QString& folder)
{
    QWidget* panel = window->app()->avlist;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(folder)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &drop);
}

// The test program's main. Started as `<binary> <flag> <arguments...>` (that many
// of them), it hands the arguments to `take` and runs as the program, which
// ends with the test's process that started it through start_program; started
// any other way it runs its tests. As the program, it first sets up its process
// as main does.
inline int program_or_tests_main(int argc, char** argv, const char* flag, int arguments,
                                 const std::function<void(char** arguments)>& take)
{
    if (argc == 2 + arguments && std::strcmp(argv[1], flag) == 0) {
        clavory::set_up_process();
        take(argv + 2);
        test_children::end_when_orphaned();
        int program_argc = 1;
        return clavory::run_clavory(program_argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace app_tests
