// The playback manager over recording players: the audio players a sync
// makes, what each tick loads, resumes and stops, the timecode label and the
// picture page, one file played alone, failures, and the volume popup.

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "components/icon_button.h"
#include "components/notices/toast_manager.h"
#include "components/slider.h"
#include "components/toggle_button.h"
#include "playback_test_support.h"
#include "player/volume_controller.h"
#include "common/managers/configuration_manager.h"

using namespace clavory;
using app_tests::segment;

namespace {

class Manager : public ::testing::Test {
protected:
    // The players' positions where playing would have taken them by t.
    void follow(double t)
    {
        for (Player* player : host.manager.players())
            if (player->media_file) player->seek_async(player->media_file->source_position(t));
    }

    app_tests::ManagerHost host;
};

TEST_F(Manager, ASyncMakesOneHiddenAudioPlayerPerTrackAndKeepsThem)
{
    auto w1 = app_tests::sound("/m/1.wav", 10), w2 = app_tests::sound("/m/2.wav", 10),
         w3 = app_tests::sound("/m/3.wav", 10);
    const auto a = segment(w1, 0, 10, 0, 1), b = segment(w2, 0, 10, 0, 1), c = segment(w3, 0, 10, 0, 1);
    const auto b_later = segment(w1, 20, 5, 10, 1);
    host.bridge.sync_to(app_tests::sync_result({}, {{a}, {b, b_later}, {c}}, {{0, 10, {a, b, c}}, {20, 5, {b_later}}}));
    ASSERT_EQ(host.manager.audio_players.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(host.audio(i)->index, i);
        EXPECT_FALSE(host.audio(i)->enable_video);
        EXPECT_EQ(host.audio(i)->parentWidget(), &host.window);
        EXPECT_TRUE(host.audio(i)->isHidden());
    }
    // A file on tracks 0 and 1: its path maps to the first, each segment to its own.
    EXPECT_EQ(host.manager.audio_file_track_indices.value("/m/1.wav"), 0);
    EXPECT_EQ(host.manager.audio_file_track_indices.value(QString::fromStdString(b_later.segmentId)), 1);
    EXPECT_EQ(host.manager.total_slider()->maximum(), 25000);

    host.bridge.sync_to(app_tests::sync_result({}, {{a}}, {{0, 10, {a}}}));
    EXPECT_EQ(host.manager.audio_players.size(), 3);
    EXPECT_EQ(host.manager.players().size(), 4);
    EXPECT_EQ(host.manager.total_slider()->maximum(), 10000);
}

TEST_F(Manager, PlayersTakeTheRebuiltTrackOptionsOnceAfterASync)
{
    // The bridge rebuilds the options after announcing the result, without a
    // signal; a file held at that moment is mixed by the rebuilt options.
    auto clip = app_tests::movie("/m/A001.mov", 10, 25, 2);
    const auto v = segment(clip, 0, 10);
    host.bridge.sync_to(app_tests::sync_result({{v}}, {}, {{0, 10, {v}}}));
    host.video->play_video_file_async(host.manager.groups().front()->files.front(), true, 0.0);
    EXPECT_TRUE(host.video->lavfi_complex().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(host.video->lavfi_complex().isEmpty());
}

TEST_F(Manager, TicksLoadResumeAndStopTheSegmentsInTheirTime)
{
    // A movie, and two sound segments of one track touching at 5 s.
    auto clip = app_tests::movie("/m/A001.mov", 10);
    auto wav = app_tests::sound("/m/S01.wav", 20);
    const auto v = segment(clip, 0, 8), first = segment(wav, 0, 5, 0, 1), second = segment(wav, 5, 5, 12, 1);
    host.bridge.sync_to(app_tests::sync_result({{v}}, {{first, second}}, {{0, 10, {v, first, second}}}));
    Player* sound = host.audio(0);
    host.manager.toggle_play_pause();
    host.tick_at(1.0);
    ASSERT_TRUE(host.video->media_file && sound->media_file);
    EXPECT_EQ(host.video->media_file->filepath, "/m/A001.mov");
    EXPECT_EQ(app_tests::port_of(host.video)->written("mute").value(0), "yes");  // the sound comes from the audio players
    EXPECT_EQ(host.page(), 0);

    // Steady: play requests only.
    app_tests::port_of(host.video)->clear();
    app_tests::port_of(sound)->clear();
    host.tick_at(2.0);
    EXPECT_EQ(app_tests::port_of(host.video)->commands.size(), 0);
    EXPECT_EQ(app_tests::port_of(host.video)->written("pause"), QList<QVariant>{false});
    EXPECT_EQ(app_tests::port_of(sound)->commands.size(), 0);

    // Into the second segment: the player stops and loads it at its file position.
    follow(5.5);
    host.tick_at(5.5);
    EXPECT_EQ(sound->media_file->segment_id, QString::fromStdString(second.segmentId));
    EXPECT_DOUBLE_EQ(sound->current_time(), 12.5);
    EXPECT_GE(app_tests::port_of(sound)->count("stop"), 1);

    // Past the video segment: the video player is stopped and empty, the audio page shows.
    follow(8.5);
    host.tick_at(8.5);
    EXPECT_FALSE(host.video->media_file);
    EXPECT_TRUE(sound->media_file);
    EXPECT_EQ(host.page(), 1);
}

// Every quarter second of playing each player's own position is asked and
// compared with the timeline at the moment of asking.
TEST_F(Manager, AStrayingPlayerIsSlowedSpedUpOrPlacedAgain)
{
    auto clip = app_tests::movie("/m/A001.mov", 30);
    auto wav = app_tests::sound("/m/S01.wav", 30);
    const auto v = segment(clip, 0, 30), a = segment(wav, 0, 30, 0, 1);
    host.bridge.sync_to(app_tests::sync_result({{v}}, {{a}}, {{0, 30, {v, a}}}));
    Player* sound = host.audio(0);
    host.manager.toggle_play_pause();
    host.tick_at(0.0);
    ASSERT_TRUE(host.video->media_file && sound->media_file);
    app_tests::RecordingPort* sound_port = app_tests::port_of(sound);
    app_tests::RecordingPort* video_port = app_tests::port_of(host.video);
    const auto measure_at = [&](double t, double sound_at, double queued_frame) {
        sound_port->answers = {{"audio-pts", sound_at}, {"time-pos", sound_at}};
        video_port->answers = {{"time-pos", queued_frame}, {"container-fps", 25.0}};
        sound_port->clear();
        video_port->clear();
        host.tick_at(t);
        QTest::qWait(30);  // the replies are taken on the players' 10 ms poll
    };

    // Not yet restarted after its load: not asked.
    measure_at(0.3, 0.3, 0.34);
    EXPECT_TRUE(sound_port->written("speed").isEmpty());
    emit sound_port->playbackRestart();
    emit video_port->playbackRestart();

    struct Case {
        double sound_at;  // the sound's and the queued frame's offsets from the timeline
        double queued;
        std::optional<double> sound_speed;  // the speed written, if any
        std::optional<double> video_speed;
        int sound_seeks;
    };
    const Case cases[] = {
        {0.0, 0.04, {}, {}, 0},            // in step: the frame on screen holds the timeline
        {0.03, 0.04, 0.97, {}, 0},         // sound 30 ms ahead: slower
        {-0.02, 0.08, 1.02, 0.96, 0},      // sound behind: faster; the picture a frame ahead: slower
        {0.005, 0.04, 1.0, 1.0, 0},        // back in step: normal speed again
        {-0.5, 0.04, {}, {}, 1},           // far behind: placed again by a seek
    };
    const auto expect_speed = [](const QList<QVariant>& written, std::optional<double> speed) {
        ASSERT_EQ(written.size(), speed ? 1 : 0);
        if (speed) {
            EXPECT_NEAR(written.front().toDouble(), *speed, 1e-9);
        }
    };
    double t = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound_at);
        measure_at(t, t + c.sound_at, t + c.queued);
        expect_speed(sound_port->written("speed"), c.sound_speed);
        expect_speed(video_port->written("speed"), c.video_speed);
        EXPECT_EQ(sound_port->count("seek"), c.sound_seeks);
        if (c.sound_seeks) {
            EXPECT_NEAR(sound_port->commands.back().value(1).toDouble(), t, 1e-9);
        }
        t += 1.0;
    }

    // A pause ends every correction and drops what is still asked.
    emit sound_port->playbackRestart();
    measure_at(t, t + 0.03, t + 0.04);
    ASSERT_NEAR(sound->speed(), 0.97, 1e-9);
    host.manager.toggle_play_pause();
    EXPECT_EQ(sound->speed(), 1.0);
    EXPECT_EQ(sound_port->written("speed").value(1), 1.0);
}

TEST_F(Manager, NewSegmentsJoinTheFurthestPlayerOfTheGroup)
{
    auto clip = app_tests::movie("/m/A001.mov", 30);
    auto wav = app_tests::sound("/m/S01.wav", 30);
    const auto v = segment(clip, 0, 30), a = segment(wav, 12, 10, 0, 1);
    host.bridge.sync_to(app_tests::sync_result({{v}}, {{a}}, {{0, 30, {v, a}}}));
    host.manager.toggle_play_pause();
    host.tick_at(12.0);
    ASSERT_TRUE(host.audio(0)->media_file);
    host.manager.reset_players();
    host.video->play_video_file_async(host.manager.groups().front()->files.front(), true, 12.4);
    host.manager.play_group(*host.manager.groups().front(), 12.38);
    EXPECT_NEAR(host.audio(0)->current_time(), 0.4, 1e-9);
    // With the clock's own time the players are placed for it exactly.
    host.manager.reset_players();
    host.video->play_video_file_async(host.manager.groups().front()->files.front(), true, 12.4);
    host.manager.play_group(*host.manager.groups().front(), 12.38, true, true);
    EXPECT_NEAR(host.audio(0)->current_time(), 0.38, 1e-9);
    EXPECT_TRUE(host.audio(0)->is_paused());
}

TEST_F(Manager, FailuresPauseAndMissingPlayersAreSkipped)
{
    auto clip = app_tests::movie("/m/A001.mov", 10);
    auto wav = app_tests::sound("/m/S01.wav", 10);
    const auto v = segment(clip, 0, 10), a = segment(wav, 0, 10, 0, 1);
    host.bridge.sync_to(app_tests::sync_result({{v}}, {{a}}, {{0, 10, {v, a}}}));
    host.manager.toggle_play_pause();
    host.tick_at(1.0);
    host.video->show_video_screen();
    // Each failure also tells the user, over the window, that the file does not play.
    const auto told = [this] {
        QPointer<Toast> toast = ToastManager::instance().info_bar;
        const bool shown = toast && toast->parentWidget() == host.video->window() &&
                           toast->content == "This file cannot be played. It may have been moved or deleted.";
        if (toast) toast->close();
        return shown;
    };
    emit host.audio(0)->playback_failed(host.audio(0));
    EXPECT_TRUE(host.manager.is_paused());
    EXPECT_EQ(host.page(), 0);
    EXPECT_TRUE(told());
    host.manager.play();
    emit host.video->playback_failed(host.video);
    EXPECT_TRUE(host.manager.is_paused());
    EXPECT_EQ(host.page(), 2);
    EXPECT_TRUE(told());

    // A video that cannot be asked to load pauses the timeline and loads no sound.
    host.manager.reset_players();
    app_tests::port_of(host.video)->refuse_property = "mute";
    host.manager.play();
    host.tick_at(2.0);
    EXPECT_TRUE(host.manager.is_paused());
    EXPECT_FALSE(host.video->media_file);
    EXPECT_FALSE(host.audio(0)->media_file);
    app_tests::port_of(host.video)->refuse_property.clear();

    // A segment mapped to a player that does not exist is skipped, the rest plays.
    host.manager.audio_file_track_indices[QString::fromStdString(a.segmentId)] = 7;
    host.manager.play();
    host.tick_at(3.0);
    EXPECT_FALSE(host.manager.is_paused());
    EXPECT_TRUE(host.video->media_file);
    EXPECT_FALSE(host.audio(0)->media_file);
}

TEST_F(Manager, DroppingTheResultOrTheLastFileResetsTheTransport)
{
    auto wav = app_tests::sound("/m/S01.wav", 10);
    const auto a = segment(wav, 0, 10, 0, 1);
    host.bridge.sync_to(app_tests::sync_result({}, {{a}}, {{0, 10, {a}}}));
    host.manager.toggle_play_pause();
    host.tick_at(2.0);
    host.bridge.reset_sync_info();
    EXPECT_FALSE(host.manager.is_timer_running());
    EXPECT_FALSE(host.video->play_btn->isChecked());
    EXPECT_EQ(host.video->tc_label->text(), "00:00:00:000");
    EXPECT_EQ(host.page(), 2);
    EXPECT_EQ(host.manager.total_slider()->maximum(), 0);
    EXPECT_TRUE(host.audio(0)->media_file);  // kept, paused
    EXPECT_TRUE(host.audio(0)->is_paused());

    host.bridge.remove_files({"/m/S01.wav"});
    EXPECT_FALSE(host.audio(0)->media_file);
    EXPECT_EQ(host.manager.total_slider()->value(), 0);
}

TEST_F(Manager, TimecodeAndPageFollowTheShownFile)
{
    auto clip = app_tests::movie("/m/A001.R3D", 10, 25);
    auto wav = app_tests::sound("/m/S01.wav", 10, 0);  // no timecode rate of its own
    const auto v = segment(clip, 0, 10, 2), a = segment(wav, 0, 20, 0, 1);
    host.bridge.sync_to(app_tests::sync_result({{v}}, {{a}}, {{0, 20, {v, a}}}));
    host.manager.jump_to(4000);
    EXPECT_EQ(host.video->tc_label->text(), "01:00:06:00");  // its timecode at file position 6 s
    EXPECT_EQ(host.page(), 2);  // a RED file: the black page though a video plays
    host.manager.jump_to(12000);
    EXPECT_EQ(host.page(), 1);  // only sound plays
    // Hiding the video track: the sound file is the timecode file now.
    host.bridge.track_options().video_tracks["/m/A001.R3D"][0].mute = true;
    host.bridge.raise_track_options_changed();
    host.manager.jump_to(4000);
    EXPECT_EQ(host.page(), 1);
}

TEST_F(Manager, OneFileAlonePlaysWithItsOwnSound)
{
    auto clip = app_tests::movie("/m/A001.mov", 12.3456, 25, 1);
    auto silent = app_tests::movie("/m/B001.mov", 5, 25, 0);
    auto wav = app_tests::sound("/m/S01.wav", 10);
    const auto v = segment(clip, 0, 10), a = segment(wav, 0, 10, 0, 1);
    host.bridge.sync_to(app_tests::sync_result({{v}}, {{a}}, {{0, 10, {v, a}}}));
    host.bridge.files().insert("/m/B001.mov", silent);

    host.manager.start_single_file("/m/missing.mov");
    EXPECT_FALSE(host.manager.is_single_file_mode());

    host.manager.start_single_file("/m/A001.mov");
    EXPECT_TRUE(host.manager.is_single_file_mode());
    EXPECT_EQ(host.manager.total_slider()->maximum(), 12346);
    host.tick_at(0.5);
    ASSERT_TRUE(host.video->media_file);
    EXPECT_EQ(app_tests::port_of(host.video)->written("mute").value(0), "no");
    EXPECT_EQ(host.page(), 0);

    // A drag keeps the player and only moves it.
    host.manager.on_total_slider_moved(3000);
    EXPECT_TRUE(host.video->media_file);
    EXPECT_DOUBLE_EQ(host.video->current_time(), 3.0);

    app_tests::port_of(host.video)->clear();
    host.manager.start_single_file("/m/B001.mov");
    host.tick_at(1.0);
    ASSERT_TRUE(host.video->media_file);
    EXPECT_TRUE(app_tests::port_of(host.video)->written("mute").contains(QStringLiteral("yes")));  // no sound of its own
    host.manager.start_single_file("/m/S01.wav");
    host.tick_at(1.5);
    EXPECT_TRUE(host.audio(0)->media_file);
    EXPECT_EQ(host.page(), 1);

    // The play-head of the track panel leaves the mode.
    host.manager.on_overall_progress_changed(0.5);
    EXPECT_FALSE(host.manager.is_single_file_mode());
    EXPECT_DOUBLE_EQ(host.manager.current_time(), 5);
}

TEST(PlaybackSingleFile, ChannelVolumesOfTheFileAlone)
{
    app_tests::SyncBridge::installed();
    auto file = app_tests::sound("/m/S01.wav", 10, 25, 8);
    file->audioTracks[0].channelMuteMask = 3;
    file->audioTracks[0].channelMuteMaskExpand = {4, 9};
    auto& settings = ConfigurationManager::instance().sync_settings;
    const MediaFilePtr media = create_media_file("/m/S01.wav", file, 0, 10, 0);
    const struct {
        bool mute_timecode;
        QList<double> volumes;
    } cases[] = {{true, {0.5, 0.5, 0, 0, 0.5, 0.5, 0.5, 0.5}}, {false, QList<double>(8, 0.5)}};
    for (const auto& c : cases) {
        settings.set_mute_audio_timecode_enabled(c.mute_timecode);
        const TrackOptions options = PlayerSyncManager::make_track_options_from_file(*media);
        const QList<AudioTrackOptions> tracks = options.audio_tracks.value("/m/S01.wav");
        ASSERT_EQ(tracks.size(), 1);
        QList<double> volumes;
        for (const auto& v : tracks[0].channel_volumes) volumes << channel_volume_value(v);
        EXPECT_EQ(volumes, c.volumes) << c.mute_timecode;
    }
    settings.set_mute_audio_timecode_enabled(true);
}

TEST_F(Manager, VolumePopupSetsEveryPlayerAndFreesItself)
{
    auto wav = app_tests::sound("/m/S01.wav", 10);
    const auto a = segment(wav, 0, 10, 0, 1);
    host.bridge.sync_to(app_tests::sync_result({}, {{a}}, {{0, 10, {a}}}));
    host.window.show();
    QPointer<VolumeController> popup = host.manager.show_volume_controller();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->slider->value(), 100);
    EXPECT_TRUE(app_tests::port_of(host.audio(0))->written("volume").isEmpty());  // opening changes nothing
    app_tests::save_screen(popup, "playback_volume_popup");

    const struct {
        int position, percent;
    } cases[] = {{29, 28}, {57, 56}, {58, 57}, {50, 50}, {0, 0}};
    for (const auto& c : cases) {
        popup->slider->setValue(c.position);
        EXPECT_EQ(host.video->volume_percent(), c.percent);
        EXPECT_EQ(host.audio(0)->volume_percent(), c.percent);
    }
    EXPECT_EQ(host.video->volume_btn->icon().cacheKey() != 0, true);
    popup->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popup);
    host.manager.set_volume(0.58);
    QPointer<VolumeController> again = host.manager.show_volume_controller();
    EXPECT_EQ(again->slider->value(), 57);
    again->close();

    // Centred above the button, 6 pixels over it; the left edge rounds down.
    EXPECT_EQ(VolumeController::placement({100, 200}, 20, {15, 90}), QPoint(103, 104));
    EXPECT_EQ(VolumeController::placement({100, 200}, 20, {25, 90}), QPoint(98, 104));
}

TEST(PlaybackManagerLife, ItsConnectionsEndWithIt)
{
    auto& bridge = app_tests::SyncBridge::installed();
    QWidget window;
    Player* video = app_tests::recording_player(&window, true, 0);
    {
        PlayerSyncManager manager(video, [](QWidget* parent, int i) {
            return app_tests::recording_player(parent, false, i);
        });
    }
    auto wav = app_tests::sound("/m/S01.wav", 10);
    const auto a = segment(wav, 0, 10, 0, 1);
    bridge.sync_to(app_tests::sync_result({}, {{a}}, {{0, 10, {a}}}));
    bridge.raise_track_options_changed();
    bridge.reset_sync_info();
    video->play_btn->click();
    EXPECT_EQ(window.findChildren<Player*>().size(), 1);  // no audio player was made
    bridge.forget();
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
