// A shoot day through the real window, as `main` builds it, over the real
// library, libmpv and exiftool: a folder of camera clips, sound files and
// broken files dropped on the media panel, Smart Sync from the function bar, a
// sync mode that leaves unresolved files and their automatic allocation, the
// first group played, every export through its dialog, the language switched; then a
// second start of the program over the same data folder, which must come up in
// the chosen language with the chosen sync settings.
//
// The second start is this program again in a child process (a fresh process:
// no manager of the first run survives), told by CLAVORY_SHOOT_DAY_SECOND_START
// to start, report what it shows and quit.

#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QRadioButton>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>

#include "aaf_reader.h"
#include "app.h"
#include "app_menu_bar.h"
#include "app_test_support.h"
#include "application.h"
#include "avlist/av_list.h"
#include "avlist/av_list_item.h"
#include "avlist/av_list_manager.h"
#include "avlist/clip_thumbnail.h"
#include "avlist/import_loading_dialog.h"
#include "close_on_terminate.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/dialog_manager.h"
#include "common/managers/language_manager.h"
#include "common/utils/platform.h"
#include "common/vantor_wrapper.h"
#include "components/button.h"
#include "components/custom_combo_box.h"
#include "components/hovered_icon_button.h"
#include "components/dialogs/conflict_dialog.h"
#include "components/notices/toast_manager.h"
#include "decoder_fixtures.h"
#include "export/export_aaf_dialog.h"
#include "export/export_folder_chooser.h"
#include "export/export_progress_dialog.h"
#include "export/export_xml_dialog.h"
#include "export/functions_widget.h"
#include "export_test_host.h"
#include "fcpxml_fixtures.h"
#include "ltc_signal.h"
#include "playback_test_support.h"
#include "player/media_file.h"
#include "player/player.h"
#include "player/player_sync_manager.h"
#include "main_window.h"
#include "process_setup.h"
#include "media_fixtures.h"
#include "settings/export_settings.h"
#include "settings/language_setting.h"
#include "settings/personal_system_page.h"
#include "settings/setting_dialog_manager.h"
#include "settings/settings_dialog.h"
#include "settings/sync_settings_page.h"
#include "start_up.h"
#include "test_children.h"
#include "track/track_container/track_container.h"
#include "track/tracks/buttons_list_widget.h"
#include "track/tracks/tracks_list_widget.h"
#include "track/tracks/tracks_composition.h"
#include "userbits/user_bits_view.h"
#include "userbits/user_bits_widget.h"
#include "x_server.h"
#include "xmeml_fixtures.h"

using namespace clavory;
using app_tests::child_of;
using app_tests::when_shown;

namespace {

constexpr int kWaitMs = 120000;
constexpr const char* kSecondStart = "CLAVORY_SHOOT_DAY_SECOND_START";
constexpr const char* kPrefix = "Boom";  // the track prefix chosen on the sync page

QString q(const std::string& text) { return QString::fromStdString(text); }

// The run's application data folder: a temporary folder, or the first run's
// for the second start.
QString& data_folder()
{
    static QString folder;
    return folder;
}

// The keys of this run's single-instance mark, apart from every other run's.
InstanceKeys instance_keys()
{
    const QString tag = QStringLiteral(".shoot_day.") + QFileInfo(data_folder()).fileName();
    return {QString::fromLatin1(kInstanceSemaphoreKey) + tag, QString::fromLatin1(kInstanceSharedMemoryKey) + tag};
}

// 1. The shoot day, made with ffmpeg and the fixture writers.
struct ShootDay {
    fixtures::TempDir dir;
    QString folder;
    // The clips the panel must list, by role.
    QString cam_a1, cam_a2, cam_b, cam_ltc, sound, sound2, no_tc;
    QStringList broken;

    QString path(const char* name) const { return folder + QLatin1Char('/') + QLatin1String(name); }

    ::testing::AssertionResult make()
    {
        folder = q(dir.path()) + QStringLiteral("/DAY01");
        QDir().mkpath(folder + QStringLiteral("/CAM_A"));
        QDir().mkpath(folder + QStringLiteral("/CAM_B"));
        QDir().mkpath(folder + QStringLiteral("/CAM_C"));
        QDir().mkpath(folder + QStringLiteral("/PHONE"));
        QDir().mkpath(folder + QStringLiteral("/SOUND"));
        cam_a1 = path("CAM_A/A001C001.mov");
        cam_a2 = path("CAM_A/A001C002.mov");
        cam_b = path("CAM_B/B001C001.mov");
        cam_ltc = path("CAM_C/C001C001.mov");
        sound = path("SOUND/SC12_T03.wav");
        sound2 = path("SOUND/SC12_T04.wav");
        no_tc = path("PHONE/IMG_0042.mp4");
        broken = {path("CAM_A/A001C003.mov"), path("CAM_A/notes.mov")};

        // Camera A at 25 fps: two clips that overlap, on the tape the sound roll names.
        const auto camera = [](const QString& out, const char* rate, const char* timecode, int stereo_tracks) {
            std::vector<std::string> args{"-f", "lavfi", "-i",
                                          std::string("testsrc=size=160x120:duration=4:rate=") + rate};
            for (int i = 0; i < stereo_tracks; ++i)
                args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(440 + 220 * i) +
                                                                  ":sample_rate=48000:duration=4"});
            for (int i = 0; i <= stereo_tracks; ++i) args.insert(args.end(), {"-map", std::to_string(i)});
            args.insert(args.end(), {"-c:v", "mpeg4", "-c:a", "pcm_s16le", "-ac", "2", "-metadata",
                                     "comment=sTAPE=DAY01", "-timecode", timecode, out.toStdString()});
            return fixtures::runFfmpeg(args);
        };
        if (!camera(cam_a1, "25", "10:00:00:00", 1) || !camera(cam_a2, "25", "10:00:02:00", 1))
            return ::testing::AssertionFailure() << "camera A";
        // Camera B at 23.976 fps with two stereo tracks, beside the second take.
        if (!camera(cam_b, "24000/1001", "10:00:00:00", 2)) return ::testing::AssertionFailure() << "camera B";
        // Camera C (another make) whose timecode is LTC on its first audio channel, with user bits.
        ltc_signal::Spec ltc;
        ltc.start = {10, 0, 1, 0};
        ltc.seconds = 4;
        ltc.userBits = {1, 0, 2, 0, 1, 2, 0, 0};
        const std::string ltc_wav = dir.file("ltc.wav");
        if (!decoder_fixtures::writeLtcWav(ltc_wav, 2, {{0, ltc}}, 4)) return ::testing::AssertionFailure() << "ltc";
        if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=4", "-i", ltc_wav,
                                  "-map", "0:v", "-map", "1:a", "-c:v", "mjpeg", "-c:a", "pcm_s16le", "-metadata",
                                  "comment=sTAPE=DAY01", cam_ltc.toStdString()}))
            return ::testing::AssertionFailure() << "LTC camera";
        // A clip without any timecode.
        if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30:duration=2", "-c:v", "mpeg4",
                                  no_tc.toStdString()}))
            return ::testing::AssertionFailure() << "phone clip";
        // The recorder: broadcast-wave files with bext and iXML; the first covers the cameras.
        // Real seconds since midnight: a 23.976 fps timecode runs 1.001 times slower than its labels.
        const auto take = [](const char* take_number, const char* speed, const char* rate, uint64_t seconds_of_day,
                             int seconds) {
            fixtures::WaveSpec wave;
            wave.channels = 2;
            wave.bits = 24;
            wave.bextDescription = std::string("sSPEED=") + speed + "\r\nsSCENE=12\r\nsTAKE=" + take_number +
                                   "\r\nsTAPE=DAY01\r\nsUBITS=$26011912\r\n";
            wave.timeReference = seconds_of_day * 48000;
            wave.dataBytes = static_cast<size_t>(seconds) * 48000 * 2 * 3;
            wave.ixml = fixtures::ixmlDocument(
                std::string("<TIMECODE_RATE>") + rate + "</TIMECODE_RATE><TIMECODE_FLAG>NDF</TIMECODE_FLAG>",
                std::string("<SCENE>12</SCENE><TAKE>") + take_number +
                    "</TAKE><TAPE>DAY01</TAPE><UBITS>26011912</UBITS>"
                    "<TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT><TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><NAME>BOOM</NAME>"
                    "</TRACK><TRACK><CHANNEL_INDEX>2</CHANNEL_INDEX><NAME>LAV 1</NAME></TRACK></TRACK_LIST>");
            return fixtures::broadcastWave(wave);
        };
        // Take 3 at 25 fps from 09:59:59:00 covers cameras A and C; take 4 at 23.976 fps from
        // 09:59:59:00 (36035 real seconds) covers camera B.
        if (!fixtures::writeFile(sound.toStdString(), take("3", "025.00-ND", "25/1", 35999, 10)) ||
            !fixtures::writeFile(sound2.toStdString(), take("4", "023.976-ND", "24000/1001", 36035, 8)))
            return ::testing::AssertionFailure() << "sound files";
        // A movie cut short, and a text file named like a movie.
        const std::string whole = fixtures::readFile(cam_a1.toStdString());
        if (!fixtures::writeFile(broken[0].toStdString(), whole.substr(0, whole.size() / 3)) ||
            !fixtures::writeFile(broken[1].toStdString(), "INT. STUDIO - DAY\nscene 12, take 3\n"))
            return ::testing::AssertionFailure() << "broken files";
        return ::testing::AssertionSuccess();
    }

    QStringList listed() const
    {
        QStringList paths{cam_a1, cam_a2, cam_b, cam_ltc, sound, sound2, no_tc};
        paths.sort(Qt::CaseInsensitive);
        return paths;
    }
};

QStringList row_paths(const AVList* list)
{
    QStringList paths;
    for (auto* item : list->items()) paths << item->filepath();
    return paths;
}

const MediaFileInfo& record(const QString& path) { return *VantorWrapper::instance().media_infos().value(path); }

// Grabs the whole window with whatever covers it (the dialogs are its children),
// once the changes queued so far have been laid out.
void shot(QWidget* window, const char* name)
{
    QTest::qWait(50);
    app_tests::save_screen(window, QString::fromLatin1(name));
}

// The menu bar's action with this shortcut.
QAction* menu_action(const QKeySequence& keys)
{
    for (QMenu* menu : {AppMenuBar::instance().file_menu(), AppMenuBar::instance().edit_menu()}) {
        for (QAction* action : menu->actions())
            if (action->shortcut() == keys) return action;
    }
    return nullptr;
}

class ShootDayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fixtures::haveProgram("ffmpeg") || !fixtures::haveProgram("exiftool"))
            GTEST_SKIP() << "ffmpeg and exiftool are needed";
        ASSERT_TRUE(day.make());
        started = start_program(application_data_path(), instance_keys());
        ASSERT_TRUE(started.window);
        window = started.window.get();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        app = window->app();
        ASSERT_NE(app, nullptr);
        panel = qobject_cast<AVListManager*>(app->avlist);
        bar = qobject_cast<FunctionsWidget*>(app->function_bar);
        tracks = qobject_cast<TrackContainer*>(app->track_container);
        ASSERT_TRUE(panel && bar && tracks);
        ExportFolderChooser::set_for_tests([this](QWidget*, const QString&) { return exports.path(); });
    }

    void TearDown() override
    {
        ExportFolderChooser::set_for_tests({});
        VantorWrapper::instance().wait_for_exports();
    }

    void import_by_drop();
    void smart_sync_and_allocate();
    void play_first_group();
    void export_through_dialogs();
    void switch_language_and_settings();
    void start_again();

    ShootDay day;
    QTemporaryDir exports;
    StartedProgram started;
    MainWindow* window = nullptr;
    App* app = nullptr;
    AVListManager* panel = nullptr;
    FunctionsWidget* bar = nullptr;
    TrackContainer* tracks = nullptr;
};

// 2. The folder dropped on the media panel: the progress dialog counts, closes,
// and the rows show what the files say; the broken files are not listed.
void ShootDayTest::import_by_drop()
{
    // The progress dialog while it counts: its first report is the gallery's picture.
    bool progress_seen = false;
    QObject watch;
    const auto on_count = [&] {
        for (auto* dialog : window->findChildren<ImportLoadingDialog*>()) {
            if (!dialog->isVisible() || progress_seen) continue;
            progress_seen = true;
            shot(window, "shoot_day_import_running");
        }
    };
    VantorWrapper& bridge = VantorWrapper::instance();
    QObject::connect(&bridge, &VantorWrapper::imported_number, &watch, on_count, Qt::QueuedConnection);

    // A drag enters the panel and drops there, as the window system delivers them.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(day.folder)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &drop);
    ASSERT_TRUE(drop.isAccepted());
    // The dialog runs its own loop while the library imports; it ends when the import does.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bridge.media_infos().size() == day.listed().size() && !DialogManager::instance().has_dialog_show(); },
        kWaitMs));
    app_tests::flush_deletions();
    EXPECT_TRUE(progress_seen) << "the import progress showed";
    EXPECT_TRUE(window->findChildren<ImportLoadingDialog*>().isEmpty());

    EXPECT_EQ(row_paths(panel->avlist), day.listed());
    for (const QString& path : day.broken) EXPECT_FALSE(bridge.media_infos().contains(path)) << path.toStdString();
    // The user is told how many files were left out, and puts the notice away.
    const QPointer<Toast> notice = ToastManager::instance().info_bar;
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->content, QString::number(day.broken.size()) + " files could not be imported");
    QTest::keyClick(notice, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isNull(); }, kWaitMs));

    const auto row = [&](const QString& path) -> AVListItem* {
        for (int i = 0; i < panel->avlist->items().size(); ++i)
            if (panel->avlist->row(i)->filepath() == path) return panel->avlist->row(i);
        return nullptr;
    };
    struct Expected {
        QString path;
        const char* file_tc;   // the row's File-TC text
        const char* audio_tc;  // the start of its Audio-TC text
        bool picture;
    };
    const Expected expected[] = {
        {day.cam_a1, "10:00:00:00(25.00fps)", "No Audio-Timecode found", true},
        {day.cam_a2, "10:00:02:00(25.00fps)", "No Audio-Timecode found", true},
        {day.cam_b, "10:00:00:00(23.98fps)", "No Audio-Timecode found", true},
        {day.cam_ltc, "No File-Timecode found", "10:00:01:00(25.00fps)", true},
        {day.no_tc, "No File-Timecode found", "No Audio-Timecode found", true},
        {day.sound, "09:59:59:00(25.00fps)", "No Audio-Timecode found", false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path.toStdString());
        AVListItem* item = row(e.path);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->file_tc_content_label->text(), QString::fromLatin1(e.file_tc));
        EXPECT_TRUE(item->audio_tc_content_label->text().startsWith(QString::fromLatin1(e.audio_tc)))
            << item->audio_tc_content_label->text().toStdString();
        EXPECT_FALSE(item->thumbnail->pixmap().isNull());
        EXPECT_EQ(has_usable_picture(*item->media_info()), e.picture);
    }
    // User bits, scene, take, tape and track names of the sound roll; the LTC's user bits.
    const MediaFileInfo& take = record(day.sound);
    EXPECT_EQ(take.timeCode.fileUbits, "26011912");
    EXPECT_EQ(take.scene, "12");
    EXPECT_EQ(take.take, "3");
    EXPECT_EQ(take.reelOrTape, "DAY01");
    EXPECT_EQ(take.channelNames, (std::vector<std::string>{"BOOM", "LAV 1"}));
    EXPECT_FALSE(record(day.cam_ltc).timeCode.audioUbits.empty());
    shot(window, "shoot_day_imported");
}

// 3. Smart Sync from the function bar; a mode that leaves unresolved files, the
// conflict dialog, the automatic allocation.
void ShootDayTest::smart_sync_and_allocate()
{
    VantorWrapper& bridge = VantorWrapper::instance();
    QTest::mouseClick(bar->smart_sync_button, Qt::LeftButton);
    ASSERT_TRUE(bridge.sync_info().has_value());
    const auto group_of = [&](const QString& path) { return record(path).groupID; };
    // The sync groups: what runs at the same time by the timecodes, each clip once.
    std::set<std::set<QString>> groups;
    for (const auto& [key, list] : bridge.sync_info()->syncMap)
        for (const auto& group : list) {
            std::set<QString> members;
            for (const auto& member : group->group) members.insert(q(member->sourceURL));
            groups.insert(members);
        }
    const std::set<std::set<QString>> expected{
        {day.cam_a1, day.cam_a2, day.cam_ltc, day.sound}, {day.cam_b, day.sound2}, {day.no_tc}};
    EXPECT_EQ(groups, expected);
    for (const QString& path : day.listed()) EXPECT_EQ(record(path).isSync, path != day.no_tc) << path.toStdString();
    // Camera groups: one per camera, one for the recorder.
    EXPECT_EQ(group_of(day.cam_a1), group_of(day.cam_a2));
    EXPECT_EQ(group_of(day.sound), group_of(day.sound2));
    const std::set<int> cameras{group_of(day.cam_a1), group_of(day.cam_b), group_of(day.cam_ltc), group_of(day.sound)};
    EXPECT_EQ(cameras.size(), 4u);
    // The track panel shows one row per lane of the result.
    const SyncInfo& result = *bridge.sync_info();
    EXPECT_EQ(tracks->tracks_frame->left_list->count(),
              static_cast<int>(result.videoSyncTracks.size() + result.audioSyncTracks.size()));
    EXPECT_GT(tracks->tracks_frame->left_list->count(), 0);
    shot(window, "shoot_day_synced");

    // Timecode and sound roll: the overlapping clips of camera A on one roll conflict.
    QTest::mouseClick(bar->set_user_bits_button, Qt::LeftButton);
    ASSERT_TRUE(bar->user_bits_widget);
    UserBitsView* view = bar->user_bits_widget->view();
    view->_tc_sound_roll_check_box->click();
    shot(bar->user_bits_widget, "shoot_day_sync_mode");  // a popup window of its own
    // Confirm re-syncs at once; the result's conflicts open the dialog over the window.
    const bool conflict_seen = when_shown<ConflictDialog>(
        child_of<ConflictDialog>(window), [&] { QTest::mouseClick(view->confirm_button, Qt::LeftButton); },
        [&](ConflictDialog* dialog) {
            shot(window, "shoot_day_conflict");
            for (auto* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Automatically allocate"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
    app_tests::flush_deletions();
    EXPECT_TRUE(conflict_seen) << "the conflict dialog showed";
    EXPECT_EQ(bridge.sync_type(), SyncType::TimeCodeAndSoundRoll);
    ASSERT_TRUE(bridge.sync_info().has_value());
    EXPECT_TRUE(bridge.sync_info()->iffyFiles.empty()) << "the allocation left no conflict";
    EXPECT_NE(group_of(day.cam_a1), group_of(day.cam_a2)) << "the overlapping clips went apart";
    EXPECT_TRUE(window->findChildren<ConflictDialog*>().isEmpty());
    shot(window, "shoot_day_allocated");
}

// 4. The first group played for about a second with Space, then paused: the
// play-head moved and every player that holds a file played along, by its own
// libmpv. A seek while paused then puts them all within a frame of the
// play-head. (How closely they keep step while playing is a figure of
// bench_group_playback.)
void ShootDayTest::play_first_group()
{
    PlayerSyncManager* manager = app->player_manager;
    ASSERT_NE(manager, nullptr);
    for (Player* player : manager->players())
        player->mpv_port()->set_property_async("ao", QStringLiteral("null"));  // no sound device needed
    auto* play_head = tracks->tracks_frame->track_frame;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Clicks on the timeline inside the LTC camera's clip, which the first take covers.
    double clip_start = -1;
    for (const auto& lane : VantorWrapper::instance().sync_info()->videoSyncTracks)
        for (const auto& segment : lane)
            if (q(segment.fileInfo->sourceURL) == day.cam_ltc) clip_start = segment.startPos;
    ASSERT_GE(clip_start, 0);
    const auto click_at = [&](double seconds) {
        const double ms = seconds * 1000;
        const int x = static_cast<int>(std::lround(ms / play_head->duration() * play_head->width()));
        QTest::mouseClick(play_head, Qt::LeftButton, {}, QPoint(x, play_head->height() / 2));
        EXPECT_NEAR(play_head->offset(), ms, 100);
        return play_head->offset();
    };
    // The players that hold a file, and where each stands on the timeline by its own libmpv.
    const auto holding = [&] {
        QList<Player*> players;
        for (Player* player : manager->players())
            if (player->media_file) players << player;
        return players;
    };
    const auto timeline_positions = [&](const QList<Player*>& players) {
        std::vector<double> timeline;
        const auto positions = app_tests::own_positions(players);
        for (int i = 0; i < players.size(); ++i)
            if (positions[i]) timeline.push_back(players[i]->media_file->timeline_position(*positions[i]));
        return timeline;
    };
    constexpr double kFrame = 1.0 / 25;

    const double start = click_at(clip_start + 0.5);
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_FALSE(manager->is_paused());
    ASSERT_TRUE(QTest::qWaitFor([&] { return play_head->offset() >= start + 1000; }, kWaitMs))
        << "the play-head never moved";
    shot(window, "shoot_day_playing");
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(manager->is_paused());
    const double paused_at = play_head->offset() / 1000;
    const QList<Player*> players = holding();
    ASSERT_GE(players.size(), 2) << "a picture and a sound play together";
    std::vector<double> played;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (played = timeline_positions(players)).size() == size_t(players.size()); },
                                kWaitMs));
    for (const double position : played) {
        EXPECT_GT(position, start / 1000 + 0.5) << "a player did not play";
        EXPECT_NEAR(position, paused_at, 0.5) << "a player played apart from the play-head";
    }
    const auto [low, high] = std::minmax_element(played.begin(), played.end());
    std::printf("players apart after playing: %.0f ms\n", (*high - *low) * 1000);

    // Paused, a click elsewhere in the clip: every player comes to the play-head.
    const double target = click_at(clip_start + 2.0) / 1000;
    std::vector<double> seeked;
    const auto within_a_frame = [&] {
        seeked = timeline_positions(holding());
        return seeked.size() >= 2 && std::all_of(seeked.begin(), seeked.end(), [&](double position) {
                   return position > target - kFrame - 1e-6 && position <= target + 1e-6;
               });
    };
    EXPECT_TRUE(QTest::qWaitFor(within_a_frame, kWaitMs))
        << "the players stand apart after a seek; first at " << (seeked.empty() ? -1.0 : seeked.front());
}

// 5. Every export through its dialog: each file validates and names every clip of the day.
void ShootDayTest::export_through_dialogs()
{
    VantorWrapper& bridge = VantorWrapper::instance();
    // Every clip of the day that the sync placed, by its name without the suffix.
    std::set<std::string> names;
    for (const auto& [path, info] : bridge.sync_info()->fileInfoMap)
        if (info && info->isSync) names.insert(QFileInfo(q(path)).completeBaseName().toStdString());
    ASSERT_EQ(names.size(), day.listed().size() - 1);
    const auto names_all = [&](const QByteArray& text, const QString& file) {
        for (const std::string& name : names)
            if (!text.contains(QByteArray::fromStdString(name)))
                return ::testing::AssertionFailure() << file.toStdString() << " does not name " << name;
        return ::testing::AssertionSuccess();
    };
    const auto document_text = [](const QString& file) {
        QFile document(file);
        return document.open(QIODevice::ReadOnly) ? document.readAll() : QByteArray();
    };
    const auto run = [&](auto* dialog, QLineEdit* name_field, QPushButton* folder_button, const QString& name,
                         const char* screen) {
        export_tests::choose_folder_and_name(dialog, name_field, folder_button, name, exports.path());
        shot(window, screen);
        const export_tests::Outcome outcome = export_tests::press_export(window, dialog);
        EXPECT_TRUE(outcome.seen);
        EXPECT_EQ(outcome.progress, 100) << outcome.reason.toStdString();
        return outcome.path;
    };

    // AAF, both kinds, through the function bar's AAF button.
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        QString written;
        EXPECT_TRUE(when_shown<ExportAAFDialog>(
            child_of<ExportAAFDialog>(window), [&] { QTest::mouseClick(bar->export_aaf_button, Qt::LeftButton); },
            [&](ExportAAFDialog* dialog) {
            dialog->aaf_type_combo_box->set_current_index(kind);
            written = run(dialog, dialog->target().file_name_input, dialog->target().select_folder_button,
                          kind == 0 ? "day01 ama" : "day01 batch", kind == 0 ? "shoot_day_aaf_ama" : "shoot_day_aaf_batch");
        }));
        app_tests::flush_deletions();
        std::string error;
        const auto file = aaf_test::AafFile::open(written.toStdString(), &error);
        ASSERT_TRUE(file) << error;
        EXPECT_TRUE(file->problems().empty()) << file->problems().front();
        // The names of its mobs (UTF-16 in the file) name every clip.
        QByteArray mob_names;
        for (const auto* mob : file->mobs())
            if (mob->has("Name")) mob_names += QByteArray::fromStdString(mob->string("Name")) + '\n';
        EXPECT_TRUE(names_all(mob_names, written));
    }

    // The XML family: DaVinci, FCPXML 1.7, Premiere's xmeml.
    struct Target {
        int row;
        const char* name;
        int fcpxml_version;  // -1: xmeml
        bool audio_folder;
        const char* screen;
    };
    for (const Target& t : {Target{1, "day01 resolve", 2, true, "shoot_day_xml_davinci"},
                            Target{3, "day01 fcpx", 2, false, "shoot_day_xml_fcpxml17"},
                            Target{0, "day01 premiere", -1, false, "shoot_day_xml_premiere"}}) {
        SCOPED_TRACE(t.name);
        QString written;
        EXPECT_TRUE(when_shown<ExportXmlDialog>(
            child_of<ExportXmlDialog>(window), [&] { QTest::mouseClick(bar->export_xml_button, Qt::LeftButton); },
            [&](ExportXmlDialog* dialog) {
            dialog->xml_format_combox->set_current_index(t.row);
            written = run(dialog, dialog->target().file_name_input, dialog->target().select_folder_button,
                          QString::fromLatin1(t.name), t.screen);
        }));
        app_tests::flush_deletions();
        ASSERT_TRUE(QFileInfo(written).isFile()) << written.toStdString();
        const std::string problems = t.fcpxml_version < 0 ? xmeml_test::dtdProblems(written.toStdString())
                                                          : fcpxml_test::dtdProblems(written.toStdString(), t.fcpxml_version);
        EXPECT_EQ(problems, "");
        EXPECT_TRUE(names_all(document_text(written), written));
        const QStringList audio = QDir(exports.path()).entryList({QFileInfo(written).fileName() + ".audio*"}, QDir::Dirs);
        EXPECT_EQ(!audio.isEmpty(), t.audio_folder);
    }
}

// 6. Chinese through the settings, a sync setting changed on the sync page.
void ShootDayTest::switch_language_and_settings()
{
    const QString english_file_menu = AppMenuBar::instance().file_menu()->title();
    const QString english_sync = bar->smart_sync_button->text();
    // The sync page through the function bar's settings button: a new track prefix, Done.
    const std::function<SettingsDialog*()> settings = [] { return SettingDialogManager::instance().dialog(); };
    EXPECT_TRUE(when_shown<SettingsDialog>(
        settings, [&] { QTest::mouseClick(bar->open_settings_button, Qt::LeftButton); }, [&](SettingsDialog* dialog) {
        QLineEdit* prefix = dialog->sync_settings->export_settings()->track_prefix_input;
        prefix->selectAll();
        QTest::keyClicks(prefix, QString::fromLatin1(kPrefix));
        shot(window, "shoot_day_sync_settings");
        QTest::mouseClick(dialog->sync_settings->done_button, Qt::LeftButton);
    }));
    app_tests::flush_deletions();
    EXPECT_EQ(ConfigurationManager::instance().sync_settings.prefix(), QString::fromLatin1(kPrefix));

    // The language through the File menu's personal settings.
    QAction* personal = menu_action(QKeySequence(Qt::CTRL | Qt::Key_Period));
    ASSERT_NE(personal, nullptr);
    EXPECT_TRUE(when_shown<SettingsDialog>(settings, [&] { personal->trigger(); }, [&](SettingsDialog* dialog) {
        LanguageSetting* pane = dialog->system_settings->_language_setting;
        pane->languages_widget->setCurrentRow(LanguageManager::Language::Chinese);
        QTest::mouseClick(pane->confirm_button, Qt::LeftButton);
        QCoreApplication::processEvents();
        shot(window, "shoot_day_language_zh");
        dialog->close();
    }));
    app_tests::flush_deletions();
    EXPECT_EQ(ConfigurationManager::instance().app_settings.language(), LanguageManager::Language::Chinese);
    EXPECT_NE(AppMenuBar::instance().file_menu()->title(), english_file_menu);
    EXPECT_EQ(AppMenuBar::instance().file_menu()->title(), QStringLiteral("文件"));
    EXPECT_NE(bar->smart_sync_button->text(), english_sync);
    EXPECT_EQ(tracks->smart_sync_button->text(), QStringLiteral("智能同步"));
    shot(window, "shoot_day_zh");
}

// The second start, in a child process over the same data folder.
void ShootDayTest::start_again()
{
    window->close();
    started = {};  // the window goes, and the single-instance mark with it
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSecondStart), data_folder());
    child.setProcessEnvironment(env);
    test_children::end_with_this_process(child, SIGTERM);
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForFinished(kWaitMs));
    const QString err = QString::fromUtf8(child.readAllStandardError());
    ASSERT_EQ(child.exitCode(), 0) << err.toStdString();
    // The report's lines among what the library writes to the standard output.
    QStringList report;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QStringLiteral("report: "))) report << line.mid(8);
    ASSERT_EQ(report.size(), 4) << report.join(" | ").toStdString() << err.toStdString();
    EXPECT_EQ(report[0], QString::number(LanguageManager::Language::Chinese));
    EXPECT_EQ(report[1], QString::fromLatin1(kPrefix));
    EXPECT_EQ(report[2], QStringLiteral("智能同步"));
    EXPECT_EQ(report[3], QStringLiteral("文件"));
}

TEST_F(ShootDayTest, FromTheDropToTheSecondStart)
{
    import_by_drop();
    if (HasFatalFailure()) return;
    smart_sync_and_allocate();
    if (HasFatalFailure()) return;
    play_first_group();
    if (HasFatalFailure()) return;
    export_through_dialogs();
    if (HasFatalFailure()) return;
    switch_language_and_settings();
    if (HasFatalFailure()) return;
    start_again();
}

// The child's run: the program's start over the first run's data folder, a
// report of what it came up with, one picture, the end.
int second_start()
{
    test_children::end_when_orphaned();
    CloseOnTerminate close_on_terminate;
    StartedProgram program = start_program(application_data_path(), instance_keys());
    if (!program.window) return 2;
    close_on_terminate.watch(program.window.get());
    // A request to end that closes the window first ends the run as asked: the
    // test, were it still there, would miss the report.
    if (!QTest::qWaitForWindowExposed(program.window.get())) return program.window->isVisible() ? 3 : 0;
    QCoreApplication::processEvents();
    auto* bar = qobject_cast<FunctionsWidget*>(program.window->app()->function_bar);
    auto* tracks = qobject_cast<TrackContainer*>(program.window->app()->track_container);
    if (!bar || !tracks) return 4;
    std::printf("report: %d\nreport: %s\nreport: %s\nreport: %s\n", ConfigurationManager::instance().app_settings.language(),
                ConfigurationManager::instance().sync_settings.prefix().toUtf8().constData(),
                tracks->smart_sync_button->text().toUtf8().constData(),
                AppMenuBar::instance().file_menu()->title().toUtf8().constData());
    app_tests::save_screen(program.window.get(), QStringLiteral("shoot_day_second_start"));
    std::fflush(stdout);
    program.window->close();
    return 0;
}

}  // namespace

// The program's own start: the data folder named before anything reads it,
// then what main does before start_program. The second start sets up its
// process first, as main does.
int main(int argc, char** argv)
{
    const bool second = qEnvironmentVariableIsSet(kSecondStart);
    if (second) set_up_process();
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (!x_server::use_or_skip_every_test()) return RUN_ALL_TESTS();
    // The first run's data folder; the second start works on it.
    static std::unique_ptr<QTemporaryDir> temporary = second ? nullptr : std::make_unique<QTemporaryDir>();
    data_folder() = second ? qEnvironmentVariable(kSecondStart) : temporary->path();
    // The settings lie in the per-user data folder itself, the rest in the
    // program's folder inside it, as for the installed program.
    qputenv("XDG_DATA_HOME", data_folder().toUtf8());
    use_settings_folder(data_folder());
    prepare_start_up();
    Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("clavory"));
    if (second) return second_start();
    return RUN_ALL_TESTS();
}
