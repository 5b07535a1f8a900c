// Audio lanes, overflow lanes, unresolved (iffy) files and their automatic allocation,
// and the segments of the sync types other than TC.

#include <gtest/gtest.h>

#include "sync_fixture.h"

using namespace synctest;

namespace {

// The clip is taken by value, so a temporary from sound() can be passed in, changed and handed on.
// Leaving out the reel argument still writes an empty reel over whatever the clip had.
MediaFileInfo named(MediaFileInfo m, std::vector<std::string> channels, const char* reel = "")
{
    m.channelNames = std::move(channels);
    m.reelOrTape = reel;
    return m;
}

// Touches the reel alone and leaves the channel names as the clip helper set them, so it serves
// movies and sound files alike.
MediaFileInfo reel(MediaFileInfo m, const char* r)
{
    m.reelOrTape = r;
    return m;
}

}  // namespace

// Each clip lasts 60 s, and the first three start before the one ahead of them has ended, so one
// lane cannot hold them. A clip that collides is tried on the next lane, named after the previous
// one with "_1" appended, until it finds room.
TEST(AudioLanes, OverlappingFilesOfOneRecorderTakeTheNextLaneOfTheChain)
{
    LogCapture log;
    FakeMedia media;
    TestVantor v;
    importAll(v, media,
              {named(sound("/l/s1.wav", 36000, 60, 3), {"L", "R"}), named(sound("/l/s2.wav", 36030, 60, 3), {"L", "R"}),
               named(sound("/l/s3.wav", 36050, 60, 3), {"L", "R"}), named(sound("/l/s4.wav", 36100, 60, 3), {"L", "R"})});
    const SyncInfo r = v.sync(2);

    EXPECT_TRUE(log.contains("/l/s2.wav audioTrackID: 1 audioGroupID: L_R3_2_1 neTrack: 1"));
    // s3 runs from 36050 to 36110. It meets s1 (until 36060) on the first lane and s2 (until
    // 36090) on the second, so it ends up on the third.
    EXPECT_TRUE(log.contains("/l/s3.wav overlapping /l/s2.wav "));
    EXPECT_TRUE(log.contains("/l/s3.wav audioTrackID: 1 audioGroupID: L_R3_2_1_1 neTrack: 1"));
    // s4 overlaps s2 and s3 but not s1: it goes back to the first lane.
    EXPECT_FALSE(log.contains("/l/s4.wav audioTrackID"));
    ASSERT_EQ(r.audioSyncTracks.size(), 3u);  // lanes L_R3_2, L_R3_2_1, L_R3_2_1_1
    // s4 starts at 36100, after s1 has ended at 36060, so the first lane has room again and no
    // move is logged.
    EXPECT_EQ(paths(r.audioSyncTracks[0]), (std::vector<std::string>{"/l/s1.wav", "/l/s4.wav"}));
    EXPECT_EQ(paths(r.audioSyncTracks[1]), std::vector<std::string>{"/l/s2.wav"});
    EXPECT_EQ(paths(r.audioSyncTracks[2]), std::vector<std::string>{"/l/s3.wav"});
    EXPECT_TRUE(r.videoSyncTracks.empty());
    for (const auto& [path, f] : v.fileMap) EXPECT_FALSE(f->isSync) << path;  // sound only
}

// Lane names act as keys, so two routes can lead to the same lane. The two files do not overlap
// here (36000 to 36060, then from 36100), so nothing overflows and that lane holds just the second
// track of a.wav.
TEST(AudioLanes, SecondTrackOfAFileSharesTheOverflowLaneName)
{
    FakeMedia media;
    TestVantor v;
    // Track keys: L_R3_2 and L_R3_2_1; an overflow of the first track is also L_R3_2_1.
    importAll(v, media,
              {named(sound("/p/a.wav", 36000, 60, 3, 2), {"L", "R"}), named(sound("/p/b.wav", 36100, 60, 3, 1), {"L", "R"})});
    const SyncInfo r = v.sync(3);
    // ASSERT leaves the test when the count differs, before the indexing below could read past the
    // end.
    ASSERT_EQ(r.audioSyncTracks.size(), 2u);
    EXPECT_EQ(paths(r.audioSyncTracks[1]), std::vector<std::string>{"/p/a.wav"});
    EXPECT_EQ(r.audioSyncTracks[1][0].audioTrackId, 2);
    // The identifier joins path, timeline position, source in-point, length and track with '|',
    // the times as exact fractions: position 0, in-point 0, 60 s long, audio track 2.
    EXPECT_EQ(r.audioSyncTracks[1][0].segmentId, "/p/a.wav|0/1|0/1|60/1|a2");
}

TEST(AudioLanes, OverlappingSegmentsOfATrackMoveToOverflowLanes)
{
    FakeMedia media;
    TestVantor v;
    // In the TC layout audio lanes take every segment of their key; the overflow split
    // then separates what plays at the same time.
    importAll(v, media,
              {sound("/o/a.wav", 36000, 10, 1), sound("/o/b.wav", 36005, 10, 1), sound("/o/c.wav", 36010, 10, 1),
               sound("/o/z.wav", 36002, 0, 1), sound("/o/other.wav", 36000, 30, 2)});
    const SyncInfo r = v.sync(0);
    ASSERT_EQ(r.audioSyncTracks.size(), 3u);
    // Relative to 36000, a plays from 0 to 10, z sits at 2 with no length and c starts at 10. A
    // clip without length and one that merely touches the end of another do not count as
    // overlapping, so just b (5 to 15) has to leave the lane.
    EXPECT_EQ(paths(r.audioSyncTracks[0]), (std::vector<std::string>{"/o/a.wav", "/o/z.wav", "/o/c.wav"}));
    EXPECT_EQ(paths(r.audioSyncTracks[1]), std::vector<std::string>{"/o/other.wav"});
    EXPECT_EQ(paths(r.audioSyncTracks[2]), std::vector<std::string>{"/o/b.wav"});  // after all earlier tracks
}

// The movies share 120 s (36180 to 36300) and one group number, so they cannot both be shown on
// that group's track. Type 0 reports nothing, because its lanes let a later clip overwrite an
// earlier one; type 3 lists the later file under its group number.
TEST(IffyFiles, OverlappingMoviesOfOneCameraGroupAreReported)
{
    for (const int type : {0, 3}) {
        SCOPED_TRACE(type);
        FakeMedia media;
        TestVantor v;
        importAll(v, media,
                  {reel(movie("/i/a.mov", 36000, 300, 2), "R"), reel(movie("/i/b.mov", 36180, 300, 2), "R"),
                   reel(sound("/i/s.wav", 35900, 900, 1), "R")});
        const SyncInfo r = v.sync(type);
        const MapIffyGroups expected = type == 0 ? MapIffyGroups{} : MapIffyGroups{{2, {"/i/b.mov"}}};
        EXPECT_EQ(r.iffyFiles, expected);
    }
}

// Resolving changes the group numbers in fileMap and nothing in the result already returned, so a
// second sync is needed before the new tracks show.
TEST(IffyFiles, ResolveGivesEachConflictingFileAGroupOfItsOwn)
{
    FakeMedia media;
    TestVantor v;
    importAll(v, media,
              {reel(movie("/v/a.mov", 36000, 300, 2), "R"), reel(movie("/v/b.mov", 36180, 300, 2), "R"),
               reel(movie("/v/c.mov", 36360, 240, 2), "R"), reel(sound("/v/d.wav", 35900, 900, 1), "R"),
               reel(movie("/v/e.mov", 40000, 60, 4), "R")});
    const SyncInfo first = v.sync(3);
    // b (36180 to 36480) overlaps a, which ends at 36300. c starts at 36360 and clears a but not
    // b, so it is listed too: a file already in conflict still counts against later ones.
    ASSERT_EQ(first.iffyFiles, (MapIffyGroups{{2, {"/v/b.mov", "/v/c.mov"}}}));

    EXPECT_EQ(v.resolveIffy(first.iffyFiles), 0);
    EXPECT_EQ(v.fileMap.at("/v/b.mov")->groupID, 5);  // highest group (4) + 1
    EXPECT_EQ(v.fileMap.at("/v/c.mov")->groupID, 6);  // refused by 5, where b overlaps it
    EXPECT_EQ(v.fileMap.at("/v/a.mov")->groupID, 2);

    const SyncInfo again = v.sync(3);
    EXPECT_TRUE(again.iffyFiles.empty());
    // Groups 2, 5, 6 and 4 now hold one movie each, which gives four tracks.
    EXPECT_EQ(again.videoSyncTracks.size(), 4u);
    EXPECT_EQ(v.resolveIffy({}), 0);
    // A path that was never imported is passed over without an error code.
    EXPECT_EQ(v.resolveIffy({{7, {"/not/imported.mov"}}}), 0);
}

// All three clips carry the same group number, and a and c even the same timecode. Comparing by
// timecode would put c in conflict with a; by date just b, which starts 30 s into a, is reported.
TEST(IffyFiles, DateSyncComparesAnyMoviesOfTheTrackByDatePosition)
{
    FakeMedia media;
    TestVantor v;
    MediaFileInfo a = movie("/w/a.mov", 36000, 60, 1);
    MediaFileInfo b = movie("/w/b.mov", 36030, 60, 1);
    MediaFileInfo c = movie("/w/c.mov", 36000, 60, 1);
    a.rawOriginalCreationDate = "2024-05-01T08:00:00Z";
    b.rawOriginalCreationDate = "2024-05-01T08:00:30Z";
    c.rawOriginalCreationDate = "2024-05-02T08:00:00Z";  // the next day, same time of day
    importAll(v, media, {a, b, c});
    SyncSetting s;
    // Linear mode would keep the real distance between the clips. From the start of a to the end
    // of c is 86460 s, above the 86400 s of a day, so the setting gives way.
    s.isLinearTimeMode = true;
    v.setSetting(s);
    const SyncInfo r = v.sync(1);
    EXPECT_EQ(r.iffyFiles, (MapIffyGroups{{1, {"/w/b.mov"}}}));
    ASSERT_EQ(r.videoSyncTracks.size(), 1u);
    // Days apart on the date axis: more than a day of extent, so packed despite linear mode.
    std::map<std::string, double> pos;
    for (const auto& seg : r.videoSyncTracks[0]) pos[seg.fileInfo->sourceURL] = seg.startPos;
    EXPECT_DOUBLE_EQ(pos["/w/a.mov"], 0);
    EXPECT_DOUBLE_EQ(pos["/w/b.mov"], 30);
    // a and b form one group lasting from 0 to 90, and c is placed directly at its end. Its 60 s
    // bring the total length to 150.
    EXPECT_DOUBLE_EQ(pos["/w/c.mov"], 90);
    EXPECT_DOUBLE_EQ(r.startTime, 36000);
    EXPECT_DOUBLE_EQ(r.length, 150);
    ASSERT_EQ(r.layoutGroups.size(), 2u);
    EXPECT_EQ(r.layoutGroups[0]->group.size(), 2u);
    EXPECT_EQ(r.layoutGroups[1]->segments.size(), 1u);
}

TEST(GroupTracks, OneVideoTrackPerGroupNumberInOrderOfFirstAppearance)
{
    struct Row {
        const char* name;
        int type;
        std::vector<MediaFileInfo> clips;
        std::vector<std::vector<std::string>> tracks;
    };
    // Clips are taken in path order, so a2 comes before b1 in the first row, yet b1 still opens
    // the second track because a2 returns to the track of group 1. Sound files open no video
    // track.
    const std::vector<Row> rows = {
        {"two cameras and a recorder by user bits", 2,
         {movie("/u/a1.mov", 36000, 60, 1), movie("/u/b1.mov", 36010, 60, 2), movie("/u/a2.mov", 36100, 60, 1),
          sound("/u/rec.wav", 35990, 300, 3)},
         {{"/u/a1.mov", "/u/a2.mov"}, {"/u/b1.mov"}}},
        {"group 0 shares one track, opened in path order", 2,
         {movie("/u/a.mov", 36000, 60, 3), movie("/u/b.mov", 36000, 60, 0), movie("/u/c.mov", 37000, 60, 0)},
         {{"/u/a.mov"}, {"/u/b.mov", "/u/c.mov"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeMedia media;
        TestVantor v;
        importAll(v, media, row.clips);
        const SyncInfo r = v.sync(row.type);
        ASSERT_EQ(r.videoSyncTracks.size(), row.tracks.size());
        for (std::size_t t = 0; t < row.tracks.size(); ++t) {
            EXPECT_EQ(paths(r.videoSyncTracks[t]), row.tracks[t]);
            // videoTrackNum counts from 1, while the result vector is indexed from 0.
            for (const auto& p : row.tracks[t]) EXPECT_EQ(v.fileMap.at(p)->videoTrackNum, static_cast<int>(t) + 1);
        }
        for (const auto& track : r.videoSyncTracks)
            for (const auto& s : track) {
                EXPECT_EQ(s.audioTrackId, 0);
                // A video segment has track id 0 and an identifier ending in "|v"; audio segments
                // end in "|a" and their track number.
                EXPECT_EQ(s.segmentId.substr(s.segmentId.size() - 2), "|v");
            }
    }
}

TEST(GroupTracks, UserBitsRunPlacesGroupsBackToBackAndKeepsDistancesInside)
{
    FakeMedia media;
    TestVantor v;
    auto bits = [](MediaFileInfo m, const char* ubits) {
        m.timeCode.fileUbits = ubits;
        return m;
    };
    importAll(v, media,
              {bits(movie("/b/a.mov", 36000, 60, 1), "11"), bits(sound("/b/a.wav", 35990, 90, 2), "11"),
               bits(movie("/b/b.mov", 50000, 30, 1), "22"), bits(movie("/b/u.mov", -1, 20, 1), "11")});
    const SyncInfo r = v.sync(2);
    // Key "11": the group at 35990 (90 s) then the untimed clip; key "22" follows.
    std::map<std::string, double> pos;
    // Looping over the addresses of the two members avoids copying the track vectors.
    for (const auto* tracks : {&r.videoSyncTracks, &r.audioSyncTracks})
        for (const auto& t : *tracks)
            for (const auto& s : t) pos[s.fileInfo->sourceURL] = s.startPos;
    EXPECT_DOUBLE_EQ(pos["/b/a.wav"], 0);
    // a.mov starts at 36000, 10 s after a.wav, and keeps that distance. The group ends with a.wav
    // at 90; u.mov (20 s) fills 90 to 110 and b.mov follows at once, although its timecode is
    // hours later.
    EXPECT_DOUBLE_EQ(pos["/b/a.mov"], 10);
    EXPECT_DOUBLE_EQ(pos["/b/u.mov"], 90);
    EXPECT_DOUBLE_EQ(pos["/b/b.mov"], 110);
    EXPECT_DOUBLE_EQ(r.startTime, 0);  // the untimed clip of the first key counts as 0
    EXPECT_DOUBLE_EQ(r.length, 140);
    ASSERT_EQ(r.layoutGroups.size(), 3u);
    EXPECT_EQ(r.layoutGroups[0]->segments.size(), 2u);
    EXPECT_TRUE(v.fileMap.at("/b/a.mov")->isSync);
}

TEST(GroupTracks, CameraAudioLanesComeBeforeSoundFileLanes)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        FakeMedia media;
        TestVantor v;
        importAll(v, media, {movie("/c/cam.mov", 36000, 60, 1, 25, 2), sound("/c/rec.wav", 36000, 60, 2)});
        SyncSetting s;
        s.keepCameraAudio = keep;
        v.setSetting(s);
        const SyncInfo r = v.sync(3);
        // Without camera audio just the recorder's lane remains. With it, the camera adds one lane
        // for each of its two audio tracks, numbered from 2, whereas a sound file's tracks are
        // numbered from 1.
        ASSERT_EQ(r.audioSyncTracks.size(), keep ? 3u : 1u);
        if (keep) {
            EXPECT_EQ(paths(r.audioSyncTracks[0]), std::vector<std::string>{"/c/cam.mov"});
            EXPECT_EQ(r.audioSyncTracks[0][0].segmentId, "/c/cam.mov|0/1|0/1|60/1|a2");
            EXPECT_EQ(r.audioSyncTracks[1][0].segmentId, "/c/cam.mov|0/1|0/1|60/1|a3");
        }
        EXPECT_EQ(paths(r.audioSyncTracks.back()), std::vector<std::string>{"/c/rec.wav"});
    }
}
