// The playback clock and the transport over recording players: the clock
// counts by a time source the test moves, resumes from the last tick, stops at
// the end of the timeline; seeks, slider jumps and frame steps land where the
// frame rate of the shown file puts them.

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "components/slider.h"
#include "components/toggle_button.h"
#include "playback_test_support.h"

using namespace clavory;
using app_tests::segment;

namespace {

// A movie over the whole 10 s group and a sound file that ends at 9 s.
class Transport : public ::testing::Test {
protected:
    void sync(float movie_fps = 25)
    {
        auto clip = app_tests::movie("/m/A001.mov", 10, movie_fps);
        auto wav = app_tests::sound("/m/S01.wav", 9);
        const auto v = segment(clip, 0, 10), a = segment(wav, 0, 9, 0, 1);
        app_tests::SyncBridge::installed().sync_to(app_tests::sync_result({{v}}, {{a}}, {{0, 10, {v, a}}}));
    }
    Slider* slider() { return host.manager.total_slider(); }

    app_tests::ManagerHost host;
};

TEST_F(Transport, NothingMovesBeforeASyncResult)
{
    app_tests::SyncBridge::installed().forget();
    host.manager.toggle_play_pause();
    host.manager.play_next_frame();
    host.manager.fast_forward();
    EXPECT_FALSE(host.manager.is_started());
    EXPECT_FALSE(host.manager.is_timer_running());
    EXPECT_FALSE(host.video->play_btn->isChecked());
    EXPECT_DOUBLE_EQ(host.manager.current_time(), 0);
}

TEST_F(Transport, PauseResumesFromTheLastTick)
{
    sync();
    EXPECT_EQ(slider()->maximum(), 10000);
    host.manager.toggle_play_pause();
    EXPECT_TRUE(host.manager.is_timer_running());
    EXPECT_TRUE(host.video->play_btn->isChecked());
    host.tick_at(0.5);
    EXPECT_EQ(slider()->value(), 500);
    EXPECT_TRUE(host.video->media_file);
    ASSERT_TRUE(host.audio(0) && host.audio(0)->media_file);
    host.tick_at(1.0);
    host.now = 1.004;  // the few milliseconds before the pause are not counted
    host.manager.toggle_play_pause();
    EXPECT_FALSE(host.manager.is_timer_running());
    EXPECT_TRUE(host.video->is_paused());
    EXPECT_TRUE(host.audio(0)->is_paused());
    host.now = 3.0;  // nor the two seconds of the pause
    EXPECT_DOUBLE_EQ(host.manager.current_time(), 1.0);
    host.manager.toggle_play_pause();
    host.tick_at(3.5);
    EXPECT_NEAR(host.manager.current_time(), 1.5, 1e-9);
    EXPECT_EQ(slider()->value(), 1500);
}

TEST_F(Transport, StopsAtTheEndEvenWhenNoFileEndsThere)
{
    auto clip = app_tests::movie("/m/A001.mov", 8, 25);
    const auto v = segment(clip, 0, 8);
    app_tests::SyncBridge::installed().sync_to(app_tests::sync_result({{v}}, {}, {{0, 10, {v}}}));
    host.manager.toggle_play_pause();
    host.tick_at(9.0);
    EXPECT_FALSE(host.video->media_file);  // its segment is over: stopped and empty
    host.tick_at(10.2);
    EXPECT_TRUE(host.manager.is_paused());
    EXPECT_FALSE(host.manager.is_timer_running());
    EXPECT_FALSE(host.video->play_btn->isChecked());
    EXPECT_EQ(slider()->value(), slider()->maximum());
    EXPECT_DOUBLE_EQ(host.manager.current_time(), 10);

    // At the end the toggle only unchecks the button, and play does nothing.
    host.manager.toggle_play_pause();
    host.manager.play();
    EXPECT_TRUE(host.manager.is_paused());
    EXPECT_FALSE(host.manager.is_timer_running());
}

TEST_F(Transport, OnlyTheFileEndingAtTheEndOfTheTimelineEndsPlayback)
{
    sync();
    host.manager.toggle_play_pause();
    host.tick_at(8.5);
    ASSERT_TRUE(host.audio(0)->media_file);
    host.manager.on_eof_reached(host.audio(0));  // ends at 9 s of 10
    EXPECT_FALSE(host.manager.is_paused());
    host.tick_at(9.99);
    ASSERT_TRUE(host.video->media_file);
    host.manager.on_eof_reached(host.video);
    EXPECT_TRUE(host.manager.is_paused());
    EXPECT_EQ(slider()->value(), 10000);
    host.manager.on_eof_reached(host.audio(0));  // holds no file any more: ignored
}

TEST_F(Transport, AJumpBeforeTheStartIsWherePlayingBegins)
{
    sync();
    host.now = 4;
    host.manager.jump_to(2020);  // 50.5 frames round to 50
    EXPECT_DOUBLE_EQ(host.manager.current_time(), 2.0);
    EXPECT_FALSE(host.manager.is_started());
    host.manager.toggle_play_pause();
    host.tick_at(4.25);
    EXPECT_NEAR(host.manager.current_time(), 2.25, 1e-9);
}

TEST(PlaybackArithmetic, FrameAlignedTimes)
{
    const struct {
        double time, fps, aligned;
    } cases[] = {
        {1.01, 25, 1.0},     {1.03, 25, 1.04},         {1.02, 25, 1.04},         {0.02, 25, 0.0},
        {0.06, 25, 0.08},    {1.0, 29.97, 30 / 29.97}, {0.5, 29.97, 15 / 29.97}, {1.0, 23.976, 24 / 23.976},
        {2.0, 23.976, 48 / 23.976}, {1.0, 0, 1.0},  // no rate: 25
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PlayerSyncManager::frame_aligned_time(c.time, c.fps), c.aligned)
            << c.time << " at " << c.fps;
}

TEST_F(Transport, FrameStepsAtTheRateOfTheShownFile)
{
    const struct {
        float fps;
        double from, next, prev;
    } cases[] = {
        {25, 5.0, 5.04, 4.96}, {29.97f, 5.0, 5.033, 4.967}, {23.976f, 5.0, 5.042, 4.958},
        {0, 5.0, 5.04, 4.96},  // no timecode: 25
        {25, 0.0, 0.04, 0.0},  {25, 10.0, 10.0, 9.96},
    };
    for (const auto& c : cases) {
        sync(c.fps);
        host.manager.seek(c.from);
        host.manager.play_next_frame();
        EXPECT_NEAR(host.manager.current_time(), c.next, 1e-9) << c.fps << " from " << c.from;
        host.manager.seek(c.from);
        host.manager.play_prev_frame();
        EXPECT_NEAR(host.manager.current_time(), c.prev, 1e-9) << c.fps << " from " << c.from;
        EXPECT_TRUE(host.manager.is_paused());
    }
}

TEST_F(Transport, SeeksAndFastStepsStayInsideTheTimeline)
{
    sync();
    host.manager.toggle_play_pause();
    host.tick_at(2.0);
    host.manager.fast_backward();  // playing: plays on from the start
    EXPECT_DOUBLE_EQ(host.manager.current_time(), 0);
    EXPECT_FALSE(host.manager.is_paused());
    host.manager.fast_forward();
    EXPECT_DOUBLE_EQ(host.manager.current_time(), 10);  // past the end: paused there
    EXPECT_TRUE(host.manager.is_paused());

    // A click on the slider at 1010 ms lands on the frame at 1.0 s, at its far end unaligned.
    host.manager.on_total_slider_moved(1010);
    EXPECT_DOUBLE_EQ(host.manager.current_time(), 1.0);
    EXPECT_EQ(host.video->current_time(), 1.0);  // every player placed there
    EXPECT_EQ(host.audio(0)->current_time(), 1.0);
    host.manager.on_total_slider_moved(10000);
    EXPECT_DOUBLE_EQ(host.manager.current_time(), 10);
    host.manager.on_overall_progress_changed(0.5);
    EXPECT_DOUBLE_EQ(host.manager.current_time(), 5);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
