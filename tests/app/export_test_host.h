#pragma once
// How the export tests work the export dialogs like a user: choose the folder
// with the folder button, type the name, press Export and, inside the progress
// dialog's modal loop, wait for the run to end, note what the dialog shows and
// press OK.

#include <gtest/gtest.h>

#include <memory>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "export/export_aaf_dialog.h"
#include "export/export_progress_dialog.h"
#include "export/export_xml_dialog.h"

namespace export_tests {

using namespace clavory;

inline constexpr int kRunWaitMs = 120000;

#ifdef __SANITIZE_THREAD__
// Qt paints, converts and blurs large images on its own pool threads, whose
// synchronisation ThreadSanitizer cannot see (the system's Qt is not built
// with it). Under the sanitizer the export tests therefore paint nothing: the
// main window stays hidden (so do the dialogs over it) and buttons are
// pressed through their click.
inline constexpr bool kHeadless = true;
#else
inline constexpr bool kHeadless = false;
#endif

// The window the dialogs cover, with the application's style sheet.
inline std::unique_ptr<QWidget> make_main_window()
{
    if (!kHeadless) return app_tests::make_main_window();
    auto window = std::make_unique<QWidget>();
    window->setGeometry(40, 60, 1000, 700);
    return window;
}

// Presses the button as a user does.
inline void click(QAbstractButton* button)
{
    if (kHeadless)
        button->click();
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

// The gallery picture, except under ThreadSanitizer: Qt converts large images
// on its own pool threads, whose synchronisation the sanitizer cannot see.
inline void save_screen(QWidget* widget, const QString& name)
{
#ifndef __SANITIZE_THREAD__
    app_tests::save_screen(widget, name);
#else
    (void)widget;
    (void)name;
#endif
}

inline QPushButton* export_button_of(ExportAAFDialog* dialog) { return dialog->export_btn; }
inline QPushButton* export_button_of(ExportXmlDialog* dialog) { return dialog->export_button; }

// What the progress dialog showed when the run had ended.
struct Outcome {
    bool seen = false;
    int progress = -1;
    bool failed = false;
    QString title, file_name, path, reason;
};

// Presses Export; grabs `running_screen` (detail unfolded) while the bar
// climbs and `screen` once the run has ended, then presses OK.
template <typename Dialog>
Outcome press_export(QWidget* window, Dialog* dialog, const QString& screen = {}, const QString& running_screen = {})
{
    Outcome outcome;
    QPointer<Dialog> form(dialog);
    QTimer::singleShot(0, [&, form] {
        if (!form || !form->progress_dialog()) return;
        QPointer<ExportProgressDialog> progress = form->progress_dialog();
        if (!running_screen.isEmpty()) {
            // The picture of a running export is taken only if one is still running.
            (void)QTest::qWaitFor([&] { return !progress || progress->progress() >= 30; }, kRunWaitMs);
            if (progress && progress->progress() < 100) {
                progress->findChild<QPushButton*>("detailButton")->click();
                save_screen(window, running_screen);
                progress->findChild<QPushButton*>("detailButton")->click();
            }
        }
        // An export still running when the wait ends shows in the outcome.
        (void)QTest::qWaitFor([&] { return !progress || progress->progress() == 100 || progress->has_failed(); },
                              kRunWaitMs);
        if (!progress) return;
        outcome = {true, progress->progress(), progress->has_failed(), progress->title(), progress->file_name(),
                   progress->export_path(), progress->failure_reason()};
        if (!screen.isEmpty()) save_screen(window, screen);
        click(progress->findChild<QPushButton*>("ok"));
    });
    click(export_button_of(dialog));
    return outcome;
}

// Clicks the folder button (the test's chooser answers `folder`) and types the name.
template <typename Dialog>
void choose_folder_and_name(Dialog* dialog, QLineEdit* name_field, QPushButton* folder_button, const QString& name,
                            const QString& folder)
{
    click(folder_button);
    EXPECT_EQ(dialog->directory(), folder);
    // The button shows the path as it is ("&" doubled, not a shortcut mark).
    EXPECT_EQ(folder_button->text(), QString(folder).replace("&", "&&"));
    name_field->selectAll();
    QTest::keyClick(name_field, Qt::Key_Delete);
    QTest::keyClicks(name_field, name);
}

}  // namespace export_tests
