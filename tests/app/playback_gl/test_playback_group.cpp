// Group playback with the real libmpv: a generated 10 s clip and two sound
// files in one group play in step. Every position is read back from each
// player's own libmpv ("time-pos"), not from what was asked. Sound goes to
// libmpv's null output.

#include <functional>

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app_test_support.h"
#include "components/toggle_button.h"
#include "lumaview/widget_test_main.h"
#include "media_fixtures.h"
#include "playback_test_support.h"
#include "resources.h"
#include "player/player.h"
#include "player/player_sync_manager.h"
#include "player/sync_drift.h"

using namespace clavory;
using app_tests::segment;

namespace {

constexpr int kTimeoutMs = 30000;
constexpr double kFrame = 1.0 / 25;

// The timeline: the clip's picture from 0 to 7 s, the first sound file over
// the whole 10 s, the second from 2 to 8 s starting 1 s into its file.
class GroupPlayback : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        clavory::register_resources();
        s_media = std::make_unique<app_tests::GroupMedia>();
        s_long_sound = s_media->folder.file("S03.wav");
        s_long_made =
            fixtures::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=660:duration=40", "-ac", "2", s_long_sound});
    }
    static void TearDownTestSuite() { s_media.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_media->made && s_long_made) << "ffmpeg could not make the media";
        bridge = &app_tests::SyncBridge::installed();
        window = std::make_unique<QWidget>();
        app_tests::style_as_main_window(window.get());
        auto* layout = new QVBoxLayout(window.get());
        video = new Player(window.get());
        layout->addWidget(video);
        video->mpv_port()->set_property_async("ao", QStringLiteral("null"));
        manager = std::make_unique<PlayerSyncManager>(video);
        window->resize(640, 460);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        manager.reset();
        window.reset();
        bridge->forget();
    }

    void sync(const std::string& second_sound)
    {
        clip = app_tests::movie(s_media->clip, 10, 0);
        sound1 = app_tests::sound(s_media->sound1, 10, 0);
        sound2 = app_tests::sound(second_sound, 10, 0);
        const auto v = segment(clip, 0, 7), a1 = segment(sound1, 0, 10, 0, 1), a2 = segment(sound2, 2, 6, 1, 1);
        bridge->sync_to(app_tests::sync_result({{v}}, {{a1}, {a2}}, {{0, 10, {v, a1, a2}}}));
        for (const auto& player : manager->audio_players)
            player->mpv_port()->set_property_async("ao", QStringLiteral("null"));
    }

    static std::optional<double> time_pos(Player* player) { return app_tests::own_positions({player}).front(); }

    // Waits until every player that holds a file reports a position within
    // `tolerance` of where the timeline puts it at t.
    bool all_placed(double t, double tolerance, QString* detail)
    {
        return QTest::qWaitFor(
            [&] {
                detail->clear();
                bool ok = true;
                for (Player* player : manager->players()) {
                    if (!player->media_file) continue;
                    const auto pos = time_pos(player);
                    const double expected = player->media_file->source_position(t);
                    *detail += QStringLiteral("%1: %2 for %3; ").arg(player->media_file->filepath)
                                   .arg(pos ? *pos : -1).arg(expected);
                    ok = ok && pos && std::abs(*pos - expected) <= tolerance;
                }
                return ok;
            },
            kTimeoutMs);
    }

    // Waits until every sound player that holds a file sounds within 20 ms of
    // the timeline: its own "audio-pts", where its sound is at the moment of
    // asking, against the timeline then. `on_each_look` runs before each look.
    bool sounds_in_step(QString* detail, const std::function<void()>& on_each_look = {})
    {
        return QTest::qWaitFor(
            [&] {
                if (on_each_look) on_each_look();
                const double now = manager->live_time();
                QList<Player*> sounding;
                for (const auto& player : manager->audio_players)
                    if (player->media_file) sounding << player.data();
                const auto at = app_tests::own_positions(sounding, 5000, QStringLiteral("audio-pts"));
                detail->clear();
                bool ok = !sounding.isEmpty();
                for (int i = 0; i < sounding.size(); ++i) {
                    const double on_timeline = at[i] ? sounding[i]->media_file->timeline_position(*at[i]) : -1;
                    *detail += QStringLiteral("%1 at %2 for %3; ").arg(i).arg(on_timeline).arg(now);
                    ok = ok && at[i] && std::abs(on_timeline - now) <= 0.02;
                }
                return ok;
            },
            kTimeoutMs);
    }

    static inline std::unique_ptr<app_tests::GroupMedia> s_media;
    static inline std::string s_long_sound;
    static inline bool s_long_made = false;
    app_tests::SyncBridge* bridge = nullptr;
    std::unique_ptr<QWidget> window;
    Player* video = nullptr;
    std::unique_ptr<PlayerSyncManager> manager;
    app_tests::FilePtr clip, sound1, sound2;
};

}  // namespace

TEST_F(GroupPlayback, PlayersStandWhereTheTimelinePutsThemAndPlayInStep)
{
    sync(s_media->sound2);
    ASSERT_EQ(manager->audio_players.size(), 2);

    // A paused seek: every player's own position within one frame of its place.
    manager->seek(5.0);
    ASSERT_TRUE(video->media_file && manager->audio_players[0]->media_file && manager->audio_players[1]->media_file);
    QString detail;
    EXPECT_TRUE(all_placed(5.0, kFrame, &detail)) << detail.toStdString();

    // Half a second of playing and more: the players stay within 100 ms of each
    // other. A loaded machine stretches the time they take to get there, so the
    // positions are taken until every player has played past 5.5 s.
    manager->toggle_play_pause();
    ASSERT_FALSE(manager->is_paused());
    QList<double> timeline;
    const QList<Player*> players = manager->players();
    const auto played = [&] {
        timeline.clear();
        const auto positions = app_tests::own_positions(players);
        for (int i = 0; i < players.size(); ++i)
            if (players[i]->media_file && positions[i])
                timeline << players[i]->media_file->timeline_position(*positions[i]);
        return timeline.size() == 3 && *std::min_element(timeline.begin(), timeline.end()) > 5.5;
    };
    ASSERT_TRUE(QTest::qWaitFor(played, kTimeoutMs)) << "the group never played past 5.5 s: " << timeline.size()
                                                     << " players answered";
    const auto [low, high] = std::minmax_element(timeline.begin(), timeline.end());
    EXPECT_LT(*high - *low, 0.1) << *low << " to " << *high;
    app_tests::save_screen(window.get(), "playback_group_video");

    // A paused seek after playing: the picture stands on its frame again, and
    // once playing every sound is where the timeline is. (While paused after
    // such a seek, libmpv with the null output reports the sound about 190 ms
    // short of the place it then resumes from.)
    manager->seek(3.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(time_pos(video).value_or(-1) - 3.0) <= kFrame; }, kTimeoutMs))
        << time_pos(video).value_or(-1);
    manager->toggle_play_pause();
    EXPECT_TRUE(sounds_in_step(&detail)) << "after the paused seek: " << detail.toStdString();

    // Past the picture and the second sound: those players are stopped and
    // empty, the first sound plays on under the audio picture.
    manager->seek(8.5);
    EXPECT_FALSE(video->media_file);
    EXPECT_FALSE(manager->audio_players[1]->media_file);
    ASSERT_TRUE(manager->audio_players[0]->media_file);
    EXPECT_EQ(video->stacked_widget->currentIndex(), 1);
    video->set_total_slider_value(8500);
    app_tests::save_screen(window.get(), "playback_group_audio");
}

// A sound player put off its place while the group plays is brought back: a
// small stray by a gentle change of its speed, a large one by a seek. Where
// each sound is now is its own "audio-pts", compared with the timeline then.
// The strays put the player behind, so the time its seek takes adds to them;
// a 40 s sound leaves time enough to come back on a loaded machine.
TEST_F(GroupPlayback, AStrayingPlayerIsBroughtBackInStep)
{
    const auto long_sound = app_tests::sound(s_long_sound, 40, 0);
    const auto a = segment(long_sound, 0, 40, 0, 1);
    bridge->sync_to(app_tests::sync_result({}, {{a}}, {{0, 40, {a}}}));
    ASSERT_EQ(manager->audio_players.size(), 1);
    manager->audio_players[0]->mpv_port()->set_property_async("ao", QStringLiteral("null"));
    double fastest = 1.0;
    const auto watch_speed = [&] { fastest = std::max(fastest, manager->audio_players[0]->speed()); };
    for (const double stray : {0.08, 0.8}) {
        SCOPED_TRACE(stray);
        manager->seek(stray < DRIFT_RESEEK_THRESHOLD ? 1.0 : 20.0);
        manager->toggle_play_pause();
        QString detail;
        ASSERT_TRUE(sounds_in_step(&detail)) << detail.toStdString();
        Player* straying = manager->audio_players[0];
        straying->seek_async(straying->media_file->source_position(manager->live_time() - stray));
        ASSERT_TRUE(QTest::qWaitFor([&] { return straying->has_restarted(); }, kTimeoutMs));
        const auto off = app_tests::own_positions({straying}, 5000, QStringLiteral("audio-pts")).front();
        ASSERT_TRUE(off);
        const double behind = manager->live_time() - straying->media_file->timeline_position(*off);
        EXPECT_GT(behind, 0.05) << "the stray took effect";
        fastest = 1.0;
        EXPECT_TRUE(sounds_in_step(&detail, watch_speed)) << detail.toStdString();
        if (behind < DRIFT_RESEEK_THRESHOLD) {
            EXPECT_GT(fastest, 1.0) << "behind, it played faster";
        }
        manager->toggle_play_pause();
        EXPECT_EQ(straying->speed(), 1.0) << "a pause ends the correction";
    }
}

TEST_F(GroupPlayback, AMissingFileIsReportedAndPlaybackStops)
{
    sync(s_media->folder.file("missing.wav"));
    manager->seek(3.0);
    Player* missing = manager->audio_players[1];
    QSignalSpy failed(missing, &Player::playback_failed);
    manager->toggle_play_pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, kTimeoutMs)) << "no failure was reported";
    EXPECT_TRUE(manager->is_paused());
    EXPECT_FALSE(manager->is_timer_running());
    EXPECT_FALSE(video->play_btn->isChecked());
    EXPECT_TRUE(missing->is_paused());
}

TEST_F(GroupPlayback, OneFileAlonePlaysFromItsStart)
{
    sync(s_media->sound2);
    manager->start_single_file(QString::fromStdString(s_media->clip));
    ASSERT_TRUE(manager->is_single_file_mode());
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->media_file && time_pos(video).value_or(0) > 1.5; }, kTimeoutMs))
        << "the clip never played";
    EXPECT_EQ(video->stacked_widget->currentIndex(), 0);
    for (const auto& player : manager->audio_players) EXPECT_FALSE(player->media_file);
    app_tests::save_screen(window.get(), "playback_single_file");
}

int main(int argc, char** argv)
{
    app_tests::test_settings_folder();
    return run_widget_tests(argc, argv, true, app_tests::use_program_look);
}
