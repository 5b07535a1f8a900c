// The window's player slot: the real main window hosts the video player and
// one playback manager around it, and the window's keys, the media panel's
// double-click, the track panel's play-head and the player's end of file all
// reach that manager. The files do not exist: nothing here lets the event loop
// run long enough for a player to try them.

#include <QListView>
#include <QTest>

#include "app_test_support.h"
#include "app_window_host.h"
#include "avlist/av_list.h"
#include "avlist/av_list_manager.h"
#include "components/slider.h"
#include "components/toggle_button.h"
#include "player/player.h"
#include "player/player_sync_manager.h"
#include "track/track_container/track_container.h"
#include "track/tracks/tracks_composition.h"
#include "track/tracks/tracks_list_widget.h"

using namespace clavory;

namespace {

constexpr double kFrame = 1.0 / 25;

// A 10 s timeline: the camera clip and one sound file over the whole of it.
class AppPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.open());
        app = host.app;
        manager = host.manager;
        clip = app_tests::movie("/nowhere/A001.mov", 10, 25);
        sound = app_tests::sound("/nowhere/S01.wav", 10, 25);
        const SyncFileInfo v = app_tests::segment(clip, 0, 10), a = app_tests::segment(sound, 0, 10, 0, 1);
        host.bridge.sync_to(app_tests::sync_result({{v}}, {{a}}, {{0, 10, {v, a}}}));
        QCoreApplication::processEvents();
    }

    void press(const char* key) { host.press(key); }

    app_tests::AppWindowHost host;
    App* app = nullptr;
    PlayerSyncManager* manager = nullptr;
    app_tests::FilePtr clip, sound;
};

}  // namespace

TEST_F(AppPlayback, ThePlayerSlotHoldsTheVideoPlayerOfTheWindowsOneManager)
{
    EXPECT_EQ(manager->video_player.data(), app->player);
    EXPECT_EQ(manager->parent(), app);
    EXPECT_EQ(app->findChildren<PlayerSyncManager*>().size(), 1);
    EXPECT_TRUE(app->player->isVisible());
    ASSERT_EQ(manager->audio_players.size(), 1) << "the sync reached the window's manager";
    EXPECT_FALSE(manager->audio_players[0]->isVisible());
}

TEST_F(AppPlayback, SpaceAndFPlayAndPauseLeftAndRightStepOneFrame)
{
    press("Space");
    EXPECT_TRUE(manager->is_started());
    EXPECT_FALSE(manager->is_paused());
    EXPECT_TRUE(app->player->play_btn->isChecked());
    press("Space");
    EXPECT_TRUE(manager->is_paused());
    EXPECT_FALSE(app->player->play_btn->isChecked());
    press("F");
    EXPECT_FALSE(manager->is_paused());
    press("F");
    EXPECT_TRUE(manager->is_paused());

    const double start = manager->current_time();
    press("Right");
    EXPECT_NEAR(manager->current_time(), start + kFrame, 1e-6);
    press("Right");
    EXPECT_NEAR(manager->current_time(), start + 2 * kFrame, 1e-6);
    press("Left");
    EXPECT_NEAR(manager->current_time(), start + kFrame, 1e-6);
    ASSERT_TRUE(app->player->media_file) << "the step placed the video player";
    EXPECT_EQ(app->player->media_file->filepath, "/nowhere/A001.mov");
}

TEST_F(AppPlayback, ADoubleClickedClipPlaysAlone)
{
    emit host.bridge.imported({clip, sound});
    emit host.bridge.files_changed();
    QCoreApplication::processEvents();
    auto* media_panel = qobject_cast<AVListManager*>(app->avlist);
    ASSERT_NE(media_panel, nullptr);
    QListView* rows = media_panel->avlist->list_widget;
    ASSERT_EQ(rows->model()->rowCount(), 2);
    ASSERT_TRUE(rows->isVisible());
    // The list lays its rows out in batches, on later passes of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->visualRect(rows->model()->index(0, 0)).isValid(); }));
    const QRect first = rows->visualRect(rows->model()->index(0, 0));
    // What the window system sends for a double-click: a click, then the second press as a double-click.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(manager->is_single_file_mode());
    EXPECT_EQ(manager->single_file()->filepath, "/nowhere/A001.mov");
    EXPECT_FALSE(manager->is_paused());
}

TEST_F(AppPlayback, ThePlayHeadSeeksAndFollowsTheTransportAndTheEndOfTheClipStopsThere)
{
    auto* track_panel = qobject_cast<TrackContainer*>(app->track_container);
    ASSERT_NE(track_panel, nullptr);
    emit track_panel->overall_progress_changed(0.3);
    EXPECT_NEAR(manager->current_time(), 3.0, 1e-6);

    manager->seek(5.0);
    EXPECT_EQ(manager->total_slider()->value(), 5000);
    EXPECT_NEAR(track_panel->tracks_frame->track_frame->offset(), 5000, 1);

    // The clip ends where the timeline ends: its end of file stops playback there.
    press("Space");
    ASSERT_FALSE(manager->is_paused());
    ASSERT_TRUE(app->player->media_file);
    emit app->player->eof_reached(app->player);
    EXPECT_TRUE(manager->is_paused());
    EXPECT_NEAR(manager->current_time(), 10.0, 1e-6);
    EXPECT_EQ(manager->total_slider()->value(), manager->total_slider()->maximum());
}

CLAVORY_APP_TEST_MAIN()
