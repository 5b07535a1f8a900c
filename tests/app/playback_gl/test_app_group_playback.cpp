// The main window plays a sync group with the real libmpv: Space starts the
// players in its player slot, the track panel's play-head moves with them, and
// Space pauses them all. Positions are each player's own ("time-pos"). Sound
// goes to libmpv's null output.

#include <QTest>

#include "app.h"
#include "app_test_support.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "lumaview/widget_test_main.h"
#include "main_window.h"
#include "media_fixtures.h"
#include "playback_test_support.h"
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
        s_folder = new fixtures::TempDir;
        s_clip = s_folder->file("A001.mov");
        s_sound1 = s_folder->file("S01.wav");
        s_sound2 = s_folder->file("S02.wav");
        s_made = app_tests::make_group_media(s_clip, s_sound1, s_sound2);
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override
    {
        ASSERT_TRUE(s_made) << "ffmpeg could not make the media";
        bridge = &app_tests::SyncBridge::installed();
        ConfigurationManager::instance().app_settings.set_language(LanguageManager::Language::English);
        window = std::make_unique<MainWindow>();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        app = window->app();
        manager = app->player_manager;
        app->player->mpv_port()->set_property_async("ao", QStringLiteral("null"));
    }
    void TearDown() override
    {
        window.reset();
        bridge->forget();
    }

    void press(const char* key) { QTest::keySequence(window.get(), QKeySequence(QString::fromLatin1(key))); }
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

    static fixtures::TempDir* s_folder;
    static std::string s_clip, s_sound1, s_sound2;
    static bool s_made;
    app_tests::SyncBridge* bridge = nullptr;
    std::unique_ptr<MainWindow> window;
    App* app = nullptr;
    PlayerSyncManager* manager = nullptr;
};
fixtures::TempDir* AppGroupPlayback::s_folder = nullptr;
std::string AppGroupPlayback::s_clip, AppGroupPlayback::s_sound1, AppGroupPlayback::s_sound2;
bool AppGroupPlayback::s_made = false;

}  // namespace

TEST_F(AppGroupPlayback, SpaceStartsTheGroupThePlayHeadFollowsAndSpacePausesIt)
{
    // The picture from 0 to 7 s, the first sound over the whole 10 s, the
    // second from 2 to 8 s starting 1 s into its file.
    const auto clip = app_tests::movie(s_clip, 10, 0), sound1 = app_tests::sound(s_sound1, 10, 0),
               sound2 = app_tests::sound(s_sound2, 10, 0);
    const auto v = segment(clip, 0, 7), a1 = segment(sound1, 0, 10, 0, 1), a2 = segment(sound2, 2, 6, 1, 1);
    bridge->sync_to(app_tests::sync_result({{v}}, {{a1}, {a2}}, {{0, 10, {v, a1, a2}}}));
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
    app_tests::save_screen(window.get(), "main_window_playing");

    press("Space");
    ASSERT_TRUE(manager->is_paused());
    const double paused_at = play_head_ms();
    QList<double> before;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (before = own_timeline_positions()).size() == 3; }, kTimeoutMs));
    QTest::qWait(500);
    const QList<double> after = own_timeline_positions();
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], kFrame) << "player " << i << " went on playing";
    EXPECT_EQ(play_head_ms(), paused_at);
}

int main(int argc, char** argv)
{
    app_tests::test_settings_folder();
    clavory::register_resources();
    return run_widget_tests(argc, argv, true);
}
