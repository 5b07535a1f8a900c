// A notice over the real window on the X display: while it shows, the user's
// click and key still reach the window beneath, and the window keeps the
// activation and the focus.

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "app_test_support.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "components/hovered_icon_button.h"
#include "components/notices/toast.h"
#include "components/notices/toast_manager.h"
#include "dialog_test_host.h"
#include "export/functions_widget.h"
#include "main_window.h"

namespace {

using namespace clavory;

TEST(NoticeOverTheWindow, LeavesTheClickAndTheKeyToTheWindow)
{
    ConfigurationManager::instance().app_settings.set_language(LanguageManager::Language::English);
    auto window = std::make_unique<MainWindow>();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* bar = window->findChild<FunctionsWidget*>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->isVisible());
    QWidget* focused = QApplication::focusWidget();

    // As after an import with unreadable files: the notice shows for 3 s.
    ToastManager::instance().show(QStringLiteral("2 files cannot be imported"), 3000, window.get());
    QPointer<Toast> toast = ToastManager::instance().info_bar;
    ASSERT_TRUE(toast);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast));
    QTest::qWait(100);
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_EQ(QApplication::activeWindow(), window.get());
    EXPECT_EQ(QApplication::focusWidget(), focused);

    // Within its time the user clicks Smart Sync: the click comes through the
    // window's own input, as the display delivers it.
    HoveredIconButton* sync = bar->smart_sync_button;
    QSignalSpy clicked(sync, &HoveredIconButton::clicked);
    const QPoint at = sync->mapTo(window.get(), sync->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(clicked.count(), 1);

    // Nothing is imported, so the click brought a notice of its own; while it
    // shows, H still hides the function bar.
    ASSERT_TRUE(ToastManager::instance().info_bar);
    QTest::keyClick(window->windowHandle(), Qt::Key_H);
    EXPECT_FALSE(bar->isVisible());

    if (ToastManager::instance().info_bar) ToastManager::instance().info_bar->close();
    app_tests::flush_deletions();
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
