// The settings dialog through its manager (one at a time, every way of closing
// empties it), its pages and menus across a language change, the language pane
// writing app_settings.json, a save of either file that fails told over the
// window, and the page's own update check with the about pane and its dot.
// Leaves both pages and the failed-save notice in both languages in the gallery.

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <condition_variable>
#include <mutex>

#include "app_test_support.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "components/button.h"
#include "components/dialogs/message_box.h"
#include "dialog_test_host.h"
#include "settings/about_setting.h"
#include "settings/import_settings.h"
#include "settings/language_setting.h"
#include "settings/menu_radio_button.h"
#include "settings/personal_system_page.h"
#include "settings/setting_dialog_manager.h"
#include "settings/settings_dialog.h"
#include "settings/sync_settings_page.h"
#include "update/check_for_updates_thread.h"
#include "update/update_checker.h"

namespace {

using namespace clavory;

// Answers every check with `version` (none: nothing newer) once released.
class StubChecker : public UpdateChecker {
public:
    // Blocks the calling thread while the stub is held, which lets a test close or delete a page
    // in the middle of a check.
    Answer check_for_updates() override
    {
        std::unique_lock lock(mutex);
        // Counted before the wait, so started() already includes a check that is still held.
        ++checks;
        // The wait gives up the mutex, so hold(), release() and started() can be called meanwhile.
        // The condition is tested first: an open stub answers without waiting.
        changed.wait(lock, [&] { return open; });
        if (version.isEmpty()) return {false, std::nullopt};
        return {true, UpdateInformation(version, "https://127.0.0.1/p.zip", "00")};
    }
    void show_new_version(const UpdateInformation&, QWidget*) override {}
    // Checks that arrive from now on wait, until release().
    void hold()
    {
        std::lock_guard lock(mutex);
        open = false;
    }
    // Wakes every waiting check and stays open, so later checks pass straight through until the
    // next hold().
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // The number of checks begun so far, finished or not.
    int started()
    {
        std::lock_guard lock(mutex);
        return checks;
    }
    // Set before a page starts its check, since the worker thread reads it.
    QString version;

private:
    std::mutex mutex;
    std::condition_variable changed;
    // Open from the start: a test that never calls hold() gets its answers at once.
    bool open = true;
    int checks = 0;
};

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts in English, because the expected texts are compared word for word.
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        window = app_tests::make_main_window(QRect(40, 60, 1100, 800));
        checker = std::make_shared<StubChecker>();
        // Put in place before any page exists, so that no check reaches the real checker. The
        // previous one comes back as the result and is kept for TearDown().
        before = set_update_checker(checker);
    }
    void TearDown() override
    {
        // Comes first: a worker still waiting inside the stub could otherwise never end.
        checker->release();
        set_update_checker(before);
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        // Runs the deletions still pending, so that no dialog of this test lives on into the next.
        app_tests::flush_deletions();
    }

    std::unique_ptr<QWidget> window;
    std::shared_ptr<StubChecker> checker;
    std::shared_ptr<UpdateChecker> before;
};

TEST_F(SettingsDialogTest, OneDialogAtATimeAndEveryWayOfClosingEmptiesIt)
{
    auto& manager = SettingDialogManager::instance();
    const struct {
        const char* way;
        // A plain function pointer is enough, as none of the lambdas below captures anything.
        void (*end)(SettingsDialog*);
    } ways[] = {
        {"close button", [](SettingsDialog* d) { d->close_button->click(); }},
        {"Escape", [](SettingsDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close()", [](SettingsDialog* d) { d->close(); }},
        {"reject()", [](SettingsDialog* d) { d->reject(); }},
        {"the sync page's Done", [](SettingsDialog* d) { d->sync_settings->done_button->click(); }},
    };
    for (const auto& way : ways) {
        // Becomes null when the dialog is deleted, which is how the end of the loop tells a closed
        // dialog from a destroyed one.
        QPointer<SettingsDialog> seen;
        bool checked = false;
        // Has to be set before show_dialog(), which returns only when the dialog has closed; the
        // timer fires inside that call, with the dialog open.
        QTimer::singleShot(0, [&] {
            seen = manager.dialog();
            // A failed ASSERT leaves only this lambda, not the test. checked then stays false and
            // is reported after the call.
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->content_stack->currentIndex(), 0);
            // A second request only turns the open dialog.
            manager.show_feedback(window.get());
            EXPECT_EQ(manager.dialog(), seen.data());
            EXPECT_TRUE(seen->system_button->isChecked());
            EXPECT_EQ(seen->content_stack->currentIndex(), 1);
            EXPECT_EQ(seen->system_settings->left_tab_container->currentRow(), 1);
            EXPECT_EQ(seen->system_settings->stack->currentIndex(), 1);
            // Turns the same dialog back from the system page to the sync page, index 0, before it
            // is closed.
            manager.show_dialog(window.get());
            EXPECT_EQ(seen->content_stack->currentIndex(), 0);
            checked = true;
            way.end(seen);
        });
        manager.show_dialog(window.get());
        EXPECT_TRUE(checked) << way.way;
        // The manager must have let go of the dialog by the time the call returns; the object
        // itself is asked about only after the pending deletions have run.
        EXPECT_EQ(manager.dialog(), nullptr) << way.way;
        app_tests::flush_deletions();
        EXPECT_TRUE(seen.isNull()) << way.way;
    }

    // A new dialog opens on the page asked for, with fresh pages.
    for (const bool feedback : {false, true}) {
        // Starting at -1 makes the test fail if the timer never reached the dialog, since no
        // expected page or row is negative.
        int page = -1;
        int row = -1;
        QTimer::singleShot(0, [&] {
            page = manager.dialog()->content_stack->currentIndex();
            row = manager.dialog()->system_settings->left_tab_container->currentRow();
            manager.dialog()->close();
        });
        // Both requests lead to page 1 of the dialog and differ in the row of its menu: 0 for the
        // system request, 1 for feedback.
        feedback ? manager.show_feedback(window.get()) : manager.show_system(window.get());
        EXPECT_EQ(page, 1);
        EXPECT_EQ(row, feedback ? 1 : 0);
    }
}

TEST_F(SettingsDialogTest, PagesMenusAndLanguageChoice)
{
    // Made directly rather than through the manager, and shown without blocking, so the test can
    // work on it step by step.
    QPointer<SettingsDialog> dialog = new SettingsDialog(window.get(), SettingsDialog::PageType::SystemSettings);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->content_stack->currentIndex(), 1);
    // The doubled ampersand is how Qt writes a literal one in a button's text; on screen it reads
    // "Personal & System".
    EXPECT_EQ(dialog->system_button->text(), "Personal && System");
    // The button's left edge lies 68 pixels in from the right edge of the content, its top 18
    // pixels down.
    EXPECT_EQ(dialog->close_button->pos(), QPoint(dialog->content->width() - 48 - 20, 18));
    PersonalSystemPage* page = dialog->system_settings;
    EXPECT_EQ(page->left_tab_container->count(), 3);
    // This build has no service address: the about pane says so instead of "latest version".
    EXPECT_EQ(page->_about_setting->_version_tip_label->text(), I18nMixin::translate("setting_about_no_service"));
    EXPECT_FALSE(page->_about_setting->_update_button->isVisible());
    app_tests::save_screen(dialog, "settings_personal_language_en");
    dialog->go_to_sync();
    app_tests::save_screen(dialog, "settings_dialog_sync_en");
    dialog->go_to_system();

    // The language pane: a pick is only a pick; Confirm stores and applies it.
    LanguageSetting* pane = page->_language_setting;
    // Leaves the language pane and comes back, after which its list must have the language in
    // force selected.
    page->left_tab_container->setCurrentRow(2);
    page->left_tab_container->setCurrentRow(0);
    EXPECT_EQ(pane->languages_widget->currentRow(), ConfigurationManager::instance().app_settings.language());
    // The language values double as rows of the list, as the comparison above also relies on.
    pane->languages_widget->setCurrentRow(LanguageManager::Language::Chinese);
    pane->confirm_button->click();
    QCoreApplication::processEvents();
    QFile stored(ConfigurationManager::instance().app_settings_file());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // Read back from the file on disk, not from the settings in memory; Chinese is stored as 2.
    EXPECT_EQ(QJsonDocument::fromJson(stored.readAll()).object().value("language").toInt(), 2);

    EXPECT_EQ(dialog->sync_button->text(), "同步设置");
    EXPECT_EQ(dialog->system_button->text(), "个人与系统");
    EXPECT_EQ(page->left_tab_container->item(1)->text(), "反馈");
    // The texts change in place: the menu keeps its selected row and the stack its page.
    EXPECT_EQ(page->left_tab_container->currentRow(), 0);
    EXPECT_EQ(page->stack->currentIndex(), 0);
    // The languages are listed under their own names, so this entry reads the same in the Chinese
    // interface.
    EXPECT_EQ(pane->languages_widget->item(1)->text(), "English");
    app_tests::save_screen(dialog, "settings_personal_language_zh");
    dialog->go_to_sync();
    app_tests::save_screen(dialog, "settings_dialog_sync_zh");
    dialog->go_to_system();

    pane->languages_widget->setCurrentRow(LanguageManager::Language::English);
    pane->confirm_button->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->sync_button->text(), "Sync Setting");
    EXPECT_EQ(page->left_tab_container->item(2)->text(), "About");
    dialog->close();
}

TEST_F(SettingsDialogTest, AFailedSaveIsToldOverTheWindowAndTheValuesStayInForce)
{
    ConfigurationManager& manager = ConfigurationManager::instance();
    // Plain integers, so that the languages can be stored in the table and compared with the
    // settings without casts.
    constexpr int English = LanguageManager::Language::English;
    constexpr int Chinese = LanguageManager::Language::Chinese;
    const struct {
        const char* name;  // of the picture: what failed, and the language the notice shows in
        bool language_pane;  // else the sync page's Done
        int language;        // the interface's before; the language pane confirms the other one
    } cases[] = {
        {"sync_en", false, English},
        {"sync_zh", false, Chinese},
        {"language_zh", true, English},
        {"language_en", true, Chinese},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the dialog is made. The sync cases show their notice in this language, the
        // language cases in the one they pick.
        LanguageManager::instance().set_language(c.language, false);
        // A folder where the file should be.
        const QString file = c.language_pane ? manager.app_settings_file() : manager.sync_settings_file();
        // A folder cannot take the place of an existing file, so the file goes first. While the
        // folder stands, the file cannot be opened for writing and every save of it fails.
        QFile::remove(file);
        ASSERT_TRUE(QDir().mkdir(file));
        QPointer<SettingsDialog> dialog = new SettingsDialog(
            window.get(), c.language_pane ? SettingsDialog::PageType::SystemSettings : SettingsDialog::PageType::SyncSettings);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const int picked = c.language == English ? Chinese : English;
        // The opposite of the value in force, so that taking it over is a visible change whichever
        // way it stood before.
        const bool read_timecode = !manager.sync_settings.audio_time_code_enabled();
        if (c.language_pane) {
            LanguageSetting* pane = dialog->system_settings->_language_setting;
            pane->languages_widget->setCurrentRow(picked);
            pane->confirm_button->click();
        } else {
            dialog->sync_settings->import_settings()->read_audio_timecode_check_box->setChecked(read_timecode);
            dialog->sync_settings->done_button->click();
        }
        QCoreApplication::processEvents();

        // Looked up below the main window, not the dialog: the notice has to outlive a dialog that
        // Done closes.
        QPointer<MessageBox> notice = window->findChild<MessageBox*>();
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->isVisible());
        // One failed save gives one notice, not a second from another place that learns of it.
        EXPECT_EQ(window->findChildren<MessageBox*>().size(), 1);
        const QString text = notice->content->findChild<QLabel*>()->text();
        EXPECT_TRUE(text.contains(file)) << text.toStdString();
        // Saves once more while the folder is still in the way, to get the reason for the failure;
        // the notice must contain that same text.
        const SettingsSaveResult again = c.language_pane ? manager.save_app_settings() : manager.save();
        ASSERT_FALSE(again.saved());
        EXPECT_TRUE(text.contains(again.reason)) << text.toStdString();
        if (c.language_pane) {
            // The choice holds in memory and in the texts on screen although it did not reach the
            // disk.
            EXPECT_EQ(manager.app_settings.language(), picked);
            EXPECT_EQ(dialog->sync_button->text(), picked == Chinese ? "同步设置" : "Sync Setting");
            EXPECT_TRUE(dialog->isVisible()) << "the pane stays open under the notice";
        } else {
            EXPECT_EQ(manager.sync_settings.audio_time_code_enabled(), read_timecode);
            // The new value has to reach the library's settings as well, not just the
            // configuration.
            EXPECT_EQ(VantorWrapper::instance().library_settings().autoReadAudioTC, read_timecode);
            // After Done the dialog may be hidden or already deleted; either is right.
            EXPECT_TRUE(!dialog || !dialog->isVisible()) << "Done closes the dialog";
        }
        app_tests::save_screen(window.get(), QStringLiteral("settings_save_failed_") + c.name);

        // Dismisses the notice through its button, as a user would; it must be gone once the
        // deletions have run.
        QTest::mouseClick(notice->findChild<QPushButton*>(), Qt::LeftButton);
        if (dialog) dialog->close();
        app_tests::flush_deletions();
        EXPECT_FALSE(notice);
        // Clears the path for the next case, whose mkdir() would fail on a folder left behind.
        // rmdir() takes only an empty folder, so it also shows that the failed saves left nothing
        // inside.
        ASSERT_TRUE(QDir().rmdir(file));
    }
    // Puts the sync values changed by the first two cases back to their defaults in memory. The
    // language needs no such step: the last case picks English.
    manager.sync_settings = SyncSettings();
}

TEST_F(SettingsDialogTest, PageCheckReachesTheAboutPaneAndDrawsTheDot)
{
    checker->version = "1.10.0";
    for (const char* language : {"en", "zh"}) {
        LanguageManager::instance().set_language(
            QString(language) == "zh" ? LanguageManager::Language::Chinese : LanguageManager::Language::English, false);
        QPointer<SettingsDialog> dialog = new SettingsDialog(window.get(), SettingsDialog::PageType::SystemSettings);
        dialog->show();
        PersonalSystemPage* page = dialog->system_settings;
        AboutSetting* about = page->_about_setting;
        // Nobody presses a button here: showing the page starts the check on a worker thread, and
        // the wait keeps events running until its answer has reached the about pane.
        ASSERT_TRUE(QTest::qWaitFor([&] { return about->update_information().has_value(); }, 10000));
        // The about pane must be the current one, because isVisible() is false for a button on a
        // hidden page.
        page->left_tab_container->setCurrentRow(2);
        EXPECT_TRUE(about->_update_button->isVisible());
        // Version 1.10.0 is shown without its last part, as V1.10.
        EXPECT_TRUE(about->_version_tip_label->text().endsWith(" V1.10"));
        EXPECT_EQ(about->_version_label->text(), "V 1.9");
        const QImage shot = page->grab().toImage();
        const QRect row = page->left_tab_container->visualItemRect(page->left_tab_container->item(2));
        // The row's rectangle is given relative to the list; it is moved into the page's
        // coordinates, in which the shot was taken.
        const QRect band(page->left_tab_container->mapToParent(row.topLeft()), row.size());
        bool amber = false;
        // Stops at the first amber pixel in the About row. High red and green with low blue is
        // needed: (255, 191, 0) passes, while white and greys fail because their blue is as high
        // as their red.
        for (int x = band.left(); x <= band.right() && !amber; ++x)
            for (int y = band.top(); y <= band.bottom() && !amber; ++y)
                amber = shot.pixelColor(x, y).red() > 200 && shot.pixelColor(x, y).green() > 150 &&
                        shot.pixelColor(x, y).blue() < 60;
        EXPECT_TRUE(amber) << language;
        app_tests::save_screen(dialog, QString("settings_about_update_dot_") + language);
        dialog->close();
        app_tests::flush_deletions();
    }
}

TEST_F(SettingsDialogTest, ChecksOfThePageKeepToTheirOwnPage)
{
    checker->version = "1.10.0";
    // Held before the page is shown, so that its check is sure to be still running during the
    // steps below.
    checker->hold();
    // Has no parent, so the test owns it and deletes it by hand further down.
    auto* page = new PersonalSystemPage;
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checker->started() == 1; }, 10000));
    page->hide();
    page->show();  // a showing while the check runs starts no second one
    page->close();  // closed: the answer is dropped
    checker->release();
    // Kept in a guarded pointer, since the worker is looked at again after the page is gone.
    QPointer<CheckForUpdatesThread> worker = page->_check_for_updates_thread;
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 10000));
    // The answer may still be queued for this thread when the worker ends. Letting it arrive first
    // gives the expectation below its meaning: it is dropped, not merely late.
    QCoreApplication::processEvents();
    EXPECT_EQ(checker->started(), 1);
    EXPECT_FALSE(page->_about_setting->update_information().has_value());

    // A page deleted while its check waits leaves the worker to end on its own.
    checker->hold();
    // Closing did not use the page up: shown again, it starts a second check.
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checker->started() == 2; }, 10000));
    delete page;
    // The worker is inside the held check, so it must survive the deletion of its page.
    EXPECT_FALSE(worker.isNull());
    checker->release();
    // Once released, the worker finishes and is deleted without any page to do it; the wait runs
    // the events this needs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker.isNull(); }, 10000));
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
