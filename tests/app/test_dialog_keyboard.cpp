// Every masked dialog, run over the program's own main window as the program
// runs it, takes the keyboard: once shown the focus stands in its panel, Tab
// and Backtab go round the panel and never reach the window behind the mask,
// Escape does what the dialog's Cancel does, and when the dialog ends the
// focus is back on the window's control that had it. Where the focus stands
// shows: one amber mark round the whole control, whatever kind it is.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app.h"
#include "app_test_support.h"
#include "avlist/import_loading_dialog.h"
#include "avlist/offset_dialog.h"
#include "common/managers/dialog_manager.h"
#include "common/managers/group_manager.h"
#include "common/managers/language_manager.h"
#include "common/vantor_wrapper.h"
#include "components/dialogs/about.h"
#include "components/dialogs/conflict_dialog.h"
#include "components/dialogs/image_viewer_dialog.h"
#include "components/dialogs/loading_dialog.h"
#include "components/dialogs/message_box.h"
#include "dialog_test_host.h"
#include "export/export_aaf_dialog.h"
#include "export/export_progress_dialog.h"
#include "export/export_xml_dialog.h"
#include "main_window.h"
#include "read_audio_tc/read_audio_tc_dialog.h"
#include "settings/menu_radio_button.h"
#include "settings/settings_dialog.h"
#include "update/new_version_notify_dialog.h"
#include "update/updating_dialog.h"

using namespace clavory;

namespace {

// A clip with one stereo track, for the dialogs that work on chosen clips.
MediaFileInfoPtr clip()
{
    auto info = std::make_shared<MediaFileInfo>();
    info->sourceURL = "/shoot/A001.mov";
    info->file = "A001.mov";
    info->frameRate = 25;
    AudioTrack track;
    track.channelCount = 2;
    info->audioTracks.push_back(track);
    return info;
}

// The controls a user can reach by Tab: shown, enabled, taking Tab focus.
int tab_controls_in(const QWidget* panel)
{
    int count = 0;
    for (const QWidget* widget : panel->findChildren<QWidget*>())
        count += widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
                 !widget->focusProxy();
    return count;
}

struct Case {
    const char* name;
    std::function<MaskDialog*(QWidget* window)> open;  // built over the window, not shown yet
    bool escape_ends;                                   // false: a dialog the user cannot end (yet)
    // The control that must have the focus first; null: any control of the panel.
    std::function<QWidget*(MaskDialog*)> first = {};
};

class DialogKeyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        window = new MainWindow;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 2000);
    }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
        app_tests::flush_deletions();
    }

    // A control of the window behind the dialogs, holding the focus as a user
    // leaves it after a click.
    static QWidget* window_control()
    {
        for (QWidget* widget : window->app()->findChildren<QWidget*>())
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) return widget;
        return nullptr;
    }

    static QWidget* focus() { return window->focusWidget(); }

    static inline MainWindow* window = nullptr;
};

const Case cases[] = {
    {"export AAF", [](QWidget* w) -> MaskDialog* { return new ExportAAFDialog(w); }, true,
     [](MaskDialog* d) -> QWidget* { return static_cast<ExportAAFDialog*>(d)->target().file_name_input; }},
    {"export XML", [](QWidget* w) -> MaskDialog* { return new ExportXmlDialog(w); }, true,
     [](MaskDialog* d) -> QWidget* { return static_cast<ExportXmlDialog*>(d)->target().file_name_input; }},
    {"settings", [](QWidget* w) -> MaskDialog* { return new SettingsDialog(w); }, true,
     [](MaskDialog* d) -> QWidget* { return static_cast<SettingsDialog*>(d)->sync_button; }},
    {"settings, personal page",
     [](QWidget* w) -> MaskDialog* { return new SettingsDialog(w, SettingsDialog::PageType::SystemSettings); }, true,
     [](MaskDialog* d) -> QWidget* { return static_cast<SettingsDialog*>(d)->system_button; }},
    {"offset",
     [](QWidget* w) -> MaskDialog* {
         return new OffsetDialog(OffsetSelection{{QStringLiteral("/shoot/A001.mov")}, clip(), std::nullopt, 1}, w);
     },
     true},
    {"read audio timecode", [](QWidget* w) -> MaskDialog* { return new ReadAudioTCDialog({clip()}, w); }, true},
    {"about", [](QWidget* w) -> MaskDialog* { return new About(w, QStringLiteral("V 1.9")); }, true},
    {"conflict",
     [](QWidget* w) -> MaskDialog* {
         MapIffyGroups iffy{{1, {"/shoot/A001.wav"}}};
         return new ConflictDialog({{GroupManager::instance().group(1), {QStringLiteral("/shoot/A001.wav")}}}, iffy, w);
     },
     true},
    {"message box", [](QWidget* w) -> MaskDialog* { return new MessageBox(w, QStringLiteral("Thank you")); }, true,
     [](MaskDialog* d) -> QWidget* { return d->findChild<QPushButton*>(); }},
    {"image viewer", [](QWidget* w) -> MaskDialog* { return new ImageViewerDialog(w, QPixmap(200, 120)); }, true},
    {"export progress",
     [](QWidget* w) -> MaskDialog* {
         return new ExportProgressDialog(QStringLiteral("take.aaf"), QString(), QStringLiteral("/tmp/take.aaf"), w);
     },
     true},
    {"new version", [](QWidget* w) -> MaskDialog* { return new NewVersionNotifyDialog({"9.9.9", ""}, w); }, true},
    {"update", [](QWidget* w) -> MaskDialog* { return new UpdatingDialog({"9.9.9", ""}, w); }, true},
    // Dialogs that the work behind them ends: Escape leaves them open.
    {"import progress", [](QWidget* w) -> MaskDialog* { return new ImportLoadingDialog(3, w); }, false},
    {"busy notice", [](QWidget* w) -> MaskDialog* { return new LoadingDialog(w, QStringLiteral("Uploading")); }, false},
};

TEST_F(DialogKeyboard, TheDialogHoldsTheFocusUntilItEndsAndGivesItBack)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* before = window_control();
        ASSERT_NE(before, nullptr);
        before->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(focus(), before);

        QPointer<MaskDialog> dialog = c.open(window);
        bool inspected = false;
        QTimer::singleShot(0, dialog, [&] {
            QApplication::processEvents();
            inspected = true;
            QWidget* panel = dialog->content;
            ASSERT_TRUE(focus() && panel->isAncestorOf(focus()))
                << "focus on " << (focus() ? focus()->metaObject()->className() : "nothing");
            if (c.first) EXPECT_EQ(focus(), c.first(dialog));

            // Tab and Backtab, once round the panel and more: never outside it.
            const int controls = tab_controls_in(panel);
            QSet<QWidget*> visited{focus()};
            for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
                for (int i = 0; i < controls + 2; ++i) {
                    QTest::keyClick(focus(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                    ASSERT_TRUE(focus() && panel->isAncestorOf(focus()))
                        << "Tab " << i << " reached " << (focus() ? focus()->metaObject()->className() : "nothing");
                    visited.insert(focus());
                }
            }
            if (controls >= 2) EXPECT_GE(visited.size(), 2) << "Tab moves between the panel's controls";

            QTest::keyClick(focus(), Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_EQ(!dialog || dialog->closed(), c.escape_ends);
            if (dialog && !dialog->closed()) {
                EXPECT_TRUE(dialog->isVisible());
                dialog->close();  // as the work behind it does
            }
        });
        QTimer::singleShot(5000, dialog, [&] { dialog->close(); });  // never left hanging
        dialog->exec();
        EXPECT_TRUE(inspected);
        EXPECT_FALSE(dialog);
        EXPECT_FALSE(DialogManager::instance().has_dialog_show());
        EXPECT_EQ(focus(), before) << "focus on " << (focus() ? focus()->metaObject()->className() : "nothing");
    }
}

TEST_F(DialogKeyboard, EscapeDoesWhatCancelDoes)
{
    // The conflict dialog's Cancel drops the failed sync: so does Escape.
    MapIffyGroups iffy{{1, {"/shoot/A001.wav"}}};
    QPointer<ConflictDialog> conflict =
        new ConflictDialog({{GroupManager::instance().group(1), {QStringLiteral("/shoot/A001.wav")}}}, iffy, window);
    QSignalSpy reset(&VantorWrapper::instance(), &VantorWrapper::sync_info_reseted);
    conflict->show();
    QApplication::processEvents();
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_TRUE(conflict->closed());
    EXPECT_EQ(reset.count(), 1);

    // The import progress's Cancel asks the import to stop; the import flow
    // closes the dialog once it has. Pressed again, it asks no more.
    QPointer<ImportLoadingDialog> import = new ImportLoadingDialog(3, window);
    QSignalSpy cancelled(import.data(), &ImportLoadingDialog::cancelled);
    import->show();
    QApplication::processEvents();
    QTest::keyClick(focus(), Qt::Key_Escape);
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_FALSE(import->closed());
    import->close();

    // The progress of an export has OK as its one way out, and OK ends the
    // form under it too: Escape presses it, and the focus goes past the form
    // that ended first back to the window.
    QWidget* before = window_control();
    before->setFocus(Qt::MouseFocusReason);
    QPointer<ExportAAFDialog> form = new ExportAAFDialog(window);
    form->show();
    QApplication::processEvents();
    QPointer<ExportProgressDialog> progress =
        new ExportProgressDialog(QStringLiteral("take.aaf"), QString(), QStringLiteral("/tmp/take.aaf"), window);
    QObject::connect(progress, &ExportProgressDialog::completed, form, &ExportAAFDialog::on_loading_ok);
    progress->show();
    QApplication::processEvents();
    EXPECT_TRUE(progress->content->isAncestorOf(focus()));
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_TRUE(progress->closed());
    EXPECT_TRUE(form->closed());
    EXPECT_EQ(focus(), before);
    app_tests::flush_deletions();
    EXPECT_FALSE(form || progress || conflict || import);
}

TEST_F(DialogKeyboard, SpaceOnAFocusedButtonPressesItInsteadOfPlaying)
{
    // Tab to Cancel and press Space: the form ends, and playback is not asked for.
    QSignalSpy play(window->app(), &App::play_pause_requested);
    QPointer<ExportAAFDialog> form = new ExportAAFDialog(window);
    form->show();
    QApplication::processEvents();
    form->cancel_btn->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focus(), form->cancel_btn);
    QTest::keyClick(focus(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(!form || form->closed());
    EXPECT_EQ(play.count(), 0);

    // Elsewhere Space still plays, whatever stands in the window.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(play.count(), 1);
    app_tests::flush_deletions();
}

// The control a user sees holding the focus: a spin box for its own field.
QWidget* control_of(QWidget* widget)
{
    if (widget && qobject_cast<QAbstractSpinBox*>(widget->parentWidget())) return widget->parentWidget();
    return widget;
}

bool near_accent(QRgb pixel)
{
    return std::abs(qRed(pixel) - 0xFF) <= 40 && std::abs(qGreen(pixel) - 0xBF) <= 40 && qBlue(pixel) <= 60;
}

// What changed in `area` between two pictures of the window: the box round the
// changed pixels, and how many of them turned to the accent colour.
struct Change {
    QRect box;
    int accent = 0;
};
Change change_in(const QImage& before, const QImage& after, const QRect& area)
{
    Change change;
    const QRect inside = area.intersected(before.rect()).intersected(after.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb was = before.pixel(x, y);
            const QRgb is = after.pixel(x, y);
            const int apart = std::max({std::abs(qRed(was) - qRed(is)), std::abs(qGreen(was) - qGreen(is)),
                                        std::abs(qBlue(was) - qBlue(is))});
            if (apart <= 24) continue;
            change.box |= QRect(x, y, 1, 1);
            change.accent += near_accent(is) && !near_accent(was);
        }
    return change;
}

struct Form {
    const char* name;
    std::function<MaskDialog*(QWidget* window)> open;
};
const Form marked_forms[] = {
    {"export_aaf", [](QWidget* w) -> MaskDialog* { return new ExportAAFDialog(w); }},
    {"export_xml", [](QWidget* w) -> MaskDialog* { return new ExportXmlDialog(w); }},
    {"conflict",
     [](QWidget* w) -> MaskDialog* {
         MapIffyGroups iffy{{1, {"/shoot/A001.wav"}}};
         return new ConflictDialog({{GroupManager::instance().group(1), {QStringLiteral("/shoot/A001.wav")}}}, iffy, w);
     }},
};

// Every control Tab reaches in the export forms and the conflict dialog shows
// where the focus stands: against the same panel with the focus on none of
// them, a mark of the accent colour stands all round the control (a drop-down
// whole, not its text alone), in both languages. A picture of each.
TEST_F(DialogKeyboard, TheFocusedControlShowsAMarkRoundItWhole)
{
    for (const auto& [language, suffix] : {std::pair{LanguageManager::Language::English, "en"},
                                           std::pair{LanguageManager::Language::Chinese, "zh"}}) {
        LanguageManager::instance().set_language(language, false);
        for (const Form& form : marked_forms) {
            SCOPED_TRACE(std::string(form.name) + " " + suffix);
            QPointer<MaskDialog> dialog = form.open(window);
            dialog->show();
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            dialog->content->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            const QImage unfocused = window->grab().toImage();

            QList<QWidget*> walked;
            for (int i = 0; i < 40; ++i) {
                QTest::keyClick(focus(), Qt::Key_Tab);
                QApplication::processEvents();
                QWidget* control = control_of(focus());
                ASSERT_TRUE(control && dialog->content->isAncestorOf(control));
                if (walked.contains(control)) break;
                walked.append(control);
                const QRect at(control->mapTo(window, QPoint(0, 0)), control->size());
                const QImage focused = window->grab().toImage();
                const Change change = change_in(unfocused, focused, at.adjusted(-8, -8, 8, 8));
                const std::string what = std::string(control->metaObject()->className()) + " " +
                                         control->objectName().toStdString() + " at " + std::to_string(at.x()) +
                                         "," + std::to_string(at.y());
                EXPECT_TRUE(change.box.contains(at)) << what << ": changed only in " << change.box.x() << ","
                                                     << change.box.y() << " " << change.box.width() << "x"
                                                     << change.box.height() << " of " << at.width() << "x"
                                                     << at.height();
                EXPECT_GE(change.accent, at.width() + at.height()) << what << ": too little of the accent colour";
                app_tests::save_screen(window, QStringLiteral("window_focus_mark_%1_%2_%3")
                                                   .arg(QLatin1String(form.name))
                                                   .arg(walked.size(), 2, 10, QLatin1Char('0'))
                                                   .arg(QLatin1String(suffix)));
            }
            EXPECT_GE(walked.size(), 2);
            for (QPushButton* button : dialog->content->findChildren<QPushButton*>()) {
                if (button->isVisible() && button->isEnabled()) {
                    EXPECT_TRUE(walked.contains(button)) << button->text().toStdString() << " never reached by Tab";
                }
            }
            dialog->close();
            app_tests::flush_deletions();
        }
    }
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
}

// Where the focus stands when a dialog shows, in both languages.
TEST_F(DialogKeyboard, Gallery)
{
    const char* shown[] = {"export AAF", "settings", "about", "message box", "conflict", "read audio timecode"};
    for (const auto& [language, suffix] : {std::pair{LanguageManager::Language::English, "en"},
                                           std::pair{LanguageManager::Language::Chinese, "zh"}}) {
        LanguageManager::instance().set_language(language, false);
        for (const Case& c : cases) {
            if (std::find_if(std::begin(shown), std::end(shown), [&](const char* n) { return QString(n) == c.name; }) ==
                std::end(shown))
                continue;
            QPointer<MaskDialog> dialog = c.open(window);
            dialog->show();
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            app_tests::save_screen(window, QStringLiteral("window_focus_%1_%2")
                                               .arg(QString::fromLatin1(c.name).replace(' ', '_'), suffix));
            dialog->close();
            app_tests::flush_deletions();
        }
    }
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
}

TEST_F(DialogKeyboard, ADialogOverADialogGivesTheFocusBackToTheFirst)
{
    QWidget* before = window_control();
    before->setFocus(Qt::MouseFocusReason);
    QPointer<SettingsDialog> settings = new SettingsDialog(window);
    settings->show();
    QApplication::processEvents();
    QTest::keyClick(focus(), Qt::Key_Tab);
    QWidget* in_settings = focus();
    ASSERT_TRUE(settings->content->isAncestorOf(in_settings));

    QPointer<MessageBox> notice = new MessageBox(window, QStringLiteral("Thank you"));
    notice->show();
    QApplication::processEvents();
    EXPECT_TRUE(notice->content->isAncestorOf(focus()));
    QTest::keyClick(focus(), Qt::Key_Tab);
    EXPECT_TRUE(notice->content->isAncestorOf(focus())) << "the second panel keeps Tab to itself";
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_TRUE(notice->closed());
    EXPECT_EQ(focus(), in_settings);

    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_TRUE(settings->closed());
    EXPECT_EQ(focus(), before);
    app_tests::flush_deletions();
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
