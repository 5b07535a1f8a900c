// The main window plays a sync group with the real libmpv: Space starts the
// players in its player slot, the track panel's play-head moves with them, and
// Space pauses them all. Positions are each player's own ("time-pos"). Sound
// goes to libmpv's null output.

#include <QTest>

#include "app_test_support.h"
#include "app_window_host.h"
#include "lumaview/widget_test_main.h"
#include "media_fixtures.h"
#include "player/player.h"
#include "player/player_sync_manager.h"
#include "track/track_container/track_container.h"
#include "track/tracks/tracks_composition.h"
#include "track/tracks/tracks_list_widget.h"

using namespace clavory;
using app_tests::segment;

namespace {

constexpr int kTimeoutMs = 30000;
constexpr double kFrame = 1.0 / 25;

class AppGroupPlayback : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_media = std::make_unique<app_tests::GroupMedia>();
    }
    static void TearDownTestSuite() { s_media.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_media->made) << "ffmpeg could not make the media";
        ASSERT_TRUE(host.open());
        app = host.app;
        manager = host.manager;
        app->player->mpv_port()->set_property_async("ao", QStringLiteral("null"));
    }

    void press(const char* key) { host.press(key); }
    double play_head_ms() const
    {
        return qobject_cast<TrackContainer*>(app->track_container)->tracks_frame->track_frame->offset();
    }
    // The timeline position of every player that holds a file, from its own libmpv.
    QList<double> own_timeline_positions()
    {
        QList<double> timeline;
        const QList<Player*> players = manager->players();
        const auto positions = app_tests::own_positions(players);
        for (int i = 0; i < players.size(); ++i)
            if (players[i]->media_file && positions[i])
                timeline << players[i]->media_file->timeline_position(*positions[i]);
        return timeline;
    }

    static inline std::unique_ptr<app_tests::GroupMedia> s_media;
    app_tests::AppWindowHost host;
    App* app = nullptr;
    PlayerSyncManager* manager = nullptr;
};

}  // namespace

TEST_F(AppGroupPlayback, SpaceStartsTheGroupThePlayHeadFollowsAndSpacePausesIt)
{
    // The picture from 0 to 7 s, the first sound over the whole 10 s, the
    // second from 2 to 8 s starting 1 s into its file.
    const auto clip = app_tests::movie(s_media->clip, 10, 0), sound1 = app_tests::sound(s_media->sound1, 10, 0),
               sound2 = app_tests::sound(s_media->sound2, 10, 0);
    const auto v = segment(clip, 0, 7), a1 = segment(sound1, 0, 10, 0, 1), a2 = segment(sound2, 2, 6, 1, 1);
    host.bridge.sync_to(app_tests::sync_result({{v}}, {{a1}, {a2}}, {{0, 10, {v, a1, a2}}}));
    ASSERT_EQ(manager->audio_players.size(), 2);
    for (const auto& player : manager->audio_players)
        player->mpv_port()->set_property_async("ao", QStringLiteral("null"));
    QCoreApplication::processEvents();
    ASSERT_EQ(play_head_ms(), 0);

    press("Space");
    ASSERT_FALSE(manager->is_paused());
    // Past 2.5 s every player of the group holds its file and plays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return play_head_ms() > 2500; }, kTimeoutMs)) << "the play-head never moved";
    ASSERT_TRUE(QTest::qWaitFor([&] { return own_timeline_positions().size() == 3; }, kTimeoutMs))
        << "not every player answered with a position";
    EXPECT_EQ(app->player->stacked_widget->currentIndex(), 0) << "the picture shows";
    app_tests::save_screen(host.window.get(), "main_window_playing");

    press("Space");
    ASSERT_TRUE(manager->is_paused()) << "focus on "
                                      << (QApplication::focusWidget()
                                              ? QApplication::focusWidget()->metaObject()->className()
                                              : "nothing");
    const double paused_at = play_head_ms();
    // Paused, every player stands still: a sound player's "time-pos" may still
    // catch up once with where its sound stopped, and then no more.
    const auto standing = [&](int wait_ms) {
        const QList<double> before = own_timeline_positions();
        QTest::qWait(wait_ms);
        const QList<double> after = own_timeline_positions();
        if (before.size() != 3 || after.size() != 3) return false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(after[i] - before[i]) > 0.001) return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return standing(200); }, kTimeoutMs)) << "the players went on playing";
    EXPECT_TRUE(standing(500)) << "a player moved while paused";
    EXPECT_EQ(play_head_ms(), paused_at);
}

int main(int argc, char** argv)
{
    app_tests::test_settings_folder();
    clavory::register_resources();
    return run_widget_tests(argc, argv, true, app_tests::use_program_look);
}
