// Sync keys and sync groups: the key of each sync type, the overlap test, building and
// merging groups, synced flags, automatic device numbers, and a sync that fails.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sync_fixture.h"

using sync_timecode::Time;
using namespace synctest;

namespace {

// Member paths of every group under a key, in list order.
std::vector<std::vector<std::string>> groupsOf(const TestVantor& v, const std::string& key)
{
    // An unknown key gives an empty list, so a wrong key shows up as a failed comparison and not
    // as an exception.
    std::vector<std::vector<std::string>> out;
    const auto it = v.syncInfo.syncMap.find(key);
    if (it == v.syncInfo.syncMap.end()) return out;
    for (const auto& g : it->second) {
        // The reference stays valid while this group's members are added; the next emplace_back
        // may move the vectors.
        auto& members = out.emplace_back();
        for (const auto& m : g->group) members.push_back(m->sourceURL);
    }
    return out;
}

using Groups = std::vector<std::vector<std::string>>;

}  // namespace

TEST(SyncGroups, TimecodeGroupingTable)
{
    struct Row {
        const char* name;
        std::vector<MediaFileInfo> clips;
        Groups groups;
    };
    // At 25 fps a frame lasts 0.04 s. The clip at 36009.96 shares 0.04 s with its neighbour, which
    // is one frame and not enough; the one at 36009.92 shares 0.08 s, which is two. In the chain,
    // a and c never meet, but b widens the group's range to 36110 before c at 36100 is tested. A
    // start of -1 stands for a clip without timecode, which gets a group of its own even beside
    // others like it.
    const std::vector<Row> rows = {
        {"one camera's two overlapping clips and a sound file spanning both",
         {movie("/a/1.mov", 36000, 60), movie("/a/2.mov", 36030, 60), sound("/a/3.wav", 35990, 200)},
         {{"/a/1.mov", "/a/2.mov", "/a/3.wav"}}},
        {"ranges that touch do not share time",
         {movie("/b/1.mov", 36000, 10), movie("/b/2.mov", 36010, 10)},
         {{"/b/1.mov"}, {"/b/2.mov"}}},
        {"one shared frame is not enough",
         {movie("/c/1.mov", 36000, 10), movie("/c/2.mov", 36009.96, 10)},
         {{"/c/1.mov"}, {"/c/2.mov"}}},
        {"two shared frames are",
         {movie("/d/1.mov", 36000, 10), movie("/d/2.mov", 36009.92, 10)},
         {{"/d/1.mov", "/d/2.mov"}}},
        {"clips without timecode stay alone",
         {movie("/e/1.mov", -1, 60), movie("/e/2.mov", -1, 60), sound("/e/3.wav", -1, 60)},
         {{"/e/1.mov"}, {"/e/2.mov"}, {"/e/3.wav"}}},
        {"a chain of overlaps in path order is one group",
         {movie("/f/a.mov", 36000, 60), movie("/f/b.mov", 36050, 60), movie("/f/c.mov", 36100, 60)},
         {{"/f/a.mov", "/f/b.mov", "/f/c.mov"}}},
    };
    // Each row has its own TestVantor, because all rows land under the same key and would
    // otherwise mix.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeMedia media;
        TestVantor v;
        importAll(v, media, row.clips);
        v.sync(0);
        EXPECT_EQ(groupsOf(v, "default"), row.groups);
    }

    // A and B overlap, B and C overlap, A and C do not; path order A, C, B: the first pass
    // gives {A, B} and {C}, the merge pass moves C into the widened first group.
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {movie("/g/a.mov", 36000, 60), movie("/g/c.mov", 36100, 60), movie("/g/b.mov", 36050, 60)});
    v.sync(0);
    EXPECT_EQ(groupsOf(v, "default"), (Groups{{"/g/a.mov", "/g/b.mov", "/g/c.mov"}}));
    // The clip's own link to its group must follow the move. The merged range runs from 36000 to
    // the end of c at 36160, hence the length of 160.
    const auto group = v.fileMap.at("/g/c.mov")->syncGroup.lock();
    ASSERT_TRUE(group);
    EXPECT_DOUBLE_EQ(group->startTime, 36000);
    EXPECT_DOUBLE_EQ(group->length, 160);
}

TEST(SyncGroups, OverlapIsJudgedAtTheFinerRate)
{
    TestVantor v;
    // [0 s, 10 s) at 25 fps against a clip starting 60 ms before its end: at 25/1 the shared
    // part rounds to one frame (no overlap); at 23.976 it would round to two.
    auto a = std::make_shared<MediaFileInfo>(movie("/r/a.mov", 0, 10, 0, 25));
    // On the 25 fps grid 9.94 s is frame 248.5, which rounds to 249 and leaves one frame before
    // 250. On the 23.976 grid the two ends round to 238 and 240, so the coarser rate would report
    // an overlap.
    auto b = std::make_shared<MediaFileInfo>(movie("/r/b.mov", 0, 10, 0, 23.976f));
    b->timeCode.fileTC = "00:00:00:00";
    b->offsetTime = 9940;
    // Both argument orders are checked, since the rate must be picked from the pair and not from
    // the first file.
    EXPECT_FALSE(v.hasIntersection(a, b));
    EXPECT_FALSE(v.hasIntersection(b, a));
    // 9.88 s is frame 247 at 25 fps, and 250 - 247 = 3 frames pass the test at either rate.
    b->offsetTime = 9880;  // three frames of 25/1
    EXPECT_TRUE(v.hasIntersection(a, b));

    // A group range against a file uses the file's own rate.
    EXPECT_FALSE(v.hasIntersection(Time(0, 1), Time(10, 1), std::make_shared<MediaFileInfo>(movie("/r/c.mov", 10, 5))));
    // The range now reaches one second, or 25 frames, into the clip; the one before it only
    // touched the start.
    EXPECT_TRUE(v.hasIntersection(Time(0, 1), Time(11, 1), std::make_shared<MediaFileInfo>(movie("/r/c.mov", 10, 5))));
    // A null record is an error, logged, and answers false.
    LogCapture log;
    EXPECT_FALSE(v.hasIntersection(a, nullptr));
    EXPECT_TRUE(log.contains("Exception!!!! Error!!! ptr is null, line:"));
}

TEST(SyncGroups, DateSyncNeedsCreationInstantsWithinTwoHours)
{
    struct Row {
        const char* name;
        const char* secondDate;
        std::size_t groups;
        bool warned;
    };
    // The first clip is dated 10:00:00, so the limit itself still counts as together and one
    // second more splits the pair. A date that cannot be read leaves the clip on its own and is
    // reported by path.
    const std::vector<Row> rows = {
        {"two hours apart", "2024-05-01T12:00:00Z", 1, false},
        {"two hours and a second", "2024-05-01T12:00:01Z", 2, false},
        {"no usable date", "not a date", 2, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        FakeMedia media;
        TestVantor v;
        // Both clips cover the same timecode range, so only the dates can separate them.
        MediaFileInfo a = movie("/t/a.mov", 36000, 60);
        a.rawOriginalCreationDate = "2024-05-01T10:00:00Z";
        MediaFileInfo b = movie("/t/b.mov", 36000, 60);
        b.rawOriginalCreationDate = row.secondDate;
        importAll(v, media, {a, b});
        v.sync(1);
        EXPECT_EQ(v.syncInfo.syncMap.at("date").size(), row.groups);
        EXPECT_EQ(log.contains("No usable creation date: /t/b.mov"), row.warned);
    }
}

TEST(SyncGroups, KeysPerSyncType)
{
    TestVantor v;
    // Only the fields that can influence a key vary. The rest comes from one sound file, so two
    // rows differ by nothing else.
    const auto clip = [](const char* audioTC, const char* audioUbits, const char* fileUbits, bool preferAudio,
                         const char* reel) {
        auto m = std::make_shared<MediaFileInfo>(sound("/k/x.wav", 36000, 10));
        m->timeCode.audioTC = audioTC;
        m->timeCode.audioUbits = audioUbits;
        m->timeCode.fileUbits = fileUbits;
        m->isPreferenceAudioTC = preferAudio;
        m->reelOrTape = reel;
        return m;
    };
    struct Row {
        const char* name;
        std::shared_ptr<MediaFileInfo> file;
        SyncType type;
        std::string key;
    };
    const std::vector<Row> rows = {
        {"TC shares one key", clip("", "", "", true, "R1"), SyncType::TC, "default"},
        {"date shares one key", clip("", "", "", true, "R1"), SyncType::TC_Date, "date"},
        {"audio user bits when the audio timecode is well formed", clip("10:00:00:00", "12:34:56:78", "99", true, ""),
         SyncType::TC_Ubits, "12345678"},
        {"file user bits when audio is not preferred", clip("10:00:00:00", "12:34:56:78", "11.22.33.44", false, ""),
         SyncType::TC_Ubits, "11223344"},
        {"file user bits when the audio timecode is empty", clip("", "12345678", "55:66:77:88", true, ""),
         SyncType::TC_Ubits, "55667788"},
        {"file user bits when the audio timecode is malformed", clip("nonsense", "12345678", "55667788", true, ""),
         SyncType::TC_Ubits, "55667788"},
        {"no user bits share the empty key", clip("", "", "", true, ""), SyncType::TC_Ubits, ""},
        {"sound roll is the reel", clip("", "", "", true, "ROLL 7"), SyncType::TC_Soundroll, "ROLL 7"},
        {"no reel shares the empty key", clip("", "", "", true, ""), SyncType::TC_Soundroll, ""},
    };
    for (const auto& row : rows) EXPECT_EQ(v.getSyncMapKey(row.type, row.file), row.key) << row.name;
    // Without a file there are no user bits to read, and the call answers with the shared key of
    // the timecode sync.
    EXPECT_EQ(v.getSyncMapKey(SyncType::TC_Ubits, nullptr), "default");
}

TEST(SyncGroups, SyncedFlags)
{
    FakeMedia media;
    TestVantor v;
    // The three sets start 4000 s or more apart, so each forms its own group. Overlap alone does
    // not set the flag: two sounds stay unsynced, and so does the lone movie.
    importAll(v, media,
              {sound("/s/a1.wav", 36000, 60), sound("/s/a2.wav", 36010, 60),       // sound only
               movie("/s/b1.mov", 40000, 60), sound("/s/b2.wav", 40010, 60),       // one movie with sound
               movie("/s/c1.mov", 50000, 60)});                                    // a movie alone
    v.sync(0);
    // The temporary map is bound by the range-for and lives until the loop ends, so path and
    // synced stay valid.
    for (const auto& [path, synced] : std::map<std::string, bool>{
             {"/s/a1.wav", false}, {"/s/a2.wav", false}, {"/s/b1.mov", true}, {"/s/b2.wav", true}, {"/s/c1.mov", false}})
        EXPECT_EQ(v.fileMap.at(path)->isSync, synced) << path;
}

// Members leaving a group in the merge pass: the group keeps the range of what remains.
TEST(SyncGroups, GroupRangeIsRecomputedAfterMembersMoveOut)
{
    FakeMedia media;
    TestVantor v;
    // In path order b opens a second group at 36300, and c (36150 to 36320) joins it because they
    // share 20 s. Then d (36050 to 36200) joins a and widens that group to 36200, which now
    // reaches c, so the merge pass moves c over. The group left behind must shrink from
    // 36150-36400 back to b alone.
    std::vector<MediaFileInfo> clips = {movie("/r/a.mov", 36000, 100), movie("/r/b.mov", 36300, 100),
                                        movie("/r/c.mov", 36150, 170), movie("/r/d.mov", 36050, 150)};
    // Sync type 3 groups by reel, so all four clips need the same one to be compared at all.
    for (auto& c : clips) c.reelOrTape = "R1";
    importAll(v, media, clips);
    const SyncInfo r = v.sync(3);

    // Members stand in the order they joined, so d comes before c. Clip b stays in its own group
    // although c runs 20 s past its start.
    EXPECT_EQ(groupsOf(v, "R1"), (Groups{{"/r/a.mov", "/r/d.mov", "/r/c.mov"}, {"/r/b.mov"}}));
    const auto rest = v.fileMap.at("/r/b.mov")->syncGroup.lock();
    ASSERT_TRUE(rest);
    EXPECT_DOUBLE_EQ(rest->startTime, 36300);
    EXPECT_DOUBLE_EQ(rest->length, 100);
    // Groups are laid end to end on the timeline. The first covers 36000 to 36320, so the second
    // starts at 320, and 320 + 100 gives the total of 420.
    EXPECT_DOUBLE_EQ(rest->startPos, 320);
    EXPECT_DOUBLE_EQ(r.length, 420);
    ASSERT_EQ(r.videoSyncTracks.size(), 1u);
    // A group's position must reach its segments too; b is alone in its group and therefore starts
    // exactly where the group does.
    for (const auto& s : r.videoSyncTracks[0]) {
        if (s.fileInfo->sourceURL == "/r/b.mov") {
            EXPECT_DOUBLE_EQ(s.startPos, 320);
        }
    }
    // d overlaps a and c overlaps d, all in one camera group and one sync group.
    EXPECT_EQ(r.iffyFiles, (MapIffyGroups{{0, {"/r/d.mov", "/r/d.mov"}}}));
}

TEST(SyncGroups, AutomaticDeviceNumbers)
{
    FakeMedia media;
    TestVantor v;
    SyncSetting s;
    // The setting has to be in place before the import, because numbers are given out while files
    // are imported; no sync runs before the checks below.
    s.autoSetGroup = true;
    v.setSetting(s);

    auto rec = [](const char* path, const char* device) {
        MediaFileInfo m = sound(path, 36000, 10);
        m.uniqueDeviceID = device;
        return m;
    };
    MediaFileInfo preset = rec("/g/preset.wav", "REC9");
    preset.groupID = 9;
    MediaFileInfo bare = movie("/g/bare.mov", 36000, 10);
    bare.videoTracks.clear();  // a movie without video track keys on empty texts
    importAll(v, media,
              {rec("/g/a.wav", "REC1"), rec("/g/b.wav", "REC1"), movie("/g/c.mov", 36000, 10), rec("/g/d.wav", "REC2"),
               preset, bare});
    // Numbers follow the order of first appearance: REC1 takes 1 for both of its files, the movie
    // 2 and REC2 3. The preset file keeps 9 without using up a number, so bare gets 4 and the
    // counter stands at 5.
    EXPECT_EQ(v.fileMap.at("/g/a.wav")->groupID, 1);
    EXPECT_EQ(v.fileMap.at("/g/b.wav")->groupID, 1);
    EXPECT_EQ(v.fileMap.at("/g/c.mov")->groupID, 2);
    EXPECT_EQ(v.fileMap.at("/g/d.wav")->groupID, 3);
    EXPECT_EQ(v.fileMap.at("/g/preset.wav")->groupID, 9);
    EXPECT_EQ(v.fileMap.at("/g/bare.mov")->groupID, 4);
    // REC9 is not among the keys, since a file that brings its own number is never registered.
    EXPECT_EQ(v.deviceGroups.size(), 4u);
    EXPECT_EQ(v.deviceGroups.count("-h264-25-0-0"), 1u);
    EXPECT_EQ(v.deviceGroups.count("--25-0-0"), 1u);
    EXPECT_EQ(v.groupCounter, 5);

    // cancelSync forgets every number; the next automatic numbers start at 1 again.
    v.cancelSync();
    // Even the preset 9 is cleared, so a number given by hand does not survive a cancel. The files
    // themselves stay loaded.
    for (const auto& [path, f] : v.getAllFileInfo()) EXPECT_EQ(f->groupID, 0) << path;
    EXPECT_EQ(v.groupCounter, 1);
    EXPECT_TRUE(v.deviceGroups.empty());
    EXPECT_EQ(v.getAllFileInfo().size(), 6u);
}

TEST(SyncGroups, AudioFileWithoutDeviceKeysOnItsFormatOrPath)
{
    TestVantor v;
    // Without a device name the audio format serves as the key, so recordings of the same format
    // from different devices share one number.
    auto withFormat = std::make_shared<MediaFileInfo>(sound("/n/a.wav", 0, 1));
    // With no tracks there is no format to describe, and the path becomes the key, which no file
    // at another path can share.
    auto noTracks = std::make_shared<MediaFileInfo>(sound("/n/b.wav", 0, 1, 0, 0));
    EXPECT_EQ(v.getGroupID(withFormat), 1);
    EXPECT_EQ(v.getGroupID(noTracks), 2);
    EXPECT_EQ(v.deviceGroups.count("pcm_s24le_48000_24_1x2_"), 1u);
    EXPECT_EQ(v.deviceGroups.count("/n/b.wav"), 1u);
}

TEST(SyncGroups, FailedSyncReportsAnEmptyResult)
{
    LogCapture log;
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {movie("/x/a.mov", 36000, 60), sound("/x/b.wav", 36000, 60)});
    // A successful sync comes first so that flags and group links exist; otherwise the checks
    // after the failure could pass without anything being cleared.
    const SyncInfo good = v.sync(0);
    ASSERT_GT(good.length, 0);
    ASSERT_TRUE(v.fileMap.at("/x/a.mov")->isSync);

    MediaFileInfo broken = movie("/x/c.mov", 36000, 60);
    // The import takes the NaN duration, and the failure appears only when sync computes with it.
    broken.fileDuration = std::numeric_limits<double>::quiet_NaN();
    importAll(v, media, {broken});
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        const SyncInfo r = v.sync(type);
        EXPECT_EQ(r.length, 0);
        EXPECT_EQ(r.startTime, 0);
        EXPECT_TRUE(r.videoSyncTracks.empty());
        EXPECT_TRUE(r.audioSyncTracks.empty());
        EXPECT_TRUE(r.layoutGroups.empty());
        EXPECT_TRUE(r.iffyFiles.empty());
        // One bad file fails the whole sync, so a.mov and b.wav lose the flags and groups they had
        // from the earlier run. The links are weak, and expired() shows that no old group is still
        // kept alive.
        for (const auto& [path, f] : v.fileMap) {
            EXPECT_FALSE(f->isSync) << path;
            EXPECT_TRUE(f->syncGroup.expired()) << path;
        }
    }
    EXPECT_TRUE(log.contains("Exception!!!! legacy seconds"));
    EXPECT_TRUE(log.contains("the result is empty"));

    // An unknown sync type is refused the same way.
    v.removeFile("/x/c.mov");
    // The broken clip has been removed, so only the type, outside the range 0 to 3, can be the
    // cause.
    const SyncInfo unknown = v.sync(7);
    EXPECT_EQ(unknown.length, 0);
    EXPECT_TRUE(unknown.layoutGroups.empty());
    EXPECT_TRUE(log.contains("unknown sync type 7"));
}

// Parallel imports store files in any order; the result must not depend on it.
TEST(SyncGroups, ResultDoesNotDependOnImportOrder)
{
    std::vector<MediaFileInfo> clips;
    // Start times repeat every three movies, so m0, m3, m6 and m9 all begin at 36000. With such
    // ties, an order based on start time alone would leave the arrival order visible in the
    // result.
    for (int i = 0; i < 12; ++i) {
        MediaFileInfo m = movie("/d/m" + std::to_string(i) + ".mov", 36000 + (i % 3) * 5, 30, static_cast<int16_t>(i % 2), 25, 1);
        // Reel, user bits and date each split the movies into two sets, so every sync type that
        // uses them has more than one group to order. The dates lie a day apart, far beyond two
        // hours.
        m.reelOrTape = i % 2 ? "A" : "B";
        m.timeCode.fileUbits = i % 3 ? "11" : "22";
        m.rawOriginalCreationDate = "2024-05-0" + std::to_string(1 + i % 2) + "T10:00:00Z";
        clips.push_back(m);
        MediaFileInfo a = sound("/d/s" + std::to_string(i) + ".wav", 36000 + i, 30, 3, 2);
        a.reelOrTape = m.reelOrTape;
        a.rawOriginalCreationDate = m.rawOriginalCreationDate;
        clips.push_back(a);
    }
    // Flattens a result into texts so that one comparison covers it all and a failure prints
    // readable differences. The mark after each track makes a segment that moves to a neighbouring
    // track visible even if the overall order is unchanged.
    const auto describe = [](const SyncInfo& r) {
        std::vector<std::string> ids;
        for (const auto* tracks : {&r.videoSyncTracks, &r.audioSyncTracks})
            for (const auto& t : *tracks) {
                for (const auto& s : t) ids.push_back(s.segmentId);
                ids.push_back("--");
            }
        for (const auto& g : r.layoutGroups) ids.push_back(std::to_string(g->startPos) + "+" + std::to_string(g->length));
        for (const auto& [group, list] : r.iffyFiles)
            for (const auto& p : list) ids.push_back(std::to_string(group) + ":" + p);
        return ids;
    };
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        std::vector<std::vector<std::string>> results;
        for (const bool reversed : {false, true}) {
            FakeMedia media;
            TestVantor v;
            SyncSetting s;
            s.keepCameraAudio = true;
            v.setSetting(s);
            std::vector<MediaFileInfo> order = clips;
            // Reversing the list turns every pair of files around, so any tie settled by arrival
            // would come out differently.
            if (reversed) std::reverse(order.begin(), order.end());
            importAll(v, media, order);
            results.push_back(describe(v.sync(type)));
            // The second run starts from the groups and flags of the first and must replace them,
            // not add to them.
            EXPECT_EQ(describe(v.sync(type)), results.back()) << "a second sync differs";
        }
        EXPECT_EQ(results[0], results[1]);
    }
}
