// The player panel with the real libmpv: a generated clip with two sound
// tracks plays through the two-track audio graph, and a file that cannot be
// opened is reported and stopped. Sound goes to libmpv's null output.

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <QVBoxLayout>

#include "app_test_support.h"
#include "lumaview/widget_test_main.h"
#include "media_fixtures.h"
#include "components/toggle_button.h"
#include "lumaview/mpvvideowidget.h"
#include "player/player.h"
#include "resources.h"
#include "player_test_support.h"

using namespace clavory;

namespace {

// Drives real playback in a Player panel and checks what comes back through signals and getters.
// The suite makes one folder and one clip for its tests, while SetUp builds a fresh window and
// panel for each of them. Loading is asynchronous, so a test sets up its spies, asks for the file,
// and then runs the event loop until fileLoaded or playback_failed arrives. This limit bounds
// those waits, so a player that never answers ends in a failed check instead of a hang.
constexpr int kTimeoutMs = 30000;

class PlayerPlayback : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app_tests::QuietBridge::installed();
        clavory::register_resources();
        s_folder = new fixtures::TempDir;
        s_clip = QString::fromStdString(s_folder->file("two_tracks.mov"));
        // The -map options keep the picture and both tones; without them ffmpeg would take a
        // single sound stream. The sine source is mono, so -ac 2 turns each tone into stereo,
        // matching the two channel volumes in both_tracks.
        s_made = fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=10", "-f", "lavfi",
                                      "-i", "sine=frequency=440:duration=10", "-f", "lavfi", "-i",
                                      "sine=frequency=880:duration=10", "-map", "0", "-map", "1", "-map", "2", "-c:v",
                                      "mpeg4", "-q:v", "5", "-c:a", "pcm_s16le", "-ac", "2", s_clip.toStdString()});
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override
    {
        // Checked here rather than in SetUpTestSuite, because a fatal failure in SetUp keeps the
        // test body from running without its clip.
        ASSERT_TRUE(s_made) << "ffmpeg could not make the clip";
        // In a window of the program's style sheet, as the main window holds it.
        host = std::make_unique<QWidget>();
        app_tests::style_as_main_window(host.get());
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new Player(host.get());
        layout->addWidget(panel);
        // Set before a file is loaded, so playback does not depend on a sound device. Reaching the
        // port this way also brings the video widget into the window, as the fresh panel below
        // shows.
        panel->mpv_port()->set_property_async("ao", QStringLiteral("null"));
        host->resize(640, 460);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // The description is built by hand and has to agree with the ffmpeg call: 320 by 180, no
    // rotation, two stereo tracks, mpeg4.
    static MediaFilePtr clip(const QString& path) { return app_tests::make_media_file(path, 320, 180, 0, 2, "mpeg4"); }

    static TrackOptions both_tracks(const QString& path)
    {
        AudioTrackOptions track;
        track.channel_volumes = {0.5, 0.5};
        TrackOptions options;
        options.audio_tracks[path] = {track, track};
        return options;
    }

    static fixtures::TempDir* s_folder;
    static QString s_clip;
    static bool s_made;
    std::unique_ptr<QWidget> host;
    Player* panel = nullptr;
};
fixtures::TempDir* PlayerPlayback::s_folder = nullptr;
QString PlayerPlayback::s_clip;
bool PlayerPlayback::s_made = false;

}  // namespace

TEST_F(PlayerPlayback, AClipWithTwoSoundTracksPlaysThroughTheMix)
{
    QSignalSpy loaded(panel->mpv_port(), &MpvPort::fileLoaded);
    QSignalSpy failed(panel, &Player::playback_failed);
    panel->play_video_file_async(clip(s_clip), false, 2.0, both_tracks(s_clip));
    // The graph can be read at once, before the event loop has run. Two tracks make amix take two
    // inputs, and [ao] is the label libmpv reads the sound from.
    EXPECT_TRUE(panel->lavfi_complex().endsWith("amix=inputs=2[ao]")) << panel->lavfi_complex().toStdString();

    // Either signal ends the wait, so a refused graph shows up in the next check without sitting
    // out the 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, kTimeoutMs))
        << "the file never loaded";
    ASSERT_TRUE(failed.isEmpty()) << "libmpv refused the graph";
    EXPECT_EQ(panel->filepath(), s_clip);
    EXPECT_EQ(panel->loadfile_takes_playlist_index(), false);  // libmpv 0.35 takes url, flags, options
    panel->play_async();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->current_time() > 3.0; }, kTimeoutMs))
        << "playback stood still at " << panel->current_time();
    EXPECT_TRUE(failed.isEmpty());
    // The file carries no rotation: the check confirms it as it is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->rotation_stage() == "stable"; }, kTimeoutMs))
        << panel->rotation_stage().toStdString();

    // No playback manager runs here, so the test itself fills in the controls before the picture
    // is saved. The slider value is in milliseconds: 3.2 s becomes 3200.
    panel->set_total_slider_range(10);
    panel->set_total_slider_value(panel->current_time() * 1000);
    panel->set_timecode(QStringLiteral("01:00:03:00"));
    panel->remove_controller_opacity();
    panel->setEnabled(true);
    panel->play_btn->setChecked(true);  // as the playback manager shows playing
    app_tests::save_screen(host.get(), "player_panel_playing");
}

// A window keeps its plain drawing until its video panel first plays: an OpenGL
// widget in it turns the composition of every repaint over to OpenGL.
TEST_F(PlayerPlayback, TheVideoWidgetJoinsTheWindowWhenThePanelFirstPlays)
{
    // A separate panel is needed because SetUp has already used the port of the fixture's panel.
    // Without a parent it is a window itself, so windowHandle() answers for it directly.
    Player fresh;
    fresh.resize(640, 460);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    QTest::qWait(50);
    EXPECT_EQ(fresh.findChild<MpvVideoWidget*>(), nullptr);
    EXPECT_EQ(fresh.windowHandle()->surfaceType(), QSurface::RasterSurface);

    // A stop (every removal of clips stops the players) reaches libmpv alone.
    fresh.stop_async();
    QTest::qWait(20);
    EXPECT_EQ(fresh.findChild<MpvVideoWidget*>(), nullptr);
    EXPECT_EQ(fresh.windowHandle()->surfaceType(), QSurface::RasterSurface);

    fresh.mpv_port()->set_property_async("ao", QStringLiteral("null"));
    auto* video = fresh.findChild<MpvVideoWidget*>();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isVisible());
    QSignalSpy loaded(fresh.mpv_port(), &MpvPort::fileLoaded);
    QSignalSpy failed(&fresh, &Player::playback_failed);
    fresh.play_video_file_async(clip(s_clip), false, 1.0, both_tracks(s_clip));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, kTimeoutMs));
    ASSERT_TRUE(failed.isEmpty());
    EXPECT_EQ(fresh.windowHandle()->surfaceType(), QSurface::OpenGLSurface);

    // The picture reaches the panel: the test pattern is anything but black.
    const auto coloured = [&] {
        const QImage frame = video->grabFramebuffer();
        if (frame.isNull()) return false;
        int lit = 0;
        // Samples the middle row at sixteenths of the width: 640 pixels give x = 0, 40 and so on
        // up to 600, which is 16 samples. At least five must be brighter than 40, so one stray
        // bright spot does not pass.
        for (int x = 0; x < frame.width(); x += frame.width() / 16)
            lit += qGray(frame.pixel(x, frame.height() / 2)) > 40;
        return lit > 4;
    };
    EXPECT_TRUE(QTest::qWaitFor(coloured, kTimeoutMs)) << "the video panel stayed black";
}

TEST_F(PlayerPlayback, AFileThatCannotBeOpenedIsReportedAndStopped)
{
    QSignalSpy failed(panel, &Player::playback_failed);
    const QString missing = QString::fromStdString(s_folder->file("missing.mov"));
    panel->play_video_file_async(clip(missing), false, 0.0, both_tracks(missing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, kTimeoutMs)) << "no failure was reported";
    EXPECT_EQ(failed.front().front().value<Player*>(), panel);
    EXPECT_FALSE(panel->media_file);
    EXPECT_EQ(panel->filepath(), std::nullopt);
    EXPECT_TRUE(panel->is_paused());
    EXPECT_EQ(panel->rotation_stage(), "idle");

    // The panel plays the next file as before.
    QSignalSpy loaded(panel->mpv_port(), &MpvPort::fileLoaded);
    // The wait below looks at loaded alone, since failed still holds the entry of the missing file
    // and would end it at once.
    panel->play_video_file_async(clip(s_clip), false, 0.0, both_tracks(s_clip));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, kTimeoutMs));
}

TEST_F(PlayerPlayback, AnAudioPanelPlaysTheOneTrackOfItsSegment)
{
    Player audio(nullptr, false, 1);
    audio.mpv_port()->set_property_async("ao", QStringLiteral("null"));
    auto second = std::make_shared<MediaFile>(*clip(s_clip));
    second->audio_track_id = 2;
    QSignalSpy loaded(audio.mpv_port(), &MpvPort::fileLoaded);
    QSignalSpy failed(&audio, &Player::playback_failed);
    audio.play_audio_file_async(second, 1.0, both_tracks(s_clip));
    // One track needs no amix: aid2 comes from the track id set above, the 0.5 factors from
    // both_tracks. A sample of 0.8 left and 0.2 right gives 0.5 on both sides.
    EXPECT_EQ(audio.lavfi_complex(), "[aid2]pan=stereo|c0=0.5*c0+0.5*c1|c1=0.5*c0+0.5*c1[ao]");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, kTimeoutMs))
        << "the file never loaded";
    ASSERT_TRUE(failed.isEmpty()) << "libmpv refused the graph";
    audio.play_async();
    EXPECT_TRUE(QTest::qWaitFor([&] { return audio.current_time() > 2.0; }, kTimeoutMs))
        << "playback stood still at " << audio.current_time();
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(audio.rotation_stage(), "idle");
}

int main(int argc, char** argv)
{
    app_tests::test_settings_folder();
    return run_widget_tests(argc, argv, true, app_tests::use_program_look);
}
