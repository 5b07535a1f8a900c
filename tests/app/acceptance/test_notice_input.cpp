// A notice over the real window on the X display: while it shows, the user's
// click on it and key still reach the window beneath, and the window keeps the
// activation and the focus.

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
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

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace clavory;

// A left click at a point of the screen, as the user's mouse gives it: through
// the X server, to whichever window lies there.
bool click_on_the_screen(const QPoint& at)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    const bool fake = XTestQueryExtension(display, &event, &error, &major, &minor);
    if (fake) {
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }
    XCloseDisplay(display);
    return fake;
}

TEST(NoticeOverTheWindow, LeavesTheClickAndTheKeyToTheWindow)
{
    ConfigurationManager::instance().app_settings.set_language(LanguageManager::Language::English);
    auto window = std::make_unique<MainWindow>();
    // Wholly on the screen, so that the X server can be clicked anywhere on it.
    window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 0, -40, -40));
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

    // Within its time the user clicks Smart Sync through the notice, which lies
    // over the button: the X server takes the click where the pointer is, and a
    // notice that took input would keep it.
    HoveredIconButton* sync = bar->smart_sync_button;
    QSignalSpy clicked(sync, &HoveredIconButton::clicked);
    const QPoint at = sync->mapToGlobal(sync->rect().center());
    toast->move(at - toast->rect().center());
    QTest::qWait(100);
    ASSERT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(at)) << "the button is off the screen";
    ASSERT_TRUE(toast->frameGeometry().contains(at)) << "the notice does not lie over the button";
    ASSERT_TRUE(click_on_the_screen(at)) << "no XTEST on this display";
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 3000)) << "the click did not reach the button";

    // Nothing is imported, so the click brought a notice of its own; while it
    // shows, H still hides the function bar.
    ASSERT_TRUE(ToastManager::instance().info_bar);
    QTest::keyClick(window->windowHandle(), Qt::Key_H);
    EXPECT_FALSE(bar->isVisible());

    if (ToastManager::instance().info_bar) ToastManager::instance().info_bar->close();
    app_tests::flush_deletions();
}

}  // namespace

CLAVORY_APP_X_TEST_MAIN()
