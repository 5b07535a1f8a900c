// The track panel's play-head over real players: a press or drag on the
// timeline seeks every player, and each one's own libmpv position follows.

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app_test_support.h"
#include "media_fixtures.h"
#include "playback_test_support.h"
#include "player/player.h"
#include "player/player_sync_manager.h"
#include "components/toggle_button.h"
#include "components/track/audio_buttons.h"
#include "track/track_container/playback_link.h"
#include "track/tracks/buttons_list_widget.h"
#include "track/track_container/track_container.h"

using namespace clavory;
using app_tests::segment;

namespace {

constexpr int kTimeoutMs = 30000;
// One frame of the 25 fps test clip, 0.04 s; all_placed allows this much for the sound players
// too.
constexpr double kFrame = 1.0 / 25;

// Puts a real Player and a TrackContainer in one window and links the panel to a
// PlayerSyncManager, so mouse input on the panel reaches libmpv by way of the manager. Each test
// starts from a freshly synced 10 s timeline, while the generated media is made once for the whole
// suite.
class TrackPlayHead : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        clavory::register_resources();
        s_media = std::make_unique<app_tests::GroupMedia>();
    }
    static void TearDownTestSuite() { s_media.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_media->made) << "ffmpeg could not make the media";
        bridge = &app_tests::SyncBridge::installed();
        window = std::make_unique<QWidget>();
        app_tests::style_as_main_window(window.get());
        auto* layout = new QVBoxLayout(window.get());
        video = new Player(window.get());
        layout->addWidget(video);
        panel = new TrackContainer(window.get());
        layout->addWidget(panel);
        video->mpv_port()->set_property_async("ao", QStringLiteral("null"));
        // The player, the panel and the manager with its link to the panel all exist before
        // sync_to below, because the bridge announces the import through signals that a later
        // receiver would miss.
        manager = std::make_unique<PlayerSyncManager>(video);
        connect_track_panel_to_playback(*panel, *manager);
        window->resize(800, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

        clip = app_tests::movie(s_media->clip, 10, 0);
        sound = app_tests::sound(s_media->sound1, 10, 0);
        sound2 = app_tests::sound(s_media->sound2, 10, 0);
        for (const auto& f : {sound, sound2}) f->audioTracks[0].codecName = "pcm_s16le";  // what ffmpeg wrote
        // The picture covers only 0 to 7 s and both sounds the whole 10 s, so at the 5 s and 2.5 s
        // the tests seek to, all three segments are under the play-head.
        const auto v = segment(clip, 0, 7), a = segment(sound, 0, 10, 0, 1), b = segment(sound2, 0, 10, 0, 1);
        bridge->sync_to(app_tests::sync_result({{v}}, {{a}, {b}}, {{0, 10, {v, a, b}}}));
        // The sound players come with the sync, so their output can only be set to null after it.
        for (const auto& player : manager->audio_players)
            player->mpv_port()->set_property_async("ao", QStringLiteral("null"));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The manager goes first because it works on the video player, which the window deletes as
        // its child. The bridge is shared by the whole program and outlives the test, so its sync
        // result is cleared by hand.
        manager.reset();
        window.reset();
        bridge->forget();
    }

    // Every player holding a file reports its own position within a frame of t.
    bool all_placed(double t, QString* detail)
    {
        // Seeks are asynchronous, so the positions are asked for again until one round fits or the
        // time runs out.
        return QTest::qWaitFor(
            [&] {
                // Cleared on each round, so a failure message shows only the last positions read.
                detail->clear();
                bool ok = true;
                for (Player* player : manager->players()) {
                    // Players without a file are skipped, so this would succeed at once if none
                    // held one; callers check media_file first.
                    if (!player->media_file) continue;
                    const auto pos = app_tests::own_positions({player}).front();
                    const double expected = player->media_file->source_position(t);
                    *detail += QStringLiteral("%1: %2 for %3; ")
                                   .arg(player->media_file->filepath)
                                   .arg(pos ? *pos : -1)
                                   .arg(expected);
                    ok = ok && pos && std::abs(*pos - expected) <= kFrame;
                }
                return ok;
            },
            kTimeoutMs);
    }

    static inline std::unique_ptr<app_tests::GroupMedia> s_media;
    app_tests::SyncBridge* bridge = nullptr;
    std::unique_ptr<QWidget> window;
    Player* video = nullptr;
    TrackContainer* panel = nullptr;
    std::unique_ptr<PlayerSyncManager> manager;
    app_tests::FilePtr clip, sound, sound2;
};

}  // namespace

TEST_F(TrackPlayHead, PressAndDragSeekEveryPlayer)
{
    TracksListWidget* area = panel->tracks_frame->track_frame;
    ASSERT_TRUE(area->isEnabled());
    const int width = area->width();
    // Halfway across the 10 s timeline is 5 s. Whole pixels make it inexact: on a 600 px wide area
    // one pixel is about 0.017 s, which the 0.05 s tolerance below covers.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(width / 2, 20));
    ASSERT_TRUE(video->media_file && manager->audio_players.value(0) && manager->audio_players[0]->media_file);
    QString detail;
    // Compared with the manager's actual time rather than 5.0, so pixel rounding does not use up
    // the one-frame tolerance.
    EXPECT_TRUE(all_placed(manager->current_time(), &detail)) << detail.toStdString();
    EXPECT_NEAR(manager->current_time(), 5.0, 0.05);

    // A move event names no button of its own; the held left button goes in the buttons argument,
    // which makes this a drag. A quarter of the width is 2.5 s.
    QMouseEvent move(QEvent::MouseMove, QPointF(width / 4, 20), area->mapToGlobal(QPointF(width / 4, 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(width / 4, 20));
    EXPECT_NEAR(manager->current_time(), 2.5, 0.05);
    EXPECT_TRUE(all_placed(manager->current_time(), &detail)) << detail.toStdString();
    app_tests::save_screen(window.get(), "track_panel_with_player");
}

TEST_F(TrackPlayHead, MutingOneRowOrSoloingAnotherSilencesThatPlayer)
{
    TracksListWidget* area = panel->tracks_frame->track_frame;
    // Seeks to the middle, where both sounds have a segment, so that both sound players hold a
    // file before they are asked about muting.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(area->width() / 2, 20));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(area->width() / 2, 20));
    ASSERT_EQ(manager->audio_players.size(), 2);
    for (const auto& player : manager->audio_players) ASSERT_TRUE(player->media_file);
    // What each sound player's own libmpv says of its output.
    const auto mpv_mute = [&](int index) {
        // Stays empty without a valid answer, and an empty optional equals neither true nor false,
        // so outputs_become cannot take silence for a match.
        std::optional<bool> muted;
        bool answered = false;
        manager->audio_players[index]->request_mpv_properties(
            {{QStringLiteral("mute"), QVariant()}}, [&](const QVariantMap& values) {
                const QVariant value = values.value(QStringLiteral("mute"));
                if (value.isValid()) muted = value.toBool();
                answered = true;
            });
        (void)QTest::qWaitFor([&] { return answered; }, kTimeoutMs);  // unanswered: not muted
        return muted;
    };
    const auto outputs_become = [&](bool first, bool second) {
        // Polled, since a click reaches libmpv asynchronously; the second player is asked only
        // once the first matches.
        return QTest::qWaitFor([&] { return mpv_mute(0) == first && mpv_mute(1) == second; }, kTimeoutMs);
    };
    // Rows 1 and 2 of the left list belong to audio players 0 and 1; the cast gives null if a row
    // is of another type.
    auto* first = qobject_cast<AudioButtons*>(panel->tracks_frame->left_list->item_at(1));
    auto* second = qobject_cast<AudioButtons*>(panel->tracks_frame->left_list->item_at(2));
    ASSERT_TRUE(first && second);
    QSignalSpy changed(bridge, &VantorWrapper::track_options_changed);

    first->mute_button->click();
    EXPECT_TRUE(outputs_become(true, false));
    first->mute_button->click();
    EXPECT_TRUE(outputs_become(false, false));
    // Soloing the second row mutes the first player and leaves the second sounding, the same
    // outputs as muting the first row; a second click lifts it.
    second->_play_btn->click();
    EXPECT_TRUE(outputs_become(true, false));
    second->_play_btn->click();
    EXPECT_TRUE(outputs_become(false, false));
    // One signal for each of the four clicks; the spy was set up after the sync, so nothing from
    // the setup is counted.
    EXPECT_EQ(changed.size(), 4);
}

CLAVORY_APP_X_TEST_MAIN()
