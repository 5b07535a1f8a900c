#pragma once
// Shared pieces of the application's widget tests: one QApplication per test
// program with a temporary settings folder, and the screenshot gallery.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <clocale>

#include "common/managers/language_manager.h"
#include "resources.h"
#include "tests/common/common_test_support.h"

namespace app_tests {

// The settings folder of the run: a temporary folder in place of the user's.
using common_tests::test_settings_folder;

// Writes what the widget shows into the gallery as <name>.png and returns the path.
inline QString save_screen(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(CLAVORY_SCREENS_DIR));
    const QString path = QStringLiteral(CLAVORY_SCREENS_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    return path;
}

}  // namespace app_tests

// main() for the application's tests: the Qt application the widgets need, set
// up as the program sets it up (numbers with a decimal point for libmpv) with
// the English catalogue installed, so the gallery shows the words a user reads.
#define CLAVORY_APP_TEST_MAIN() CLAVORY_APP_TEST_MAIN_WITH(true)
// The same without a catalogue: every text is its translation key.
#define CLAVORY_APP_TEST_MAIN_WITHOUT_CATALOGUE() CLAVORY_APP_TEST_MAIN_WITH(false)

#define CLAVORY_APP_TEST_MAIN_WITH(english)                                                        \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        ::testing::InitGoogleTest(&argc, argv);                                                    \
        if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();                                    \
        app_tests::test_settings_folder();                                                         \
        clavory::register_resources();                                                             \
        QApplication app(argc, argv);                                                              \
        std::setlocale(LC_NUMERIC, "C");                                                           \
        if (english)                                                                               \
            clavory::LanguageManager::instance().set_language(                                     \
                clavory::LanguageManager::Language::English, false);                               \
        return RUN_ALL_TESTS();                                                                    \
    }
