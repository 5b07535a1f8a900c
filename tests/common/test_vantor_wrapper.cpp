// The library bridge: imports of media made at test time through the real
// library (reports on the GUI thread, in order, an unreadable file counted and not kept),
// syncs that succeed or leave unresolved files, the edits reaching the library
// and coming back as signals; and, with a scripted sync result, what each kind
// of result emits and how the track options are rebuilt.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <signal.h>

#include "common/managers/configuration_manager.h"
#include "common/vantor_wrapper.h"
#include "common_test_support.h"
#include "define/exiftool_reader.h"
#include "media_fixtures.h"

using namespace clavory;

namespace {

// Upper limit in milliseconds for the polling waits below. A wait returns as soon as its condition
// holds, so the full two minutes are spent when an event does not come.
constexpr int kWaitMs = 120000;

QString q(const std::string& text) { return QString::fromStdString(text); }

// Media made once per program: two camera clips whose timecodes overlap (same
// sound roll, so a sound-roll sync cannot place both), a recorder's file that
// covers them, and a file that no decoder can read.
struct Media {
    fixtures::TempDir dir;
    QString cam_a, cam_b, recorder, broken;
    bool made = false;

    // Without ffmpeg the constructor leaves early: the paths stay empty and made stays false,
    // which the tests needing real media read to skip themselves.
    Media()
    {
        if (!fixtures::haveProgram("ffmpeg")) return;
        // Gives an empty path when the clip could not be made, so one isEmpty check per clip below
        // is enough to notice a failure.
        const auto movie = [&](const std::string& name, const char* timecode) {
            const std::string path = dir.file(name);
            return fixtures::makeCameraClip(path, timecode) ? q(path) : QString();
        };
        cam_a = movie("cam_a.mov", "10:00:00:00");
        cam_b = movie("cam_b.mov", "10:00:02:00");
        recorder = q(dir.file("recorder.wav"));
        broken = q(dir.file("broken.mov"));
        // The chain stops at the first failure, so made is true just when all four files exist.
        // The broken file has a movie's name but holds one byte repeated 4096 times.
        made = !cam_a.isEmpty() && !cam_b.isEmpty() && fixtures::makeRecorderWave(recorder.toStdString()) &&
               fixtures::writeFile(broken.toStdString(), std::string(4096, '\x5a'));
    }
};

Media& media()
{
    // Built at the first call and kept until the program ends, so the clips are encoded once and
    // the temporary directory outlives the tests that use its paths.
    static Media made;
    return made;
}

// What the bridge emitted, in order, each with whether it came on the GUI thread.
struct Recorder {
    std::vector<std::string> events;
    // Set once and not cleared again, so a single emission from another thread stays visible at
    // the end of a test.
    bool off_gui_thread = false;
    // The receiver object of the connections. As the last member it is destroyed first, which cuts
    // the connections before the events they write to are gone.
    QObject context;

    void note(std::string event)
    {
        // Needs a running application object, since QCoreApplication::instance() is null without
        // one. The fixtures call test_app() for the whole suite before their first test.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) off_gui_thread = true;
        events.push_back(std::move(event));
    }

    static std::string names(const QStringList& paths)
    {
        // Keeps the part after the last slash, so the expected texts do not depend on the
        // temporary directory: "/tmp/x/cam_a.mov" becomes "cam_a.mov". An empty list gives an
        // empty text, hence the expected event "finished " with its trailing space.
        QStringList names;
        for (const QString& path : paths) names.append(path.section(QLatin1Char('/'), -1));
        return names.join(QLatin1Char(',')).toStdString();
    }

    // Connected without a receiver's thread, so each is noted where it is emitted.
    void listen(VantorWrapper& bridge)
    {
        using W = VantorWrapper;
        // A direct connection runs the slot in the emitting thread. An automatic one would be
        // queued over to the thread of the context, and the thread check in note() could then no
        // longer notice a wrong emission.
        const auto on = [&](auto signal, auto slot) {
            QObject::connect(&bridge, signal, &context, slot, Qt::DirectConnection);
        };
        on(&W::imported_number, [this](int n) { note("number " + std::to_string(n)); });
        on(&W::imported, [this, &bridge](const QList<MediaFileInfoPtr>& records) {
            for (const auto& r : records) {
                // Writes one event per record even when a signal carries several. A record that is
                // absent from the map, or there as a different object, gets a suffix that makes
                // the comparison in the test fail.
                const QString path = q(r->sourceURL);
                // The record is in the map before it is announced.
                note("imported " + names({path}) + (bridge.media_infos().value(path) == r ? "" : " (not in map)"));
            }
        });
        on(&W::import_finished, [this](const QStringList& paths) { note("finished " + names(paths)); });
        on(&W::import_failed, [this](int count) { note("failed " + std::to_string(count)); });
        on(&W::files_changed, [this] { note("files_changed"); });
        on(&W::file_removed, [this](const QStringList& paths) { note("removed " + names(paths)); });
        on(&W::new_group_created, [this](const QStringList& paths) { note("new_group " + names(paths)); });
        on(&W::group_off, [this](const QStringList& paths) { note("group_off " + names(paths)); });
        on(&W::group_id_set, [this](const QStringList& paths, int id) {
            note("group_id " + names(paths) + " " + std::to_string(id));
        });
        on(&W::prefer_audio_tc_changed, [this](const QStringList& paths, bool prefer) {
            note("prefer_audio_tc " + names(paths) + (prefer ? " true" : " false"));
        });
        on(&W::offset_changed, [this](const QStringList& paths, int ms, int type) {
            note("offset " + names(paths) + " " + std::to_string(ms) + " " + std::to_string(type));
        });
        on(&W::read_audio_tc_succeed, [this](const QStringList& paths) { note("read_audio_tc " + names(paths)); });
        on(&W::sync_succeed, [this](const SyncInfo&) { note("sync_succeed"); });
        on(&W::sync_failed, [this](const SyncInfo&) { note("sync_failed"); });
        on(&W::sync_info_reseted, [this] { note("reseted"); });
        on(&W::track_options_changed, [this](const TrackOptions&) { note("track_options_changed"); });
    }

    bool wait_for(const std::string& event)
    {
        // Runs the event loop while it polls, which lets queued work arrive. The text must match a
        // whole event, and one already in the list ends the wait at once, so clear the list before
        // waiting for the same event a second time.
        return QTest::qWaitFor([&] { return std::find(events.begin(), events.end(), event) != events.end(); },
                               kWaitMs);
    }
};

// The bridge of the program with its real library; each test leaves it empty.
class BridgeWithLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { common_tests::test_app(); }

    void SetUp() override
    {
        if (!media().made) GTEST_SKIP() << "ffmpeg is not on PATH";
        recorder.listen(bridge);
    }

    void TearDown() override
    {
        // The bridge outlives the test, while the slots refer to the recorder and to locals of the
        // finished test body. They must be cut before the calls below, whose signals would
        // otherwise run them on dead objects. This covers the connections a test adds itself, as
        // long as it uses this context.
        QObject::disconnect(&bridge, nullptr, &recorder.context, nullptr);
        bridge.remove_files(bridge.media_infos().keys());
        bridge.reset_sync_info();
        bridge.cancel_sync();
    }

    // Clears the events twice: before, so that the wait cannot be met by an earlier import, and
    // after, so that the test sees just what its own calls emit.
    void import(const QStringList& paths)
    {
        recorder.events.clear();
        bridge.import_files(paths);
        ASSERT_TRUE(recorder.wait_for("files_changed"));
        recorder.events.clear();
    }

    // Gives the shared record itself, not a copy, so later edits made through the bridge show in
    // it. A path that is not held gives null.
    MediaFileInfoPtr record(const QString& path) const { return bridge.media_infos().value(path); }

    // The process-wide bridge, not one per test: files and results left in it would reach the next
    // test, which is why TearDown empties it.
    VantorWrapper& bridge = VantorWrapper::instance();
    Recorder recorder;
};

}  // namespace

TEST_F(BridgeWithLibrary, ImportReportsReachTheGuiThreadInOrderAndCountAnUnreadableFileWithoutKeepingIt)
{
    const Media& m = media();
    // The unreadable file stands in the middle, so the test also shows that a failure does not
    // stop the files after it.
    bridge.import_files({m.cam_a, m.broken, m.cam_b, m.recorder});
    ASSERT_TRUE(recorder.wait_for("files_changed"));
    QTest::qWait(50);  // nothing may trail the end of the import

    // Every file done is counted, the broken one too; only the three read are
    // announced, and the end says that one could not be imported.
    EXPECT_FALSE(recorder.off_gui_thread);
    const std::vector<std::string>& e = recorder.events;
    // Four counts, three records, then one each of failed, finished and files_changed make ten.
    ASSERT_EQ(e.size(), 10u) << ::testing::PrintToString(e);
    QStringList order;
    int number = 0;
    // The first seven events are the counts and the records. Which file comes first is left open:
    // the order is collected here and compared with the finished list and the map further down.
    for (std::size_t i = 0; i < 7; ++i) {
        if (e[i].rfind("number ", 0) == 0) {
            EXPECT_EQ(e[i], "number " + std::to_string(++number));
            continue;
        }
        ASSERT_EQ(e[i].rfind("imported ", 0), 0u) << e[i];
        EXPECT_EQ(e[i].find("not in map"), std::string::npos) << e[i];
        EXPECT_EQ(e[i - 1].rfind("number ", 0), 0u) << "each record right after its count";
        // "imported " is nine characters long, so "imported cam_a.mov" leaves "cam_a.mov".
        order.append(q(e[i].substr(9)));
    }
    EXPECT_EQ(number, 4);
    EXPECT_EQ(order.size(), 3);
    EXPECT_EQ(e[7], "failed 1");
    EXPECT_EQ(e[8], "finished " + order.join(QLatin1Char(',')).toStdString());
    EXPECT_EQ(e[9], "files_changed");

    // The map holds the files in the order they were reported, without the broken one.
    QStringList names;
    for (const QString& path : bridge.media_infos().keys()) names.append(path.section(QLatin1Char('/'), -1));
    EXPECT_EQ(names, order);
    EXPECT_FALSE(bridge.media_infos().contains(m.broken));
    EXPECT_EQ(bridge.state(), SyncState::Imported);

    // Every call ends once, an empty one too.
    recorder.events.clear();
    // An import of nothing still reports its end with an empty list, and it emits no "failed 0",
    // so a caller may rely on the end signals alone.
    bridge.import_files({});
    ASSERT_TRUE(recorder.wait_for("files_changed"));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"finished ", "files_changed"}));
}

TEST_F(BridgeWithLibrary, SyncReportsUnresolvedFilesThenSucceedsOnceTheyAreAllocated)
{
    const Media& m = media();
    import({m.cam_a, m.cam_b, m.recorder});

    // One sound roll, two overlapping camera clips: the library cannot place one.
    std::optional<SyncInfo> failed;
    // Copies the result, because the reference is meant for the duration of the signal and the
    // checks below read it after sync() has returned.
    QObject::connect(&bridge, &VantorWrapper::sync_failed, &recorder.context,
                     [&](const SyncInfo& info) { failed = info; });
    // The arguments after the rate are the automatic grouping, the linear time mode and the
    // keeping of camera audio, in that order. The sync emits its result before it returns, so the
    // events are compared without a wait.
    bridge.sync(SyncType::TimeCodeAndSoundRoll, 24, true, false, false);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"sync_failed"}));
    ASSERT_TRUE(failed);
    ASSERT_FALSE(failed->iffyFiles.empty());
    // The clips start at 10:00:00:00 and 10:00:02:00 and overlap, so the later one is the file
    // left over. The map goes from a number to a list of paths, and the first entry is looked at.
    EXPECT_EQ(q(failed->iffyFiles.begin()->second.at(0)), m.cam_b);
    ASSERT_TRUE(bridge.sync_info());
    EXPECT_EQ(bridge.sync_info()->iffyFiles, failed->iffyFiles);
    // The state tells that a sync gave a result, not that each file found its place: it is Synced
    // with unresolved files too, while the track options stay empty.
    EXPECT_EQ(bridge.state(), SyncState::Synced);
    EXPECT_TRUE(bridge.track_options().audio_tracks.isEmpty());
    EXPECT_EQ(bridge.sync_type(), SyncType::TimeCodeAndSoundRoll);
    EXPECT_EQ(bridge.fps(), 24);
    EXPECT_TRUE(bridge.is_auto_set_group());

    // What the conflict dialog does: new groups for the unresolved files, and the same sync again.
    recorder.events.clear();
    bridge.resolveIffy(failed->iffyFiles);
    EXPECT_NE(record(m.cam_b)->groupID, record(m.cam_a)->groupID);
    // Takes no arguments: it repeats the sync with the type, rate and switches that the bridge
    // kept from the last full call. The groups have changed in between, so the result can differ.
    bridge.sync_simple();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"sync_succeed"}));
    ASSERT_TRUE(bridge.sync_info());
    EXPECT_TRUE(bridge.sync_info()->iffyFiles.empty());
    EXPECT_EQ(bridge.sync_info()->fileInfoMap.size(), 3u);
    EXPECT_GT(bridge.sync_info()->length, 0);
    EXPECT_EQ(bridge.sync_segments().size(), 3u);

    // The options are rebuilt: camera audio silent unless kept, the recorder at half volume.
    const TrackOptions& options = bridge.track_options();
    // A file without video has no entry in the video map at all, rather than an empty list, which
    // is why the recorder is tested with contains().
    EXPECT_EQ(options.video_tracks.value(m.cam_a).size(), 1);
    EXPECT_FALSE(options.video_tracks.contains(m.recorder));
    ASSERT_EQ(options.audio_tracks.value(m.cam_a).size(), 1);
    EXPECT_EQ(options.audio_tracks.value(m.cam_a)[0].channel_volumes, (QList<ChannelVolume>{0, 0}));
    ASSERT_EQ(options.audio_tracks.value(m.recorder).size(), 1);
    EXPECT_EQ(options.audio_tracks.value(m.recorder)[0].channel_volumes, (QList<ChannelVolume>{0.5}));

    bridge.sync(SyncType::TimeCodeAndSoundRoll, 24, true, false, true);
    EXPECT_EQ(bridge.track_options().audio_tracks.value(m.cam_a)[0].channel_volumes,
              (QList<ChannelVolume>{0.5, 0.5}));
    // The events were last cleared before resolveIffy, so this covers both successful syncs:
    // rebuilding the options does not announce them. Callers that need the signal ask for it with
    // raise_track_options_changed().
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "track_options_changed"), 0);
}

TEST_F(BridgeWithLibrary, EditsReachTheLibraryAndComeBackAsSignals)
{
    const Media& m = media();
    import({m.cam_a, m.recorder});
    // These are the objects the bridge edits, so the checks in the table read the new values
    // without fetching the records again.
    const MediaFileInfoPtr cam = record(m.cam_a);
    const MediaFileInfoPtr rec = record(m.recorder);
    ASSERT_TRUE(cam && rec);

    struct Row {
        const char* name;
        std::function<void()> edit;
        std::string signal;
        std::function<bool()> library_state;
    };
    // The rows run in order and build on each other: both files enter a common group, the camera
    // clip alone moves to group 7, then both go back to 0. Reordering them changes what each check
    // proves. Reading the audio timecode is checked by its signal alone, which names the paths in
    // the order they were passed.
    const Row rows[] = {
        {"new group", [&] { bridge.create_groups({m.cam_a, m.recorder}); }, "new_group cam_a.mov,recorder.wav",
         [&] { return cam->groupID > 0 && cam->groupID == rec->groupID; }},
        {"set group", [&] { bridge.set_group_ids({m.cam_a}, 7); }, "group_id cam_a.mov 7",
         [&] { return cam->groupID == 7; }},
        {"group off", [&] { bridge.off_group_ids({m.cam_a, m.recorder}); }, "group_off cam_a.mov,recorder.wav",
         [&] { return cam->groupID == 0 && rec->groupID == 0; }},
        {"file timecode", [&] { bridge.set_prefer_audio_tcs({m.cam_a}, false); }, "prefer_audio_tc cam_a.mov false",
         [&] { return !cam->isPreferenceAudioTC; }},
        {"offset", [&] { bridge.set_offset_times({m.recorder}, -1500, 1); }, "offset recorder.wav -1500 1",
         [&] { return rec->offsetTime == -1500; }},
        {"read audio timecode", [&] { bridge.read_audio_tcs({m.recorder, m.cam_a}, 0, 0, 0, 0); },
         "read_audio_tc recorder.wav,cam_a.mov", [] { return true; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        recorder.events.clear();
        row.edit();
        // The comparison is with a list of one, so an edit must emit its signal before it returns
        // and nothing besides it.
        EXPECT_EQ(recorder.events, std::vector<std::string>{row.signal});
        EXPECT_TRUE(row.library_state());
    }

    // The offset moves the recorder on the timeline of the next sync.
    bridge.sync(SyncType::TimeCode);
    ASSERT_TRUE(bridge.sync_info());
    const double shifted_start = rec->getOffsetTimecodeDouble();
    // The offset is given in milliseconds and the timecodes are in seconds: -1500 moves a start of
    // 36000 s to 35998.5 s.
    EXPECT_DOUBLE_EQ(shifted_start, rec->getTimecodeDouble() - 1.5);

    // Removal: gone from the map and from the library's next sync; the last one takes the result along.
    recorder.events.clear();
    bridge.remove_files({m.cam_a});
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"removed cam_a.mov", "files_changed"}));
    EXPECT_FALSE(bridge.media_infos().contains(m.cam_a));
    // One file is still held, so the old result survives this removal although it was computed
    // with the removed clip. It is replaced by the next sync.
    EXPECT_TRUE(bridge.sync_info());
    bridge.sync(SyncType::TimeCode);
    ASSERT_TRUE(bridge.sync_info());
    EXPECT_EQ(bridge.sync_info()->fileInfoMap.count(m.cam_a.toStdString()), 0u);
    EXPECT_EQ(bridge.sync_info()->fileInfoMap.count(m.recorder.toStdString()), 1u);

    bridge.remove_files({m.recorder});
    EXPECT_TRUE(bridge.media_infos().empty());
    // Removing the last file drops the result and takes the state back to Default, without a call
    // to reset_sync_info().
    EXPECT_FALSE(bridge.sync_info());
    EXPECT_EQ(bridge.state(), SyncState::Default);
}

// ---------------------------------------------------------------- while an export writes

namespace {

// A bridge with a library of its own whose saves wait, inside the library's
// lock, until the test lets them go on. A save left waiting for long goes on by
// itself and says so, so a call that waits for the lock ends the test as a
// failure rather than hanging it.
class HeldSaveBridge : public VantorWrapper {
public:
    // Makes this bridge the one that instance() returns, so code reached by the export and asking
    // for the program's bridge finds it.
    HeldSaveBridge() { set_instance_for_tests(this); }
    ~HeldSaveBridge() override
    {
        // The order matters: the held save must be let go before waiting for the exports, or the
        // wait would last until the save gives up. The exports must have ended before the mutex
        // and the condition are destroyed, since save_started() uses them from the saving thread.
        release();
        wait_for_exports();
        set_instance_for_tests(nullptr);
    }

    void release()
    {
        std::lock_guard lock(_mutex);
        // Stays set, so a save that starts after the release does not wait at all.
        _released = true;
        _changed.notify_all();
    }
    bool save_held()
    {
        std::lock_guard lock(_mutex);
        return _held;
    }
    bool gave_up_waiting()
    {
        std::lock_guard lock(_mutex);
        return _gave_up;
    }

protected:
    void save_started() override
    {
        std::unique_lock lock(_mutex);
        _held = true;
        // The wait gives the mutex back while it sleeps, so the test thread can call save_held()
        // and release() meanwhile. It returns the value of the condition: true after a release,
        // false when 30 seconds pass without one, which is noted as giving up.
        _gave_up = !_changed.wait_for(lock, std::chrono::seconds(30), [this] { return _released; });
        _held = false;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false, _released = false, _gave_up = false;
};

class BridgeWhileExporting : public ::testing::Test {
protected:
    static void SetUpTestSuite() { common_tests::test_app(); }

    void SetUp() override
    {
        if (!media().made) GTEST_SKIP() << "ffmpeg is not on PATH";
        bridge = std::make_unique<HeldSaveBridge>();
        recorder.listen(*bridge);
    }

    // Declared before the recorder and so destroyed after it: the connections are gone by the time
    // the bridge's destructor runs.
    std::unique_ptr<HeldSaveBridge> bridge;
    Recorder recorder;
};

}  // namespace

TEST_F(BridgeWhileExporting, GuiCallsNeverWaitForTheSaveAndLeaveTheLibraryAlone)
{
    const Media& m = media();
    VantorWrapper& b = *bridge;
    b.import_files({m.cam_a, m.recorder});
    ASSERT_TRUE(recorder.wait_for("files_changed"));
    b.sync(SyncType::TimeCode);
    ASSERT_TRUE(b.sync_info());
    const double length = b.sync_info()->length;
    const MediaFileInfoPtr cam = b.media_infos().value(m.cam_a);
    // Noted before the export, to compare with at the end, because several calls below would
    // change the group if they reached the library.
    const int16_t cam_group = cam->groupID;
    SyncSetting settings = b.library_settings();
    settings.unnamedTrackSubrolePrefix = "pushed during the export";

    fixtures::TempDir out;
    const QString target = q(out.file("held.xml"));
    // Atomic because the export writes it from its own thread. It starts at -1, so the 0 expected
    // at the end can only come from a save that ran and returned it.
    std::atomic<int> saved{-1};
    ASSERT_TRUE(b.start_export("held save", [&] {
        saved = b.save_as_xml(target, 25, 1920, 1080, 48000, false, 0, false);
    }));
    // The calls below prove something only while the save holds the library's lock, so the test
    // first waits until the save is known to be inside it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bridge->save_held(); }, kWaitMs));
    int refusals = 0;
    QObject::connect(&b, &VantorWrapper::action_refused, &recorder.context, [&] { ++refusals; });
    recorder.events.clear();

    struct Row {
        const char* name;
        std::function<void()> call;
        bool refused;  // otherwise kept for the end of the export
    };
    // The two switches are passed the opposite of their present value, so these calls ask for a
    // real change and cannot be dropped as having nothing to do. The two rows not refused are the
    // cancelling of an import and the new settings.
    const Row rows[] = {
        {"drop files", [&] { b.import_files({m.cam_b}); }, true},
        {"cancel import", [&] { b.cancel_import_files(); }, false},
        {"remove", [&] { b.remove_files({m.cam_a}); }, true},
        {"new group", [&] { b.create_groups({m.cam_a, m.recorder}); }, true},
        {"set group", [&] { b.set_group_ids({m.cam_a}, 7); }, true},
        {"group off", [&] { b.off_group_ids({m.cam_a}); }, true},
        {"timecode preference", [&] { b.set_prefer_audio_tcs({m.cam_a}, !cam->isPreferenceAudioTC); }, true},
        {"offset", [&] { b.set_offset_times({m.cam_a}, 500, 1); }, true},
        {"read audio timecode", [&] { b.read_audio_tcs({m.recorder}, 0, 0, 0, 0); }, true},
        {"sync", [&] { b.sync(SyncType::TimeCode); }, true},
        {"keep camera audio", [&] { b.set_is_keep_camera_audio(!b.is_keep_camera_audio()); }, true},
        {"unresolved files", [&] { b.resolveIffy({{1, {m.cam_a.toStdString()}}}); }, true},
        {"conflict dialog's cancel", [&] { b.cancel_sync(); }, true},
        {"sync settings' Done", [&] { b.set_settings(settings); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int before = refusals;
        row.call();
        // The count is read right after the call, so a refusal must be signalled before the call
        // returns, and once per call.
        EXPECT_EQ(refusals - before, row.refused ? 1 : 0);
    }
    // The drop still ends once, with nothing imported; nothing else was announced.
    ASSERT_TRUE(recorder.wait_for("files_changed"));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"finished ", "files_changed"}));
    // A call that waited for the library's lock would have returned only after the save gave up,
    // and the save would then no longer be held here.
    EXPECT_TRUE(bridge->save_held()) << "a call waited for the save";
    EXPECT_FALSE(bridge->gave_up_waiting());
    EXPECT_TRUE(b.is_exporting());

    bridge->release();
    // Must come before the checks below and before the locals go: the export's function refers to
    // saved and target in this test.
    b.wait_for_exports();
    EXPECT_FALSE(bridge->gave_up_waiting()) << "a call waited for the save";
    EXPECT_EQ(saved.load(), 0);
    EXPECT_TRUE(QFileInfo(target).size() > 0);
    // Nothing refused reached the library; what was kept did, before the next call.
    EXPECT_EQ(b.media_infos().size(), 2);
    EXPECT_EQ(cam->groupID, cam_group);
    EXPECT_EQ(cam->offsetTime, 0);
    EXPECT_EQ(b.sync_info()->length, length);
    // The settings pushed during the export were kept aside and applied afterwards, so reading
    // them back gives the new prefix.
    EXPECT_EQ(b.library_settings().unnamedTrackSubrolePrefix, settings.unnamedTrackSubrolePrefix);
    b.remove_files(b.media_infos().keys());
}

// ---------------------------------------------------------------- without the library

namespace {

// A bridge whose library sync answers a scripted result.
class ScriptedBridge : public VantorWrapper {
public:
    ScriptedBridge() : VantorWrapper(WithoutLibrary{}) {}

    // Called for each sync, so a test can answer differently from one sync to the next. Without a
    // script the answer is an empty result.
    std::function<SyncInfo()> next_result = [] { return SyncInfo(); };
    // Gives the test direct access to the map, so records can be put in place without an import.
    MediaInfoMap& files() { return _media_infos; }

protected:
    SyncInfo library_sync(int) override { return next_result(); }
};

MediaFileInfoPtr file(const std::string& path, MediaFileType type, std::vector<AudioTrack> audio, int video_tracks = 0)
{
    auto f = std::make_shared<MediaFileInfo>();
    f->sourceURL = path;
    f->fileType = type;
    f->audioTracks = std::move(audio);
    // Only the number of video tracks matters to these tests, so the tracks themselves keep their
    // default values.
    f->videoTracks.resize(static_cast<std::size_t>(video_tracks));
    return f;
}

// The mute mask is a channel number counted from 1, not a set of bits: the table of track options
// expects 2 to silence the second of three channels. 0 silences none, and the expanded list names
// further channels in the same way.
AudioTrack track(int16_t channels, int16_t mute_mask = 0, VectorShort expand = {})
{
    AudioTrack t;
    t.channelCount = channels;
    t.channelMuteMask = mute_mask;
    t.channelMuteMaskExpand = std::move(expand);
    return t;
}

SyncFileInfo segment(const std::string& id, const MediaFileInfoPtr& f)
{
    SyncFileInfo s;
    s.segmentId = id;
    s.fileInfo = f;
    return s;
}

class Bridge : public ::testing::Test {
protected:
    static void SetUpTestSuite() { common_tests::test_app(); }
};

}  // namespace

TEST_F(Bridge, EachKindOfSyncResultEmitsItsSignalAndOnlySuccessRebuildsTheOptions)
{
    const MediaFileInfoPtr cam = file("/m/cam.mov", MediaFileType::Movie, {track(2)}, 1);
    SyncInfo synced;
    synced.length = 12;
    synced.fileInfoMap[cam->sourceURL] = cam;
    SyncInfo unresolved = synced;
    // Same length and files as the placed result, so the unresolved files alone decide that this
    // one counts as failed.
    unresolved.iffyFiles = {{2, {"/m/cam.mov"}}};
    SyncInfo empty;
    // Holds a file but keeps its length at 0, which makes the sync emit neither signal: the length
    // decides, not the file map.
    empty.fileInfoMap[cam->sourceURL] = cam;

    struct Row {
        const char* name;
        SyncInfo result;
        std::vector<std::string> emitted;
        bool options_rebuilt;
        SyncState state;
    };
    const Row rows[] = {
        {"length 0", empty, {}, false, SyncState::Imported},
        {"unresolved files", unresolved, {"sync_failed"}, false, SyncState::Synced},
        {"placed", synced, {"sync_succeed"}, true, SyncState::Synced},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedBridge bridge;
        bridge.files().insert(QStringLiteral("/m/cam.mov"), cam);
        bridge.next_result = [&] { return row.result; };
        Recorder recorder;
        recorder.listen(bridge);
        // Starts false, so the check below also fails when the signal does not come.
        bool options_empty_at_success = false;
        QObject::connect(&bridge, &VantorWrapper::sync_succeed, &recorder.context, [&](const SyncInfo& info) {
            options_empty_at_success = bridge.track_options().audio_tracks.isEmpty();
            EXPECT_EQ(info.length, row.result.length);
        });

        bridge.sync(SyncType::TimeCodeAndDateTime, 30, true, true, false);
        EXPECT_EQ(recorder.events, row.emitted);
        ASSERT_TRUE(bridge.sync_info());  // kept whatever it holds
        EXPECT_EQ(bridge.sync_info()->length, row.result.length);
        EXPECT_EQ(bridge.state(), row.state);
        EXPECT_EQ(!bridge.track_options().audio_tracks.isEmpty(), row.options_rebuilt);
        if (row.options_rebuilt) {
            EXPECT_TRUE(options_empty_at_success);  // rebuilt after the signal
        }
        EXPECT_EQ(bridge.sync_type(), SyncType::TimeCodeAndDateTime);
        EXPECT_EQ(bridge.fps(), 30);
        EXPECT_TRUE(bridge.is_auto_set_group());
        EXPECT_TRUE(bridge.is_linear_time_mode());
    }
}

TEST_F(Bridge, ReceiversKeepAWholeResultWhenAnEarlierOneResetsIt)
{
    ScriptedBridge bridge;
    SyncInfo unresolved;
    unresolved.length = 5;
    unresolved.iffyFiles = {{1, {"/m/a.mov", "/m/b.mov"}}, {3, {"/m/c.mov"}}};
    bridge.next_result = [&] { return unresolved; };
    QObject context;
    // The conflict dialog's "Unsynced" runs inside the signal, before later receivers.
    QObject::connect(&bridge, &VantorWrapper::sync_failed, &context, [&](const SyncInfo&) {
        // Empties the bridge's result in the middle of the emission. Receivers run in the order
        // they were connected, so the next one reads its argument afterwards, and the argument
        // must not refer to the result just reset.
        bridge.reset_sync_info();
        bridge.cancel_sync();
    });
    MapIffyGroups seen;
    QObject::connect(&bridge, &VantorWrapper::sync_failed, &context, [&](const SyncInfo& info) { seen = info.iffyFiles; });
    bridge.sync(SyncType::TimeCode);
    EXPECT_EQ(seen, unresolved.iffyFiles);
    // The reset made inside the signal stands: the sync does not put its result back after the
    // receivers return.
    EXPECT_FALSE(bridge.sync_info());

    // A receiver of success that syncs again leaves the options of its own sync.
    const MediaFileInfoPtr first = file("/m/first.wav", MediaFileType::Audio, {track(1)});
    const MediaFileInfoPtr second = file("/m/second.wav", MediaFileType::Audio, {track(1)});
    int calls = 0;
    bridge.next_result = [&] {
        SyncInfo r;
        r.length = 1;
        // The counter tells the syncs apart: the first answers with first.wav, later ones with
        // second.wav.
        const MediaFileInfoPtr& f = ++calls == 1 ? first : second;
        r.fileInfoMap[f->sourceURL] = f;
        return r;
    };
    // The receivers of the first half go, since the one that resets the result has no part in what
    // follows.
    QObject::disconnect(&bridge, nullptr, &context, nullptr);
    QObject::connect(&bridge, &VantorWrapper::sync_succeed, &context, [&](const SyncInfo&) {
        // Traced: the outer sync sets calls to 1 and emits; the receiver syncs again, calls
        // becomes 2, and the nested signal stops here. The nested sync then builds the options for
        // second.wav, and the outer one must not overwrite them with first.wav when it resumes.
        // Without the check on calls the syncs would nest without end.
        if (calls == 1) bridge.sync_simple();
    });
    bridge.sync(SyncType::TimeCode);
    EXPECT_EQ(bridge.track_options().audio_tracks.keys(), QStringList{QStringLiteral("/m/second.wav")});
}

TEST_F(Bridge, TrackOptionsStartSilentWhereTheyMustAndIgnoreChannelsOutsideTheTrack)
{
    struct Row {
        const char* name;
        MediaFileType type;
        AudioTrack audio;
        bool keep_camera_audio;
        bool mute_timecode;
        QList<ChannelVolume> volumes;
    };
    // Expected volumes follow from the channel numbers: four channels with mask 1 and the list 3,
    // 4 leave only the second at 0.5. With two channels, the numbers 5, 0, -1, 3 and 9 name no
    // channel, so both stay at 0.5. When muting of timecode is off, the masks are not applied.
    const Row rows[] = {
        {"recorder", MediaFileType::Audio, track(2), false, true, {0.5, 0.5}},
        {"camera audio", MediaFileType::Movie, track(2), false, true, {0, 0}},
        {"camera audio kept", MediaFileType::Movie, track(2), true, true, {0.5, 0.5}},
        {"timecode channel", MediaFileType::Audio, track(3, 2), false, true, {0.5, 0, 0.5}},
        {"timecode channels left on", MediaFileType::Audio, track(3, 2, {3}), false, false, {0.5, 0.5, 0.5}},
        {"expanded mask", MediaFileType::Audio, track(4, 1, {3, 4}), false, true, {0, 0.5, 0, 0}},
        {"masks outside the track", MediaFileType::Audio, track(2, 5, {0, -1, 3, 9}), false, true, {0.5, 0.5}},
        {"no channels", MediaFileType::Audio, track(0, 1, {1}), false, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MediaFileInfoPtr f = file("/m/f", row.type, {row.audio}, row.type == MediaFileType::Movie ? 2 : 0);
        SyncInfo info;
        info.fileInfoMap[f->sourceURL] = f;
        // A path whose record is null must be passed over: the options below hold one file, not
        // two.
        info.fileInfoMap["/m/none"] = nullptr;
        const TrackOptions options = default_track_options(info, row.keep_camera_audio, row.mute_timecode);
        ASSERT_EQ(options.audio_tracks.size(), 1);
        ASSERT_EQ(options.audio_tracks.value("/m/f").size(), 1);
        const AudioTrackOptions t = options.audio_tracks.value("/m/f")[0];
        EXPECT_FALSE(t.mute || t.solo);
        // Kind and value: a silenced channel is the whole number 0, the others the real 0.5.
        EXPECT_EQ(t.channel_volumes, row.volumes);
        EXPECT_EQ(options.video_tracks.value("/m/f").size(), row.type == MediaFileType::Movie ? 2 : 0);
    }
    // Equality looks at the kind of number as well as its value, so writing 0.0 for a silenced
    // channel would break the comparisons above.
    EXPECT_NE(ChannelVolume(0), ChannelVolume(0.0));
}

TEST_F(Bridge, SegmentsComeFromVideoThenAudioTracksAndNeedAResult)
{
    ScriptedBridge bridge;
    EXPECT_TRUE(bridge.sync_segments().empty());

    const MediaFileInfoPtr cam = file("/m/cam.mov", MediaFileType::Movie, {}, 1);
    const MediaFileInfoPtr rec = file("/m/rec.wav", MediaFileType::Audio, {track(1)});
    SyncInfo r;
    r.length = 3;
    // The id "shared" is in the second video track and again in the third audio track. Audio is
    // entered after video and replaces it, so the segment is expected as audio with index 2. Track
    // indexes start at 0 for each kind.
    r.videoSyncTracks = {{segment("v1", cam)}, {segment("v2", cam), segment("shared", cam)}};
    r.audioSyncTracks = {{segment("a1", rec)}, {segment("a2", rec)}, {segment("shared", rec)}};
    bridge.next_result = [&] { return r; };
    bridge.sync(SyncType::TimeCode);

    struct Expect {
        const char* id;
        bool is_video;
        int track;
        MediaFileInfoPtr file;
    };
    const Expect expected[] = {{"v1", true, 0, cam},  {"v2", true, 1, cam},  {"a1", false, 0, rec},
                               {"a2", false, 1, rec}, {"shared", false, 2, rec}};
    const SyncSegments segments = bridge.sync_segments();
    // Six segments go in and five come out, because the repeated id is held once.
    EXPECT_EQ(segments.size(), std::size(expected));
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_TRUE(segments.count(e.id));
        const SyncSegment& s = segments.at(e.id);
        EXPECT_EQ(s.is_video, e.is_video);
        EXPECT_EQ(s.track_index, e.track);
        EXPECT_EQ(s.segment.fileInfo, e.file);
    }
    bridge.reset_sync_info();
    EXPECT_TRUE(bridge.sync_segments().empty());
}

TEST_F(Bridge, HeldValuesStartFromTheSavedSettingsAndAnswerWhatWasSet)
{
    // Must be set before the bridge is made, as it takes these values when it is constructed.
    ConfigurationManager::instance().sync_settings.set_auto_set_groups_enabled(true);
    ConfigurationManager::instance().sync_settings.set_linear_timeline_mode_enabled(true);
    ScriptedBridge bridge;
    EXPECT_EQ(bridge.sync_type(), SyncType::TimeCode);
    EXPECT_EQ(bridge.fps(), 25);
    EXPECT_TRUE(bridge.is_auto_set_group());
    EXPECT_TRUE(bridge.is_linear_time_mode());
    EXPECT_FALSE(bridge.is_keep_camera_audio());
    EXPECT_TRUE(bridge.signal_visible());
    EXPECT_EQ(bridge.state(), SyncState::Default);

    Recorder recorder;
    recorder.listen(bridge);
    bool visible = true;
    int clicks = 0;
    QObject::connect(&bridge, &VantorWrapper::signal_visible_changed, &recorder.context, [&](bool v) { visible = v; });
    QObject::connect(&bridge, &VantorWrapper::read_audio_tc_clicked, &recorder.context, [&] { ++clicks; });
    bridge.set_signal_visible(false);
    bridge.notify_read_audio_tc();
    EXPECT_FALSE(bridge.signal_visible());
    EXPECT_FALSE(visible);
    EXPECT_EQ(clicks, 1);

    // The preferred timecode rate of a file, or the bridge's rate without one.
    bridge.set_fps(23.976);
    MediaFileInfo no_rate;
    EXPECT_DOUBLE_EQ(bridge.safe_media_fps(no_rate), 23.976);
    EXPECT_DOUBLE_EQ(bridge.safe_media_fps(MediaFileInfoPtr()), 23.976);
    MediaFileInfo with_rate;
    with_rate.timeCode.fileTC = "01:00:00:00";
    with_rate.timeCode.fileTcFPS = 50;
    // With a rate of its own, the file decides and the bridge's 23.976 is left aside. The expected
    // value is asked from the record, so the rule for choosing the rate stays in one place.
    EXPECT_DOUBLE_EQ(bridge.safe_media_fps(with_rate), with_rate.preferredTimecodeFps());

    // The options are announced only when asked, with the options themselves.
    bridge.track_options().audio_tracks["/m/x"] = {AudioTrackOptions{true, false, {0.25}}};
    // Keeps the address, not a copy, to show below that receivers are handed the bridge's own
    // options and not a duplicate.
    const TrackOptions* announced = nullptr;
    QObject::connect(&bridge, &VantorWrapper::track_options_changed, &recorder.context,
                     [&](const TrackOptions& options) { announced = &options; });
    bridge.raise_track_options_changed();
    EXPECT_EQ(announced, &bridge.track_options());
    // One announcement in total: changing the options through the reference above emitted nothing
    // by itself.
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "track_options_changed"), 1);

    EXPECT_EQ(fmt::format("state {}", SyncState::Synced), "state SyncState.Synced");
    // The settings are shared by the whole process, so the defaults are put back for the tests
    // that follow.
    ConfigurationManager::instance().sync_settings = SyncSettings();
}

TEST_F(Bridge, AnInstalledBridgeIsTheOneEveryCallerReaches)
{
    ScriptedBridge fake;
    VantorWrapper::set_instance_for_tests(&fake);
    EXPECT_EQ(&VantorWrapper::instance(), &fake);
    EXPECT_EQ(&sdk(), &fake);
    // Must happen before fake goes out of scope, or instance() would keep pointing at a destroyed
    // object. Null brings back the program's own bridge.
    VantorWrapper::set_instance_for_tests(nullptr);
    EXPECT_NE(&VantorWrapper::instance(), &fake);
    EXPECT_EQ(&VantorWrapper::instance(), &sdk());
}

TEST(MediaInfoMap, KeepsImportOrderThroughReplacementAndRemoval)
{
    MediaInfoMap map;
    std::vector<MediaFileInfoPtr> records;
    // The paths are out of alphabetical order on purpose, so a map that sorted its keys would fail
    // the checks.
    for (const char* path : {"/c", "/a", "/b", "/d"}) {
        records.push_back(std::make_shared<MediaFileInfo>());
        map.insert(path, records.back());
    }
    const auto replacement = std::make_shared<MediaFileInfo>();
    // A path already held gets the new record but keeps its place: "/a" stays second.
    map.insert("/a", replacement);
    EXPECT_EQ(map.keys(), (QStringList{"/c", "/a", "/b", "/d"}));
    EXPECT_EQ(map.value("/a"), replacement);

    EXPECT_TRUE(map.remove("/a"));
    EXPECT_FALSE(map.remove("/a"));
    EXPECT_EQ(map.keys(), (QStringList{"/c", "/b", "/d"}));
    // Lookups after a removal find the records that moved up.
    EXPECT_EQ(map.value("/b"), records[2]);
    EXPECT_EQ(map.value("/d"), records[3]);
    EXPECT_EQ(map.value("/a"), nullptr);
    EXPECT_EQ(map.values(), (QList<MediaFileInfoPtr>{records[0], records[2], records[3]}));

    // Many at once, with a repeat and a path not held: the rest keep their order and places.
    map.insert("/e", records[1]);
    // Counts what was really removed: "/b" and "/e" make 2, while the unknown "/x" and the second
    // "/b" add nothing.
    EXPECT_EQ(map.remove(QStringList{"/b", "/x", "/e", "/b"}), 2);
    EXPECT_EQ(map.keys(), (QStringList{"/c", "/d"}));
    EXPECT_EQ(map.value("/d"), records[3]);
    EXPECT_FALSE(map.contains("/e"));
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.contains("/c"));
}

// A bridge with its own library, as a test makes one beside the program's.
class OwnLibraryBridge : public VantorWrapper {
public:
    OwnLibraryBridge() = default;
};

// Last in the program: it closes the process's bridge. A running import's exiftool
// child ends with the close, so the close does not wait out the child's time; a
// bridge made and dropped meanwhile leaves that child alone.
TEST(BridgeClose, EndsTheExiftoolChildrenARunningImportWaitsOn)
{
    common_tests::test_app();
    if (!media().made) GTEST_SKIP() << "ffmpeg is not on PATH";
    fixtures::TempDir dir;
    const std::string started = dir.file("started");
    const std::string program = dir.file("exiftool");
    // The shell's pid is the one the sleep keeps.
    ASSERT_TRUE(fixtures::writeExecutable(program, "#!/bin/sh\necho $$ > '" + started + ".part'\nmv '" + started +
                                                       ".part' '" + started + "'\n" + fixtures::kHangUntilTheTestEnds + "\n"));
    setExifToolProgram(program);
    // Much longer than the ten seconds allowed for the close below, so a close that waited for the
    // child to time out would fail the test.
    setExifToolTimeout(std::chrono::seconds(60));
    VantorWrapper& bridge = VantorWrapper::instance();
    bool finished = false;
    QObject::connect(&bridge, &VantorWrapper::import_finished, &bridge, [&] { finished = true; });
    bridge.import_files({media().cam_a});
    // The close has to meet a child that is really running, so the test goes on only after the
    // script has reported itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QString::fromStdString(started)); }, 30000));
    const pid_t child = std::stoi(fixtures::readFile(started));
    ASSERT_GT(child, 0);

    { OwnLibraryBridge other; }
    // Leaves time for a wrongly sent signal to take effect before the child is looked for.
    QTest::qWait(200);
    // Signal 0 delivers nothing; the call only tells whether the process still exists.
    EXPECT_EQ(::kill(child, 0), 0) << "the other bridge's end ended this import's exiftool";
    EXPECT_FALSE(finished);

    QElapsedTimer closing;
    closing.start();
    bridge.close_library();
    EXPECT_LT(closing.elapsed(), 10000);
    // The import's end may reach the GUI thread only after the close has returned, so the event
    // loop must run for it to be seen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000)) << "the import's finish did not come";
    setExifToolProgram("");
}
