// Toast notices: where they go, how long they live, one at a time per manager.

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "components/notices/toast.h"
#include "components/notices/toast_manager.h"

using clavory::Toast;
using clavory::ToastManager;

namespace {

using app_tests::flush_deletions;

// The width of 1440 is what the expected x values in the first test are worked out from, so a
// change to this rectangle means new numbers there.
std::unique_ptr<QWidget> main_window() { return app_tests::make_main_window(QRect(40, 60, 1440, 900)); }

TEST(Toast, CentresOverItsParentNearTheTop)
{
    auto window = main_window();
    // Half pixels go to the even neighbour.
    const struct {
        // Each x is half of what the toast leaves free of the window's 1440 px: 301 gives 569.5
        // and goes up to 570, 303 gives 568.5 and goes down to 568, 300 gives exactly 570, and a
        // toast as wide as the window starts at 0.
        int toast_width;
        int x;
    } cases[] = {{301, 570}, {303, 568}, {300, 570}, {1440, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast_width);
        QPointer<Toast> toast = new Toast(QStringLiteral("Please import the file first"), -1, window.get());
        // The width is forced before show() so that the position checked belongs to this width and
        // not to the one the text asks for.
        toast->resize(c.toast_width, toast->height());
        toast->show();
        EXPECT_EQ(toast->pos(), window->mapToGlobal(QPoint(c.x, 20)));
        toast->close();
        flush_deletions();
        // The QPointer turns null once the toast is destroyed, which shows that close() was enough
        // and that the test owes no delete for its raw new.
        EXPECT_FALSE(toast);
    }
}

TEST(Toast, WithoutAParentCentresOnTheScreen)
{
    QPointer<Toast> toast = new Toast(QStringLiteral("email error"), -1, nullptr);
    toast->resize(301, toast->height());
    toast->show();
    const QRect screen = toast->screen()->availableGeometry();
    // nearbyint rounds halves to even in the default rounding mode: a screen 1920 wide gives 809.5
    // and so 810, where one 1366 wide gives 532.5 and so 532.
    const int x = static_cast<int>(std::nearbyint((screen.width() - 301) / 2.0));
    EXPECT_EQ(toast->pos(), screen.topLeft() + QPoint(x, 20));
    toast->close();
    flush_deletions();
    EXPECT_FALSE(toast);
}

TEST(Toast, FadesOutAfterItsDurationAndDeletesItself)
{
    auto window = main_window();
    // Default duration: on screen, not fading, until its timer fires.
    QPointer<Toast> toast = Toast::create(QStringLiteral("Please synchronize the file first before exporting."),
                                          1000, window.get());
    QSignalSpy closed(toast.data(), &Toast::closed);
    double opacity_at_close = -1;
    // Opacity is sampled inside the signal because the toast is gone later. The lambda holds the
    // QPointer by reference, yet reassigning it below does no harm, as this connection dies with
    // the first toast.
    QObject::connect(toast, &Toast::closed, [&] { opacity_at_close = toast->opacityEffect->opacity(); });
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->opacity_animation->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(toast->opacityEffect->opacity(), 1.0);
    app_tests::save_screen(toast, "toast");
    ASSERT_TRUE(closed.wait(10000));
    // The toast is read here after closed has fired, so its deletion must not come before
    // flush_deletions.
    EXPECT_EQ(toast->opacity_animation->duration(), 200);
    EXPECT_NEAR(opacity_at_close, 0.0, 1e-9);
    flush_deletions();
    EXPECT_FALSE(toast);

    // Duration 0 fades as soon as the event loop runs.
    toast = Toast::create(QStringLiteral("now"), 0, window.get());
    // The spy is attached after create() returns, so even a zero duration must not close the toast
    // inside create(); the signal would be missed and the wait would time out.
    QSignalSpy closed_at_once(toast.data(), &Toast::closed);
    ASSERT_TRUE(closed_at_once.wait(10000));
    flush_deletions();
    EXPECT_FALSE(toast);

    // A negative duration stays until closed.
    toast = Toast::create(QStringLiteral("stays"), -1, window.get());
    // 400 ms is twice the 200 ms fade, so a negative duration handled like 0 would have closed the
    // toast by now.
    QTest::qWait(400);
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->opacity_animation->state(), QAbstractAnimation::Stopped);
    toast->close();
    flush_deletions();
    EXPECT_FALSE(toast);
}

TEST(Toast, LongTextWrapsInsideThePill)
{
    auto window = main_window();
    QString text;
    for (int i = 0; i < 40; ++i) text += QStringLiteral("word%1 ").arg(i);
    QPointer<Toast> toast = new Toast(text, -1, window.get());
    const QString shown = toast->content_label->text();
    EXPECT_TRUE(shown.contains('\n'));
    // Wrapping may turn spaces into line breaks, so whitespace is dropped from both sides; the
    // numbered words then reveal any that was lost or moved.
    EXPECT_EQ(QString(shown).remove(QRegularExpression("\\s")), QString(text).remove(QRegularExpression("\\s")));
    for (const QString& line : shown.split('\n'))
        EXPECT_LE(toast->content_label->fontMetrics().horizontalAdvance(line.trimmed()), 660) << line.toStdString();
    EXPECT_LE(toast->width(), 720);
    EXPECT_GE(toast->height(), 50);
    // Shown as written, never as markup.
    QPointer<Toast> markup = new Toast(QStringLiteral("<b>D:/rushes/A001.mov</b>"), -1, window.get());
    // QLabel's default AutoText would take the bold tags for rich text and hide them.
    EXPECT_EQ(markup->content_label->textFormat(), Qt::PlainText);
    toast->show();
    app_tests::save_screen(toast, "toast_long_text");
    toast->close();
    markup->close();
    flush_deletions();
}

TEST(ToastManager, ShowsOneToastAtATime)
{
    auto window = main_window();
    ToastManager manager;
    manager.show(QStringLiteral("first"), -1, window.get());
    QPointer<Toast> first = manager.info_bar;
    ASSERT_TRUE(first);
    QSignalSpy first_closed(first.data(), &Toast::closed);

    // The second closes the first at once, without a fade.
    manager.show(QStringLiteral("second"), 0, window.get());
    // No event loop has run since show(), so the first toast must have closed synchronously.
    EXPECT_EQ(first_closed.count(), 1);
    EXPECT_EQ(first->opacity_animation->state(), QAbstractAnimation::Stopped);
    QPointer<Toast> second = manager.info_bar;
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->content, "second");
    // Attached before flush_deletions, because the second toast has duration 0 and may start to
    // fade as soon as events run.
    QSignalSpy second_closed(second.data(), &Toast::closed);
    flush_deletions();
    EXPECT_FALSE(first);

    // The second fades out by itself; then the manager holds nothing.
    QTRY_COMPARE_WITH_TIMEOUT(second_closed.count(), 1, 10000);
    EXPECT_FALSE(manager.info_bar);
    flush_deletions();
    EXPECT_FALSE(second);

    // The shared manager is one, and a parent given without a duration keeps the default.
    EXPECT_EQ(&ToastManager::instance(), &ToastManager::instance());
    ToastManager::instance().show(QStringLiteral("shared"), window.get());
    ASSERT_TRUE(ToastManager::instance().info_bar);
    EXPECT_EQ(ToastManager::instance().info_bar->duration, 1000);
    ToastManager::instance().info_bar->close();
    // Checked before deferred deletions run, so the manager has to let go of the toast when it
    // closes, not when it is destroyed.
    EXPECT_FALSE(ToastManager::instance().info_bar);
    flush_deletions();
}

// Nobody reads a notice over a window that has closed; a window not shown yet
// still takes one.
TEST(ToastManager, ShowsNothingOverAWindowThatHasClosed)
{
    auto window = main_window();
    auto* panel = new QWidget(window.get());
    window->close();
    ToastManager manager;
    // The panel was never closed itself, so the manager has to judge by the window it sits in.
    for (QWidget* parent : {window.get(), panel}) {
        manager.show(QStringLiteral("6 files could not be imported"), -1, parent);
        EXPECT_FALSE(manager.info_bar);
    }
    EXPECT_TRUE(window->findChildren<Toast*>().isEmpty());

    // This widget is as invisible as the closed window, so visibility alone cannot decide whether
    // a notice is shown.
    QWidget unshown;
    manager.show(QStringLiteral("shown"), -1, &unshown);
    ASSERT_TRUE(manager.info_bar);
    manager.info_bar->close();
    flush_deletions();
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
