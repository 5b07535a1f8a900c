// The new-version notice and the updating dialog: how an update is applied on
// each kind of system, the dialog's three states, Retry, and a run that outlives
// its dialog. Leaves the notice and the three states in both languages in the gallery.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <condition_variable>
#include <mutex>

#include "app_test_support.h"
#include "common/managers/language_manager.h"
#include "common/utils/style_sheet.h"
#include "common/utils/url_opener.h"
#include "components/notices/toast_manager.h"
#include "dialog_test_host.h"
#include "update/new_version_notify_dialog.h"
#include "update/service_endpoint.h"
#include "update/update_thread.h"
#include "update/updater.h"
#include "update/updating_dialog.h"

namespace {

using namespace clavory;

// An update that waits for the test, then answers `result`.
class GatedUpdater : public Updater {
public:
    // Reports once, counts the run, then blocks the calling thread until release() has been
    // called. The answer is whatever result holds when the gate opens.
    Result update(const UpdateInformation&, const ProgressCallback& callback) override
    {
        // Reported before the gate, so a test can watch the dialog at 42% for as long as the run
        // is held.
        callback(42, "downloaded");
        std::unique_lock lock(mutex);
        ++runs;
        // The predicate also covers a release() that came before this wait. Nothing sets open back
        // to false, so a second run on the same updater passes straight through.
        changed.wait(lock, [&] { return open; });
        return result;
    }
    int _machine() const override { return 6; }
    void restart() override { ++restarts; }
    void release()
    {
        // open changes under the mutex the waiting run uses; otherwise the notification could fall
        // between its test of open and its sleep, and be lost.
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    Result result{false, "failed to download"};
    int restarts = 0;
    int runs = 0;

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};

class UpdateDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        window = app_tests::make_main_window(QRect(40, 60, 1000, 720));
        // The replaced opener is kept for TearDown. This one only records the address and reports
        // success, so no browser starts.
        opener_before = set_url_opener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        // The recording opener captures this fixture, so it has to be gone before the fixture is.
        set_url_opener(opener_before);
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        app_tests::flush_deletions();
    }
    std::unique_ptr<QWidget> window;
    UrlOpener opener_before;
    QList<QUrl> opened;
    const UpdateInformation info{"1.10.0", "https://127.0.0.1/p.zip", "00"};
};

TEST_F(UpdateDialogs, ApplyingOpensTheDownloadPageEverywhereButInPlace)
{
    ServiceEndpoint endpoint = service_endpoint();
    endpoint.download_page = QUrl("https://www.clavory.example/download");
    // The setter hands back the endpoint it replaces, which the last line of the test puts back.
    const ServiceEndpoint before = set_service_endpoint(endpoint);
    NewVersionNotifyDialog::apply_update(window.get(), info);  // this system: the page
    EXPECT_EQ(opened, QList<QUrl>({endpoint.download_page}));

    // "Update Now" closes the notice first.
    QPointer<NewVersionNotifyDialog> notice = new NewVersionNotifyDialog(info, window.get());
    // exec() blocks in its own event loop, so the click is queued beforehand and runs once that
    // loop turns.
    QTimer::singleShot(0, [&] { notice->findChild<QPushButton*>("update")->click(); });
    notice->exec();
    EXPECT_EQ(opened.size(), 2);
    app_tests::flush_deletions();
    EXPECT_TRUE(notice.isNull());

    // Without a download page the user is told so.
    endpoint.download_page = QUrl();
    set_service_endpoint(endpoint);
    NewVersionNotifyDialog::apply_update(window.get(), info);
    // Still 2: the third attempt opened nothing and left a toast instead.
    EXPECT_EQ(opened.size(), 2);
    ASSERT_TRUE(ToastManager::instance().info_bar);
    EXPECT_EQ(ToastManager::instance().info_bar->content, I18nMixin::translate("update_no_download_page"));

    // In place, this system's updater refuses and the dialog says why.
    QTimer::singleShot(0, [&] {
        auto* dialog = window->findChild<UpdatingDialog*>();
        ASSERT_TRUE(dialog);
        // The refusal arrives while this inner wait keeps events running; Retry becoming visible
        // marks the failed state.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->retry_button->isVisible(); }, 10000));
        dialog->cancel_button->click();
    });
    // The true selects the in-place path, which apply_update does not take on this system. The
    // lambda queued above finds the dialog and cancels it.
    NewVersionNotifyDialog::apply_update_for(window.get(), info, true);
    set_service_endpoint(before);
}

TEST_F(UpdateDialogs, ThreeStatesRetryAndGallery)
{
    for (const char* language : {"en", "zh"}) {
        const bool zh = QString(language) == "zh";
        LanguageManager::instance().set_language(zh ? LanguageManager::Language::Chinese : LanguageManager::Language::English, false);
        QCoreApplication::processEvents();
        QPointer<NewVersionNotifyDialog> notice = new NewVersionNotifyDialog(info, window.get());
        notice->show();
        QCoreApplication::processEvents();
        app_tests::save_screen(window.get(), QString("update_new_version_notice_") + language);
        notice->close();

        GatedUpdater updater;
        QPointer<UpdatingDialog> dialog = new UpdatingDialog(info, window.get(), &updater);
        dialog->show();
        // Started by hand on a dialog that is shown, not executed, so the test keeps control
        // between the states.
        dialog->_update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->_progress->value() == 42; }, 10000));
        EXPECT_EQ(dialog->_progress_label->text(), I18nMixin::translate("update_page_progress") + " 42%");
        EXPECT_FALSE(dialog->retry_button->isVisible() || dialog->cancel_button->isVisible() ||
                     dialog->_restart_button->isVisible());
        app_tests::save_screen(window.get(), QString("updating_dialog_running_") + language);

        updater.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->retry_button->isVisible(); }, 10000));
        EXPECT_EQ(dialog->_progress_label->text(), I18nMixin::translate("update_failed") + ": failed to download");
        EXPECT_EQ(dialog->_progress->property("style").toString(), "error");
        EXPECT_TRUE(dialog->cancel_button->isVisible());
        app_tests::save_screen(window.get(), QString("updating_dialog_failed_") + language);

        // The first run has already delivered its failure, so it no longer reads result. The gate
        // is still open, and Retry succeeds without another release().
        updater.result = {true, ""};
        dialog->retry_button->click();
        // Checked before any event is processed: the click itself has to hide Retry and clear the
        // error style.
        EXPECT_FALSE(dialog->retry_button->isVisible());
        EXPECT_TRUE(dialog->_progress->property("style").toString().isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->_restart_button->isVisible(); }, 10000));
        // The updater reported nothing above 42, so the dialog itself fills the bar on success.
        EXPECT_EQ(dialog->_progress->value(), 100);
        EXPECT_FALSE(dialog->cancel_button->isVisible());
        EXPECT_EQ(dialog->_progress_label->text(), I18nMixin::translate("update_succeed"));
        app_tests::save_screen(window.get(), QString("updating_dialog_succeeded_") + language);
        dialog->_restart_button->click();
        EXPECT_EQ(updater.restarts, 1);
        EXPECT_EQ(updater.runs, 2);
        QPointer<UpdateThread> last = dialog->thread;
        dialog->close();
        app_tests::flush_deletions();
        // The updater is local to this loop pass, so the last thread object has to be gone before
        // the updater is destroyed.
        QTest::qWaitFor([&] { return last.isNull(); }, 10000);
    }
}

TEST_F(UpdateDialogs, EscapeDuringARunLeavesTheRunToFinish)
{
    GatedUpdater updater;
    QPointer<UpdatingDialog> dialog = new UpdatingDialog(info, window.get(), &updater);
    dialog->show();
    dialog->_update();
    QPointer<UpdateThread> run = dialog->thread;
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->_progress->value() == 42; }, 10000));
    // Escape closes the dialog and the flush carries out its deferred deletion, while the gate
    // still holds the run inside update().
    QTest::keyClick(dialog, Qt::Key_Escape);
    app_tests::flush_deletions();
    EXPECT_TRUE(dialog.isNull());
    ASSERT_FALSE(run.isNull());
    EXPECT_TRUE(run->isRunning());
    updater.release();
    // The thread object goes away by itself after the run. Waiting for that also keeps the local
    // updater alive for as long as the run uses it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.isNull(); }, 10000));
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
