// The process locale for the media libraries, and the macOS integrations in
// the forms they take elsewhere.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <QFileDialog>
#include <QTimer>

#include "common_test_support.h"
#include "common/file_dialog.h"
#include "common/media_locale.h"
#include "common/utils/macos_menu.h"

using namespace clavory;

// Checks that the locale setup gives number formatting a decimal point, that the macOS menu calls
// are harmless elsewhere, and that the dialog centering guard changes neither results nor
// exceptions. The locale tests first switch the process to another locale, then call
// configure_media_locale() and look at the outcome. setlocale() acts on the whole process, so what
// one test sets stays in force after it.
TEST(MediaLocale, NumericAndCollationBecomeCOnly)
{
    // Starts from a locale other than C. If it could not be set, the assertion stops the test,
    // because the later checks for "C" would then prove nothing.
    std::setlocale(LC_ALL, "C.UTF-8");
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.UTF-8");
    configure_media_locale();
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");  // other categories untouched
    // A second call must leave the result as it is.
    configure_media_locale();
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 1.5);
    EXPECT_STREQ(text, "1.50");
}

TEST(MediaLocale, CommaLocaleTurnsToPoint)
{
    char text[32];
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        // Not installed system-wide: compile it into the test's own folder.
        const std::string dir = std::filesystem::absolute("locales").string();
        std::filesystem::create_directories(dir);
        // localedef ends with this process (the shell hands it its place).
        const std::string command =
            "exec setpriv --pdeathsig KILL -- localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
        // LOCPATH is where glibc looks for compiled locales. It is set only if localedef
        // succeeded; otherwise the retry below normally fails too and the test is skipped.
        if (std::system(command.c_str()) == 0) ::setenv("LOCPATH", dir.c_str(), 1);
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale available";
    }
    std::snprintf(text, sizeof text, "%.2f", 1.5);
    ASSERT_STREQ(text, "1,50");  // the locale really uses a decimal comma
    configure_media_locale();
    std::snprintf(text, sizeof text, "%.2f", 1.5);
    EXPECT_STREQ(text, "1.50");
}

TEST(MacOSMenuItem, DoesNothingOffMacOS)
{
    auto token = install_macos_select_all_menu_item("Edit");
    EXPECT_EQ(token, std::nullopt);
    // Removing an empty token must be accepted, so callers can pair install and remove without
    // asking for the platform.
    remove_macos_menu_item(token);
    EXPECT_EQ(token, std::nullopt);
}

TEST(CenteredFileDialog, PassesResultsAndErrorsThrough)
{
    common_tests::test_app();
    QWidget window;
    int result = -1;
    {
        // The guard is declared before the dialog, so it is still alive while exec() runs and is
        // destroyed after the dialog.
        const auto centering = centered_file_dialog(&window);
        QFileDialog dialog(&window, "Open file");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The timer fires once exec() runs its event loop. Without it the modal call would wait
        // for a user forever.
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        result = dialog.exec();
    }
    EXPECT_EQ(result, QDialog::Rejected);

    // The guard is destroyed while the stack unwinds, and the exception must still reach the
    // caller.
    EXPECT_THROW(
        {
            const auto centering = centered_file_dialog(&window);
            throw std::runtime_error("inside the dialog block");
        },
        std::runtime_error);
}
