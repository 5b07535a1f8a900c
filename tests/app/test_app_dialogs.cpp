// The dialogs the shell opens itself: the about box from the menus and the
// conflict dialog after a sync that left unresolved files.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app_menu_bar.h"
#include "app_test_support.h"
#include "common/managers/dialog_manager.h"
#include "common/vantor_wrapper.h"
#include "components/dialogs/about.h"
#include "components/dialogs/conflict_dialog.h"
#include "common/managers/language_manager.h"
#include "main_window.h"
#include "single_instance.h"

namespace {

using namespace clavory;

// Runs `inspect` once the modal dialog of type T shows over the window, then closes it.
template <typename T>
void when_shown(QWidget* window, std::function<void(T*)> inspect)
{
    // The timer has to be running before the dialog is opened, because the call that opens it
    // blocks until it closes; the modal loop then delivers the ticks. As a child of the window,
    // the timer also goes away with it if no dialog ever shows.
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll, inspect] {
        const QList<T*> shown = window->findChildren<T*>();
        // A dialog that is built but not yet visible is left for a later tick, 10 ms on.
        if (shown.isEmpty() || !shown.front()->isVisible()) return;
        poll->deleteLater();
        inspect(shown.front());
        // Closing ends the modal loop, so the blocked call in the test returns.
        shown.front()->close();
    });
    poll->start(10);
}

QStringList label_texts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    return texts;
}

class AppDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>();
        // Nothing here calls show(): the window comes on screen by itself, and the test starts
        // once it has.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    std::unique_ptr<MainWindow> window;
};

TEST_F(AppDialogs, AboutShowsTheVersionAndOpensOnceAtATime)
{
    // About is found by position, as the last entry of the help menu, so an entry added after it
    // would break this test.
    QAction* about = AppMenuBar::instance().help_menu()->actions().back();
    int opened = 0;
    when_shown<About>(window.get(), [&](About* box) {
        ++opened;
        EXPECT_TRUE(DialogManager::instance().is_showing("About"));
        EXPECT_TRUE(label_texts(box).contains("V 1.9")) << label_texts(box).join(" | ").toStdString();
        about->trigger();  // a second About while one shows does nothing
        EXPECT_EQ(window->findChildren<About*>().size(), 1);
    });
    about->trigger();  // returns when the box has closed
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(DialogManager::instance().has_dialog_show());
}

TEST_F(AppDialogs, UnresolvedFilesOpenTheConflictDialogGroupByGroup)
{
    SyncInfo failed;
    // Group 3 is written before group 1 on purpose of the check below: the dialog's order must
    // follow the group numbers, not the order given here.
    failed.iffyFiles = {{3, {"/shoot/C003.mov"}}, {1, {"/shoot/A001.wav", "/shoot/A002.wav"}}};
    QStringList shown;
    when_shown<ConflictDialog>(window.get(), [&](ConflictDialog* dialog) { shown = label_texts(dialog); });
    // The dialog runs inside this emit, so shown is already filled when the next line reads it.
    emit VantorWrapper::instance().sync_failed(failed);

    // Gives -1 for a text that is not shown. The first check demands 0 or more and the next two
    // demand rising positions, so a missing second or third file fails as well.
    const auto at = [&shown](const char* text) { return shown.indexOf(QString::fromUtf8(text)); };
    ASSERT_GE(at("/shoot/A001.wav"), 0) << shown.join(" | ").toStdString();
    EXPECT_LT(at("/shoot/A001.wav"), at("/shoot/A002.wav"));
    EXPECT_LT(at("/shoot/A002.wav"), at("/shoot/C003.mov")) << "group 1 before group 3";
    EXPECT_FALSE(DialogManager::instance().has_dialog_show());
}

TEST(AlreadyRunningWarning, SpeaksTheSavedLanguage)
{
    struct Case {
        int language;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {LanguageManager::Language::English, "Application already running",
         "One instance of the application is already running"},
        {LanguageManager::Language::Chinese, "应用程序已在运行", "应用程序已经有一个进程正在运行"},
    };
    for (const Case& c : cases) {
        LanguageManager::instance().set_language(c.language, false);
        QString title;
        QString text;
        // Fires inside the message box's own loop. The box has no parent to search from, so it is
        // picked up as the active modal widget.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        show_already_running_warning();  // returns when the box is closed
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    // The language manager is one shared instance, so English is put back for whatever runs next.
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
