// The spinner's animated angles and what it draws, and the loading dialog.

#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPointer>

#include <cstdlib>
#include <QTest>

#include <memory>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "common/managers/dialog_manager.h"
#include "components/dialogs/loading_dialog.h"
#include "components/notices/loading.h"

using clavory::Loading;
using clavory::LoadingDialog;

namespace {

// Moves the running animation to a moment of its run; no event is processed
// before the angles are read, so the animation timer cannot move it further.
void run_to(Loading& spinner, int milliseconds)
{
    spinner.aniGroup->start();
    spinner.aniGroup->setCurrentTime(milliseconds);
}

TEST(Loading, AnglesRunThroughOneCycleAndCloseIt)
{
    const struct {
        int time;
        int start_angle;
        int span_angle;
        int arc_start;
    } cases[] = {
        {0, 0, 0, 180 * 16},
        {500, 225, 90, 315 * 16},
        {1000, 450, 180, 90 * 16},  // twelve o'clock, drawn clockwise down to six
        {1500, 765, 90, 135 * 16},
        {1999, 1079, 0, 181 * 16},
        {2000, 0, 0, 180 * 16},  // the next cycle begins where the last ended
        {4500, 225, 90, 315 * 16},
    };
    Loading spinner(nullptr, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        run_to(spinner, c.time);
        EXPECT_EQ(spinner.startAngle(), c.start_angle);
        EXPECT_NEAR(spinner.spanAngle(), c.span_angle, 1);
        EXPECT_EQ(spinner.arc_start(), c.arc_start);
        EXPECT_EQ(spinner.arc_span(), -spinner.spanAngle() * 16);
    }
    EXPECT_EQ(spinner.aniGroup->loopCount(), -1);
    EXPECT_EQ(spinner.aniGroup->duration(), 2000);
}

TEST(Loading, StartStopAndWrittenAngles)
{
    Loading idle(nullptr, false);
    EXPECT_EQ(idle.startAngle(), -180);
    EXPECT_EQ(idle.arc_start(), 0);
    EXPECT_EQ(idle.arc_span(), 0);
    EXPECT_EQ(idle.aniGroup->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(idle.size(), QSize(40, 40));

    // Constructed running, it moves by itself.
    Loading running;
    EXPECT_EQ(running.aniGroup->state(), QAbstractAnimation::Running);
    QTRY_VERIFY_WITH_TIMEOUT(running.startAngle() > 0, 10000);
    running.stop();
    EXPECT_EQ(running.aniGroup->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(running.startAngle(), 0);
    EXPECT_EQ(running.spanAngle(), 0);
    EXPECT_EQ(running.arc_start(), 2880);

    // Any angle is drawn through its non-negative remainder.
    const struct {
        int start_angle;
        int arc_start;
    } written[] = {{-90, 270 * 16}, {1000, 260 * 16}, {180, 0}, {-2147483647 - 1, 308 * 16}};
    for (const auto& w : written) {
        SCOPED_TRACE(w.start_angle);
        idle.setStartAngle(w.start_angle);
        EXPECT_EQ(idle.arc_start(), w.arc_start);
    }
}

TEST(Loading, DrawsTheArcOverTheTrack)
{
    // Halfway through a cycle the arc covers the right half of the ring.
    Loading spinner(nullptr, false);
    run_to(spinner, 1000);
    const QImage half = spinner.grab().toImage();
    const QColor arc(170, 170, 170), track(69, 69, 69);
    EXPECT_EQ(half.pixelColor(37, 20), arc);   // three o'clock
    EXPECT_EQ(half.pixelColor(3, 20), track);  // nine o'clock
    EXPECT_NE(half.pixelColor(20, 20), arc);  // inside the ring nothing is drawn
    EXPECT_NE(half.pixelColor(20, 20), track);
    app_tests::save_screen(&spinner, "loading_spinner");

    // A thicker stroke keeps the size; the ring reaches further in.
    spinner.setStrokeWidth(10);
    EXPECT_EQ(spinner.size(), QSize(40, 40));
    const QImage thick = spinner.grab().toImage();
    EXPECT_EQ(thick.pixelColor(31, 20), arc);
    EXPECT_NE(half.pixelColor(31, 20), arc);
}

TEST(LoadingDialog, ShowsTheSpinnerAboveTheTextWhileRegistered)
{
    auto window = app_tests::make_main_window();

    const struct {
        const char* name;
        QString text;
    } cases[] = {{"uploading", QStringLiteral("Uploading...")},
                 {"long", QStringLiteral("Uploading D:/Rushes/Day 12/Sound/Roll 4/recorder_take_0042.wav")},
                 {"empty", QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<LoadingDialog> dialog = new LoadingDialog(window.get(), c.text);
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(clavory::DialogManager::instance().is_showing("LoadingDialog"));
        auto* spinner = dialog->findChild<Loading*>();
        auto* label = dialog->content->findChild<QLabel*>();
        ASSERT_TRUE(spinner && label);
        EXPECT_EQ(spinner->aniGroup->state(), QAbstractAnimation::Running);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_FALSE(label->wordWrap());
        // Centred above the text, 20 px between them.
        EXPECT_LE(std::abs(spinner->geometry().center().x() - dialog->content->rect().center().x()), 1);
        EXPECT_EQ(label->y() - spinner->geometry().bottom() - 1, 20);
        EXPECT_GE(dialog->content->width(), label->sizeHint().width());
        app_tests::save_screen(window.get(), QStringLiteral("loading_dialog_%1").arg(c.name));

        QPointer<Loading> running = spinner;
        dialog->close();
        EXPECT_FALSE(clavory::DialogManager::instance().has_dialog_show());
        app_tests::flush_deletions();
        EXPECT_FALSE(dialog);
        EXPECT_FALSE(running);
    }
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
