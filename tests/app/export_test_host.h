#pragma once
// How the export tests work the export dialogs like a user: choose the folder
// with the folder button, type the name, press Export and, inside the progress
// dialog's modal loop, wait for the run to end, note what the dialog shows and
// press OK. And what the shared style sheet gives the forms, for the gallery.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app_test_support.h"
#include "export/export_aaf_dialog.h"
#include "export/export_progress_dialog.h"
#include "export/export_xml_dialog.h"

namespace export_tests {

using namespace clavory;

inline constexpr int kRunWaitMs = 120000;

// What the shared style sheet gives the forms, for the gallery.
inline const char* kGalleryStyle = R"(
    clavory--DialogFrame#root { background: #333333; border-radius: 16px; padding: 30px 40px; }
    clavory--Label { color: rgb(204, 204, 204); font-size: 14px; }
    QLineEdit { background: rgb(64, 64, 64); color: rgb(230, 230, 230); border: none; border-radius: 8px;
                min-height: 40px; padding: 0 10px; font-size: 14px; }
    QPushButton#selectfolder { background: rgb(64, 64, 64); color: rgb(204, 204, 204); border: none;
                               border-radius: 8px; min-height: 40px; text-align: left; padding: 0 12px; }
    QPushButton[style="primary"] { background: rgb(47, 123, 245); color: white; border: none; border-radius: 8px;
                                   min-height: 36px; min-width: 120px; }
    QPushButton[style="secondary"] { background: rgb(64, 64, 64); color: rgb(204, 204, 204); border: none;
                                     border-radius: 8px; min-height: 36px; min-width: 120px; }
    QPushButton[style="help"] { background: rgb(64, 64, 64); border: none; border-radius: 10px;
                                min-width: 20px; max-width: 20px; min-height: 20px; max-height: 20px; }
    QCheckBox { color: rgb(204, 204, 204); font-size: 14px; }
    clavory--HorizontalLine { color: rgb(64, 64, 64); }
)";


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
            QTest::qWaitFor([&] { return !progress || progress->progress() >= 30; }, kRunWaitMs);
            if (progress && progress->progress() < 100) {
                progress->findChild<QPushButton*>("detailButton")->click();
                app_tests::save_screen(window, running_screen);
                progress->findChild<QPushButton*>("detailButton")->click();
            }
        }
        QTest::qWaitFor([&] { return !progress || progress->progress() == 100 || progress->has_failed(); },
                        kRunWaitMs);
        if (!progress) return;
        outcome = {true, progress->progress(), progress->has_failed(), progress->title(), progress->file_name(),
                   progress->export_path(), progress->failure_reason()};
        if (!screen.isEmpty()) app_tests::save_screen(window, screen);
        QTest::mouseClick(progress->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    QTest::mouseClick(export_button_of(dialog), Qt::LeftButton);
    return outcome;
}

// Clicks the folder button (the test's chooser answers `folder`) and types the name.
template <typename Dialog>
void choose_folder_and_name(Dialog* dialog, QLineEdit* name_field, QPushButton* folder_button, const QString& name,
                            const QString& folder)
{
    QTest::mouseClick(folder_button, Qt::LeftButton);
    EXPECT_EQ(dialog->directory(), folder);
    // The button shows the path as it is ("&" doubled, not a shortcut mark).
    EXPECT_EQ(folder_button->text(), QString(folder).replace("&", "&&"));
    name_field->selectAll();
    QTest::keyClick(name_field, Qt::Key_Delete);
    QTest::keyClicks(name_field, name);
}

}  // namespace export_tests
