// The track panel and synchronised playback: the play-head seeks the players,
// the playback position moves the play-head, and a row's mute or solo reaches
// players once per press (the recording players have no audio graph of
// their own to look at).

#include <QSignalSpy>
#include <QTest>

#include "app_test_support.h"
#include "components/slider.h"
#include "components/toggle_button.h"
#include "components/track/audio_buttons.h"
#include "player/player.h"
#include "playback_test_support.h"
#include "track/track_container/playback_link.h"
#include "track/track_container/track_container.h"
#include "track/tracks/buttons_list_widget.h"

using namespace clavory;

namespace {

struct Linked : ::testing::Test {
    void SetUp() override
    {
        cam = app_tests::movie("/m/A001.mov", 20);
        sound = app_tests::sound("/m/S01.wav", 40);
        other = app_tests::sound("/m/S02.wav", 40);
        panel.resize(1000, 300);
        panel.show();
        connect_track_panel_to_playback(panel, host.manager);
        const SyncFileInfo picture = app_tests::segment(cam, 10, 20);
        const SyncFileInfo first = app_tests::segment(sound, 0, 40, 0, sound->audioTracks[0].sourceTrackID);
        const SyncFileInfo second = app_tests::segment(other, 0, 40, 0, other->audioTracks[0].sourceTrackID);
        host.bridge.sync_to(app_tests::sync_result({{picture}}, {{first}, {second}}, {{0, 40, {picture, first, second}}}));
        QCoreApplication::processEvents();
    }

    app_tests::ManagerHost host;
    TrackContainer panel;
    app_tests::FilePtr cam, sound, other;
};

}  // namespace

TEST_F(Linked, DraggingThePlayHeadSeeksAndPlaybackMovesItBack)
{
    TracksListWidget* area = panel.tracks_frame->track_frame;
    ASSERT_EQ(area->duration(), 40'000);
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(area->width() / 2, 20));
    EXPECT_NEAR(host.manager.current_time(), 20.0, 0.05);
    host.tick_at(host.now);
    ASSERT_TRUE(host.video->media_file);
    EXPECT_NEAR(host.video->current_time(), 10.0, 0.05);  // 10 s into the camera clip
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(area->width() / 2, 20));

    Slider* slider = host.manager.total_slider();
    slider->setValue(slider->maximum() / 4);
    EXPECT_NEAR(area->offset(), 10'000, 1);
    // One file alone leaves the play-head where it is.
    host.manager.start_single_file("/m/S02.wav");
    slider->setValue(slider->maximum() / 2);
    EXPECT_NEAR(area->offset(), 10'000, 1);
}

TEST_F(Linked, MuteAndSoloReachThePlayersOncePerPress)
{
    host.manager.on_overall_progress_changed(0.5);
    host.tick_at(host.now);
    ASSERT_TRUE(host.audio(0) && host.audio(0)->media_file);
    QSignalSpy changed(&host.bridge, &VantorWrapper::track_options_changed);
    ButtonsListWidget* column = panel.tracks_frame->left_list;
    auto* first = qobject_cast<AudioButtons*>(column->item_at(1));
    auto* second = qobject_cast<AudioButtons*>(column->item_at(2));
    ASSERT_TRUE(first && second);

    app_tests::port_of(host.audio(0))->clear();
    first->mute_button->click();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(host.bridge.track_options().audio_tracks["/m/S01.wav"][0].mute);
    // The options reach each loaded player once per press.
    EXPECT_EQ(app_tests::port_of(host.audio(0))->written("mute").size(), 1);

    app_tests::port_of(host.audio(1))->clear();
    second->_play_btn->click();
    EXPECT_EQ(changed.size(), 2);
    EXPECT_TRUE(host.bridge.track_options().audio_tracks["/m/S02.wav"][0].solo);
    EXPECT_EQ(app_tests::port_of(host.audio(1))->written("mute").size(), 1);
}

CLAVORY_APP_TEST_MAIN()
