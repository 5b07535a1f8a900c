// The track panel: its look in each sync state, the zoom, Smart Sync and Keep
// Camera Audio through the bridge, the play-head signals, and a generated day
// synced with the real library.

#include <algorithm>

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "app_test_support.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "common/utils/style_sheet.h"
#include "components/button.h"
#include "components/label.h"
#include "components/slider.h"
#include "components/toggle_button.h"
#include "components/track/audio_buttons.h"
#include "components/track/video_buttons.h"
#include "held_export.h"
#include "media_fixtures.h"
#include "track/track_container/track_container.h"
#include "track/tracks/buttons_list_widget.h"
#include "track_fixtures.h"
#include "track_test_bridge.h"

using namespace clavory;
using track_fixtures::file;
using track_fixtures::segment;

namespace {

// Drives a TrackContainer as a user would, by clicks, slider moves and mouse presses, and checks
// both what it shows and what it asks of the bridge. The Panel tests run on a TrackTestBridge:
// import_day gives it a prepared result and announces an import, a click on Smart Sync turns that
// result into rows, and the bridge's list of syncs shows the arguments passed. The settings and
// the language are process-wide, so SetUp puts them back before each Panel test. The last test
// takes the same path on the VantorWrapper singleton, with media generated by ffmpeg, and empties
// it at the end.
bool dimmed(QWidget* widget) { return qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()) != nullptr; }

// Walks the left column from index 0, so the list runs top to bottom. A widget that is neither
// kind of button row adds nothing, which is why tests that need the exact row count ask the column
// itself.
QStringList row_labels(const TrackContainer& panel)
{
    QStringList labels;
    ButtonsListWidget* column = panel.tracks_frame->left_list;
    for (int i = 0; i < column->count(); ++i) {
        if (auto* video = qobject_cast<VideoButtons*>(column->item_at(i))) labels.append(video->name_button->text());
        if (auto* audio = qobject_cast<AudioButtons*>(column->item_at(i))) labels.append(audio->name_button->text());
    }
    return labels;
}

// A day of 600 s with a recorder running throughout. Segments take a start and a duration: A001
// covers 20 to 220 s and B001 covers 250 to 550 s. The second audio track carries the cameras' own
// sound, so a sync gives two video and two audio rows. The play-head test relies on these numbers.
SyncInfo small_day()
{
    SyncInfo day;
    day.length = 600;
    auto cam_a = file("/day/A001.mov", MediaFileType::Movie, 200, {2}, 160, 90);
    auto cam_b = file("/day/B001.mov", MediaFileType::Movie, 300, {2}, 160, 90);
    auto sound = file("/day/rec_01.wav", MediaFileType::Audio, 600, {4});
    for (const auto& f : {cam_a, cam_b, sound}) day.fileInfoMap[f->sourceURL] = f;
    day.videoSyncTracks = {{segment(cam_a, 20, 200)}, {segment(cam_b, 250, 300)}};
    day.audioSyncTracks = {{segment(sound, 0, 600)}, {segment(cam_a, 20, 200), segment(cam_b, 250, 300)}};
    return day;
}

class Panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings outlive a test, and one test below turns the linear look on. Smart Sync
        // reads both flags, so each test has to start from known values.
        auto& settings = ConfigurationManager::instance().sync_settings;
        settings.set_linear_timeline_mode_enabled(false);
        settings.set_auto_set_groups_enabled(true);
        LanguageManager::instance().set_language(LanguageManager::Language::English, false);
        app_tests::style_as_main_window(&host);
        host.resize(1000, 320);
        panel = new TrackContainer(&host);
        panel->resize(1000, 320);
        host.show();
    }

    // The gallery picture once the new rows are shown.
    void shot(const char* name)
    {
        QCoreApplication::processEvents();
        app_tests::save_screen(panel, name);
    }

    // Only imports: next_result waits in the bridge until a test clicks a sync control. The files
    // are added before the signal goes out, so a slot that looks them up on import_finished finds
    // them.
    void import_day()
    {
        bridge.next_result = small_day();
        for (const auto& [path, f] : bridge.next_result.fileInfoMap) bridge.add_file(f);
        emit bridge.import_finished({});
    }

    // Members are destroyed in reverse order, so the host goes first and takes the panel, its
    // child, with it while the bridge still exists. Keep the bridge declared above the host.
    TrackTestBridge bridge;
    QWidget host;
    TrackContainer* panel = nullptr;
};

}  // namespace

// Walks one panel through the states in sequence, each step starting from what the last one left,
// so the order of the calls below matters.
TEST_F(Panel, LookFollowsTheSyncState)
{
    struct Look {
        bool rows_enabled, button_shown, top_bar_enabled;
        int rows;
    };
    // Reads the panel once pending events are handled. The rules that hold in each state are
    // checked here; the four values that differ between states are returned for the caller to
    // compare.
    const auto look = [&] {
        QCoreApplication::processEvents();
        const bool top = panel->keep_camera_audio_checkbox->isEnabled();
        // Dimmed exactly when disabled; the slider and the zoom label are never dimmed.
        EXPECT_EQ(dimmed(panel->keep_camera_audio_checkbox), !top);
        EXPECT_EQ(dimmed(panel->slider_value_label), !top);
        EXPECT_FALSE(dimmed(panel->zoom_slider));
        EXPECT_EQ(panel->zoom_slider->isEnabled(), top);
        // A slider that cannot move shows it: its handle grey, not white.
        const QImage slider = panel->zoom_slider->grab().toImage();
        // Finds the brightest pixel of the drawn slider on qGray's scale of 0 to 255. A white
        // handle comes out above 240, and a disabled slider must have nothing that bright.
        int lightest = 0;
        for (int y = 0; y < slider.height(); ++y)
            for (int x = 0; x < slider.width(); ++x) lightest = std::max(lightest, qGray(slider.pixel(x, y)));
        EXPECT_EQ(lightest > 240, top) << lightest;
        EXPECT_EQ(panel->zoom_label->isEnabled(), top);
        return Look{panel->tracks_frame->isEnabled(), panel->smart_sync_button->isVisible(), top,
                    panel->tracks_frame->left_list->count()};
    };
    const auto expect = [&](const char* state, Look expected) {
        // The same lines run for each state, so the trace is what tells a failure's state. It is
        // set before look() so that the checks in there carry it too.
        SCOPED_TRACE(state);
        const Look now = look();
        EXPECT_EQ(now.rows_enabled, expected.rows_enabled);
        EXPECT_EQ(now.button_shown, expected.button_shown);
        EXPECT_EQ(now.top_bar_enabled, expected.top_bar_enabled);
        EXPECT_EQ(now.rows, expected.rows);
    };
    expect("start", {false, false, false, 0});
    shot("track_panel_empty");
    import_day();
    // An import alone makes no rows: it only offers the button. The rows and the top bar wait for
    // a sync.
    expect("imported", {false, true, false, 0});
    shot("track_panel_imported");
    LanguageManager::instance().set_language(LanguageManager::Language::Chinese, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->smart_sync_button->text(), QStringLiteral("智能同步"));
    EXPECT_EQ(panel->zoom_label->text(), QStringLiteral("缩放"));
    shot("track_panel_imported_zh");
    LanguageManager::instance().set_language(LanguageManager::Language::English, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->smart_sync_button->text(), "Smart Sync");
    panel->smart_sync_button->click();
    expect("synced", {true, false, true, 4});
    // Another import must not throw away the rows of a finished sync, nor bring the button back
    // over them.
    emit bridge.import_finished({});
    expect("import after a sync", {true, false, true, 4});
    // The files stay when the sync result goes, so the panel returns to its imported look and not
    // to the empty one.
    bridge.reset_sync_info();
    expect("reset", {false, true, false, 0});
    panel->smart_sync_button->click();
    bridge.drop_files();
    // The signal lists a single file, yet the panel has to return to its starting look, with no
    // rows and no button.
    emit bridge.file_removed({"/day/A001.mov"});
    expect("all removed", {false, false, false, 0});
}

// The three cases fit (1 + value / 100) cubed: 50 gives 1.5 cubed, 3.375, and 100 gives 2 cubed,
// 8.
TEST_F(Panel, ZoomScalesTheRowsByAPower)
{
    import_day();
    panel->smart_sync_button->click();
    // At scale 1 the rows are as wide as the viewport, so this width is the base for each expected
    // width; a viewport of 800 pixels would give 2700 at 50%.
    const int host = panel->tracks_frame->scroll->viewport()->width();
    struct Case {
        int value;
        const char* label;
        double scale;
    };
    // Zero comes last so that zooming back out from 8 to 1 is covered as well. The width is read
    // with no event handling in between, so the resize has to happen within setValue.
    for (const Case& c : {Case{50, "50%", 3.375}, Case{100, "100%", 8.0}, Case{0, "0%", 1.0}}) {
        panel->zoom_slider->setValue(c.value);
        EXPECT_EQ(panel->slider_value_label->text(), c.label);
        EXPECT_DOUBLE_EQ(panel->tracks_frame->track_frame->scale(), c.scale);
        EXPECT_EQ(panel->tracks_frame->track_frame->width(), std::lrint(host * c.scale));
        if (c.value == 50) shot("track_panel_zoomed");
    }
}

TEST_F(Panel, SmartSyncTakesTheSavedFlagsAndKeepCameraAudioTheHeldOnes)
{
    import_day();
    // The held third and fourth values, false and true, are the reverse of the saved settings for
    // auto groups and linear mode. The recorded call therefore shows the source of each: type and
    // frame rate from the bridge, both flags from the settings.
    bridge.hold({SyncType::TimeCodeAndUserBits, 23.976, false, true, false});
    panel->smart_sync_button->click();
    ASSERT_EQ(bridge.syncs.size(), 1u);
    EXPECT_EQ(bridge.syncs[0], (TrackTestBridge::SyncCall{SyncType::TimeCodeAndUserBits, 23.976, true, false, false}));
    EXPECT_EQ(row_labels(*panel), (QStringList{"V2", "V1", "A1", "A2"}));
    shot("track_panel_synced");

    QSignalSpy raised(&bridge, &VantorWrapper::track_options_changed);
    QPointer<QWidget> old_row = panel->tracks_frame->left_list->item_at(0);
    // Holds flags that differ from the saved ones again. This time they must come through
    // unchanged, with only the last value, keep camera audio, turned on by the click.
    bridge.hold({SyncType::TimeCodeAndDateTime, 29.97, false, true, false});
    panel->keep_camera_audio_checkbox->click();
    ASSERT_EQ(bridge.syncs.size(), 2u);
    EXPECT_EQ(bridge.syncs[1], (TrackTestBridge::SyncCall{SyncType::TimeCodeAndDateTime, 29.97, false, true, true}));
    EXPECT_TRUE(bridge.is_keep_camera_audio());
    EXPECT_EQ(raised.size(), 1);
    QCoreApplication::processEvents();
    // Called with no event loop running, processEvents leaves objects passed to deleteLater alive.
    // Sending the DeferredDelete events by name deletes them, and the QPointer then reads null if
    // the old row was really let go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old_row.isNull());
    EXPECT_EQ(row_labels(*panel), (QStringList{"V2", "V1", "A1", "A2"}));
    // The camera's own audio is kept now.
    EXPECT_DOUBLE_EQ(channel_volume_value(bridge.track_options().audio_tracks["/day/A001.mov"][0].channel_volumes[0]),
                     0.5);

    // A sync that places nothing keeps the rows; the options are still announced.
    bridge.next_result = SyncInfo{};
    panel->keep_camera_audio_checkbox->click();
    EXPECT_EQ(raised.size(), 2);
    EXPECT_EQ(panel->tracks_frame->left_list->count(), 4);
    // Setting the check state from code starts nothing.
    panel->keep_camera_audio_checkbox->setChecked(true);
    // One sync from the button and two from clicks on the box. A panel that listened to the box's
    // state instead of to clicks would have made a fourth.
    EXPECT_EQ(bridge.syncs.size(), 3u);
}

TEST_F(Panel, KeepCameraAudioIsRefusedOnceWhileAnExportRunsAndTheBoxSpringsBack)
{
    import_day();
    panel->smart_sync_button->click();
    panel->keep_camera_audio_checkbox->click();
    ASSERT_TRUE(bridge.is_keep_camera_audio());
    app_tests::HeldExport export_run(bridge);
    // Without a running export nothing would be refused, and the checks below would say nothing.
    ASSERT_TRUE(export_run.started);
    QSignalSpy refused(&bridge, &VantorWrapper::action_refused);
    QSignalSpy raised(&bridge, &VantorWrapper::track_options_changed);
    const std::size_t syncs = bridge.syncs.size();

    panel->keep_camera_audio_checkbox->click();
    // Exactly one refusal: putting the tick back must not count as another request, which would be
    // refused in its turn.
    EXPECT_EQ(refused.size(), 1);
    EXPECT_TRUE(panel->keep_camera_audio_checkbox->isChecked());
    EXPECT_TRUE(bridge.is_keep_camera_audio());
    EXPECT_EQ(bridge.syncs.size(), syncs);
    EXPECT_EQ(raised.size(), 0);

    // Once the export has ended, the click syncs again.
    export_run.end();
    panel->keep_camera_audio_checkbox->click();
    EXPECT_FALSE(panel->keep_camera_audio_checkbox->isChecked());
    EXPECT_FALSE(bridge.is_keep_camera_audio());
    EXPECT_EQ(bridge.syncs.size(), syncs + 1);
    EXPECT_EQ(refused.size(), 1);
}

TEST_F(Panel, DrawsTheLinearLookAndShowsMutedAndSoloedRows)
{
    import_day();
    ConfigurationManager::instance().sync_settings.set_linear_timeline_mode_enabled(true);
    panel->smart_sync_button->click();
    shot("track_panel_synced_linear");
    // The rows are V2, V1, A1, A2, so index 3 is the cameras' own sound and index 2 the recorder.
    auto* cam_row = qobject_cast<AudioButtons*>(panel->tracks_frame->left_list->item_at(3));
    auto* sound_row = qobject_cast<AudioButtons*>(panel->tracks_frame->left_list->item_at(2));
    ASSERT_TRUE(cam_row && sound_row);
    cam_row->mute_button->click();
    sound_row->_play_btn->click();
    EXPECT_TRUE(bridge.track_options().audio_tracks["/day/A001.mov"][0].mute);
    EXPECT_TRUE(bridge.track_options().audio_tracks["/day/rec_01.wav"][0].solo);
    qobject_cast<VideoButtons*>(panel->tracks_frame->left_list->item_at(0))->btn->click();
    shot("track_panel_muted_soloed");
}

TEST_F(Panel, PlayHeadSignalsCarryPlainValuesBothWays)
{
    import_day();
    panel->smart_sync_button->click();
    QSignalSpy overall(panel, &TrackContainer::overall_progress_changed);
    QSignalSpy files(panel, &TrackContainer::progress_changed);
    TracksListWidget* area = panel->tracks_frame->track_frame;
    // A quarter of 600 s is 150 s, inside A001 (20 to 220 s) and the recorder but before B001
    // starts at 250 s. The tolerance below allows for the press landing on a whole pixel.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(area->width() / 4, 20));
    ASSERT_EQ(overall.size(), 1);
    EXPECT_NEAR(overall[0][0].toDouble(), 0.25, 0.01);
    ASSERT_EQ(files.size(), 1);
    const auto progress = files[0][0].value<FilesProgress>();
    EXPECT_TRUE(progress.value("/day/rec_01.wav").first);
    EXPECT_FALSE(progress.value("/day/B001.mov").first);

    panel->set_overall_progress(0.5);
    EXPECT_DOUBLE_EQ(area->offset(), 300'000);
    // A position set from code is not announced again. Otherwise a player that both reports its
    // position and follows this signal would be made to seek by its own reports.
    EXPECT_EQ(overall.size(), 1);
    panel->set_progress("/day/B001.mov", 0.5);
    // Progress within a file is turned into timeline milliseconds: B001 starts at 250 s and half
    // of its 300 s is 150 s, which makes 400 s.
    EXPECT_DOUBLE_EQ(area->offset(), 400'000);
}

TEST_F(Panel, SmartSyncButtonIsCentred)
{
    // Whatever size the style gives the button: halves of a pixel go to the even side.
    const QSize button = panel->smart_sync_button->size();
    // Half the spare width is 350.5 and then 351.5, which go to 350 and 352. Plain rounding up
    // would give 351 in the first case, and cutting off would give 351 in the second. The spare
    // height of 271 gives 135.5, so 136.
    for (const auto& [spare, x] : {std::pair{701, 350}, std::pair{703, 352}}) {
        panel->resize(button.width() + spare, button.height() + 271);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->smart_sync_button->x(), x);
        EXPECT_EQ(panel->smart_sync_button->y(), 136);
    }
}

// ---- with the real library ----

namespace {

// The row labels a result must show, top to bottom.
QStringList labels_of(const SyncInfo& result)
{
    QStringList labels;
    // Video tracks are stacked with the highest number on top, so the count runs down; audio
    // tracks run up from A1. Two of each give V2, V1, A1, A2.
    for (auto i = result.videoSyncTracks.size(); i > 0; --i) labels.append(QStringLiteral("V%1").arg(i));
    for (size_t i = 1; i <= result.audioSyncTracks.size(); ++i) labels.append(QStringLiteral("A%1").arg(i));
    return labels;
}

// Generates two camera clips and a recorder file. The constructor returns at the first ffmpeg step
// that fails, and made turns true only if the recorder file is written too, so a partly made day
// is skipped and not tested.
struct Day {
    fixtures::TempDir dir;
    QStringList paths;
    bool made = false;
    Day()
    {
        if (!fixtures::haveProgram("ffmpeg")) return;
        // Each clip lasts 4 s and the second starts 2 s after the first, so the two cameras
        // overlap from 10:00:02 to 10:00:04.
        for (const auto& [name, timecode] : {std::pair{"cam_a.mov", "10:00:00:00"}, std::pair{"cam_b.mov", "10:00:02:00"}}) {
            const std::string path = dir.file(name);
            if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=4", "-f", "lavfi",
                                      "-i", "sine=frequency=440:sample_rate=48000:duration=4", "-ac", "2", "-c:v",
                                      "mpeg4", "-c:a", "pcm_s16le", "-timecode", timecode, path}))
                return;
            paths.append(QString::fromStdString(path));
        }
        fixtures::WaveSpec wave;
        wave.bextDescription = "sSPEED=025.00-ND\r\n";
        wave.timeReference = uint64_t{35999} * 48000;  // 09:59:59:00
        wave.dataBytes = 10 * 48000 * 2;
        const std::string recorder = dir.file("recorder.wav");
        made = fixtures::writeFile(recorder, fixtures::broadcastWave(wave));
        paths.append(QString::fromStdString(recorder));
    }
};

}  // namespace

TEST(PanelWithLibrary, SmartSyncDrawsTheDayAndKeepCameraAudioSyncsAgain)
{
    // Static, so the temporary folder and its files stay until the program ends, beyond the life
    // of the panel and host below.
    static Day day;
    if (!day.made) GTEST_SKIP() << "ffmpeg is not on PATH";
    ConfigurationManager::instance().sync_settings.set_linear_timeline_mode_enabled(false);
    VantorWrapper& bridge = VantorWrapper::instance();
    QWidget host;  // the main window's look
    app_tests::style_as_main_window(&host);
    auto& panel = *new TrackContainer(&host);
    panel.resize(1000, 320);
    host.resize(1000, 320);
    host.show();

    QSignalSpy finished(&bridge, &VantorWrapper::import_finished);
    bridge.import_files(day.paths);
    // wait() reports only a signal that arrives while it is waiting; the size check accepts one
    // that was emitted before it began.
    ASSERT_TRUE(finished.wait(120000) || finished.size() == 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.smart_sync_button->isVisible());

    panel.smart_sync_button->click();
    ASSERT_EQ(bridge.state(), SyncState::Synced);
    // A copy, because the click on Keep Camera Audio syncs again and the old result is still
    // needed to compare the number of audio tracks.
    const SyncInfo result = *bridge.sync_info();
    const QStringList expected = labels_of(result);
    ASSERT_FALSE(result.videoSyncTracks.empty());
    EXPECT_EQ(row_labels(panel), expected);
    // Each timeline row holds its track's clips, in the track's order.
    const auto& lines = panel.tracks_frame->track_frame->lines;
    ASSERT_EQ(lines.size(), expected.size());
    const auto& top_track = result.videoSyncTracks.back();
    ASSERT_EQ(lines[0].size(), static_cast<qsizetype>(top_track.size()));
    EXPECT_EQ(lines[0][0].file_path, QString::fromStdString(top_track[0].fileInfo->sourceURL));
    QCoreApplication::processEvents();
    app_tests::save_screen(&panel, "track_panel_synced_library");

    // Taken before the click to show that syncing again for the box changes the keep-camera-audio
    // flag and leaves these three alone.
    const int sync_type = bridge.sync_type();
    const double fps = bridge.fps();
    const bool auto_group = bridge.is_auto_set_group();
    QSignalSpy raised(&bridge, &VantorWrapper::track_options_changed);
    QSignalSpy succeeded(&bridge, &VantorWrapper::sync_succeed);
    QPointer<QWidget> old_row = panel.tracks_frame->left_list->item_at(0);
    panel.keep_camera_audio_checkbox->click();
    EXPECT_EQ(succeeded.size(), 1);
    EXPECT_EQ(raised.size(), 1);
    EXPECT_EQ(bridge.sync_type(), sync_type);
    EXPECT_EQ(bridge.fps(), fps);
    EXPECT_EQ(bridge.is_auto_set_group(), auto_group);
    EXPECT_TRUE(bridge.is_keep_camera_audio());
    const QString cam = day.paths[0];
    ASSERT_FALSE(bridge.track_options().audio_tracks.value(cam).isEmpty());
    EXPECT_DOUBLE_EQ(channel_volume_value(bridge.track_options().audio_tracks.value(cam)[0].channel_volumes[0]), 0.5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old_row.isNull());
    // The camera's sound now has audio rows of its own.
    EXPECT_GT(bridge.sync_info()->audioSyncTracks.size(), result.audioSyncTracks.size());
    EXPECT_EQ(row_labels(panel), labels_of(*bridge.sync_info()));

    // The bridge is shared by the whole process, so the files are taken out again; the panel must
    // drop its rows in response.
    bridge.remove_files(bridge.media_infos().keys());
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.tracks_frame->left_list->count(), 0);
}

CLAVORY_APP_TEST_MAIN()
