#pragma once

// main() for the widget tests: a Qt application around GoogleTest, with the
// default surface format and numeric locale that the application sets up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSurfaceFormat>

#include <clocale>

#include "x_server.h"

// `prepare` runs once the application exists, before the tests.
inline int run_widget_tests(int argc, char **argv, bool needs_display, void (*prepare)() = nullptr)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery only lists names; it must not need a display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    // The OpenGL tests draw on the X display even when the shell asks every Qt
    // program for another platform (the offscreen one's backing store cannot
    // flush GL widgets); with no X server they are skipped.
    if (needs_display && !x_server::use_or_skip_every_test())
        return RUN_ALL_TESTS();

    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication app(argc, argv);
    // libmpv refuses to create a player unless numbers use a decimal point;
    // QApplication has just set every category from the environment.
    std::setlocale(LC_NUMERIC, "C");
    if (prepare)
        prepare();
    return RUN_ALL_TESTS();
}

#define LUMAVIEW_WIDGET_TEST_MAIN(needs_display)                                                   \
    int main(int argc, char **argv) { return run_widget_tests(argc, argv, needs_display); }
