// Timeline layout: the interval layout and day functions, and the timecode layout of the
// TC sync (lanes, overwriting, linear and packed placement, midnight, untimed clips,
// camera audio, segment identifiers and the segments of each layout group).

#include <gtest/gtest.h>

#include <stdexcept>

#include "sync/timeline_layout.h"
#include "sync_fixture.h"

using sync_timecode::Rate;
using sync_timecode::Time;
using namespace synctest;

namespace {

// Returns the first matching segment in track order, so for a file cut into pieces that is the
// earliest piece in its track. A negative audioTrackId matches any track. The pointer refers into
// the given tracks and is valid while they live unchanged; no match gives nullptr.
const SyncFileInfo* find(const VectorSyncFileInfos& tracks, const std::string& path, int16_t audioTrackId = -1)
{
    for (const auto& track : tracks)
        for (const auto& s : track)
            if (s.fileInfo->sourceURL == path && (audioTrackId < 0 || s.audioTrackId == audioTrackId)) return &s;
    return nullptr;
}

// Builds an exact fraction with denominator 1, so comparisons need no tolerance.
Time secs(int64_t s)
{
    return Time(s, 1);
}

}  // namespace

TEST(IntervalLayout, GroupsAndPlacement)
{
    // positions follows the order of the input spans, not the order on the timeline. A span is a
    // start, a duration and a flag that tells whether the start counts.
    struct Row {
        const char* name;
        std::vector<SegmentSpan> spans;
        bool linear;
        std::vector<int64_t> positions;
        int64_t end;
        std::size_t groups;
    };
    // In the row above a day, the spans reach from 10 to 86430, which is 86420 s against 86400 in
    // a day. They are therefore packed by start: the one at 10 takes 0 to 60 and the one at 86370
    // follows at 60. In the untimed row the timed span goes first (0 to 10), then the others in
    // input order at 10 and 17, each as a group of its own.
    const std::vector<Row> rows = {
        {"overlapping pair is one group", {{secs(36000), secs(60), true}, {secs(36030), secs(60), true}}, false,
         {0, 30}, 90, 1},
        {"linear keeps the real gap", {{secs(32400), secs(60), true}, {secs(39600), secs(60), true}}, true,
         {0, 7200}, 7260, 2},
        {"packed closes the gap", {{secs(32400), secs(60), true}, {secs(39600), secs(60), true}}, false,
         {0, 60}, 120, 2},
        {"touching span joins the group", {{secs(0), secs(10), true}, {secs(10), secs(5), true}}, false, {0, 10},
         15, 1},
        {"more than a day of extent is packed even in linear",
         {{secs(86370), secs(60), true}, {secs(10), secs(60), true}}, true, {60, 0}, 120, 2},
        {"untimed spans follow back to back",
         {{secs(0), secs(7), false}, {secs(500), secs(10), true}, {secs(0), secs(3), false}}, true, {10, 0, 17},
         20, 3},
        {"input order breaks ties of equal starts", {{secs(5), secs(1), true}, {secs(5), secs(2), true}}, false,
         {0, 0}, 2, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const IntervalLayout layout = buildIntervalLayout(row.spans, row.linear);
        ASSERT_EQ(layout.positions.size(), row.positions.size());
        for (std::size_t i = 0; i < row.positions.size(); ++i) EXPECT_EQ(layout.positions[i], secs(row.positions[i]));
        EXPECT_EQ(layout.end, secs(row.end));
        EXPECT_EQ(layout.groups.size(), row.groups);
    }

    // No spans is a valid input: it gives zero times and no groups, in place of an exception.
    const IntervalLayout empty = buildIntervalLayout({}, true);
    EXPECT_EQ(empty.start, Time());
    EXPECT_EQ(empty.end, Time());
    EXPECT_TRUE(empty.groups.empty());

    // A try block is used instead of EXPECT_THROW because the message is checked as well. FAIL
    // leaves the test if nothing is thrown.
    try {
        buildIntervalLayout({{secs(0), Time(-1, 25), true}}, false);
        FAIL() << "negative duration accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "negative media duration");
    }
}

TEST(IntervalLayout, DayFunctions)
{
    // 180001/2 is 90000.5 s; less one day of 86400 s that is 3600.5, or 7201/2.
    EXPECT_EQ(timeOfDay(Time(180001, 2)), Time(7201, 2));
    // Negative times count back from midnight: -1.5 s becomes 86398.5, never a negative remainder.
    EXPECT_EQ(timeOfDay(Time(-3, 2)), Time(172797, 2));
    EXPECT_EQ(timeOfDay(secs(86400)), Time());
    EXPECT_EQ(timeOfDay(secs(3 * 86400 + 5)), secs(5));

    // A day at 25 fps has 2160000 frames, so frame -1 is the last one of the day before.
    EXPECT_EQ(wrapFramesToDay(-1, Rate{25, 1, 25, false}), 2159999);
    // A drop-frame day at 29.97 has 2589408 frames, not the 2592000 that 30 frames a second would
    // give, so this count is already the next midnight. At 59.94 the day is twice as long, 5178816
    // frames.
    EXPECT_EQ(wrapFramesToDay(2589408, Rate{30000, 1001, 30, true}), 0);
    EXPECT_EQ(wrapFramesToDay(5178816 + 7, Rate{60000, 1001, 60, true}), 7);
    try {
        wrapFramesToDay(1, Rate{17, 1, 17, false});
        FAIL() << "invalid rate accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "invalid daily timecode rate");
    }
}

TEST(TimecodeLayout, LinearAndPackedPlacement)
{
    struct Row {
        const char* name;
        bool linear;
        std::vector<MediaFileInfo> clips;
        std::map<std::string, int64_t> videoPositions;
        int64_t length;
        int64_t start;
        std::size_t layoutGroups;
    };
    // The two gap rows use the same clips: linear keeps 39600 - 32400 = 7200 s between the starts,
    // packed puts the second directly after the first 60 s. In the midnight row the extent is
    // 86430 - 10 = 86420 s, more than a day, so the linear setting has no effect and the clip at
    // 10 comes first.
    const std::vector<Row> rows = {
        {"overlap", false, {movie("/m/a.mov", 36000, 60, 1), movie("/m/b.mov", 36030, 60, 2)},
         {{"/m/a.mov", 0}, {"/m/b.mov", 30}}, 90, 36000, 1},
        {"gap linear", true, {movie("/m/a.mov", 32400, 60, 1), movie("/m/b.mov", 39600, 60, 1)},
         {{"/m/a.mov", 0}, {"/m/b.mov", 7200}}, 7260, 32400, 2},
        {"gap packed", false, {movie("/m/a.mov", 32400, 60, 1), movie("/m/b.mov", 39600, 60, 1)},
         {{"/m/a.mov", 0}, {"/m/b.mov", 60}}, 120, 32400, 2},
        {"midnight crossing is packed", true, {movie("/m/a.mov", 86370, 60, 1), movie("/m/b.mov", 10, 60, 1)},
         {{"/m/b.mov", 0}, {"/m/a.mov", 60}}, 120, 10, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeMedia media;
        // A fresh object for each row keeps clips and settings of earlier rows out of the result.
        TestVantor v;
        importAll(v, media, row.clips);
        SyncSetting s;
        s.isLinearTimeMode = row.linear;
        v.setSetting(s);
        const SyncInfo r = v.sync(0);
        for (const auto& [path, pos] : row.videoPositions) {
            const SyncFileInfo* seg = find(r.videoSyncTracks, path);
            // find() answers nullptr for a missing clip, so the test has to stop here before the
            // pointer is used.
            ASSERT_NE(seg, nullptr) << path;
            EXPECT_DOUBLE_EQ(seg->startPos, static_cast<double>(pos)) << path;
        }
        EXPECT_DOUBLE_EQ(r.length, static_cast<double>(row.length));
        // The start is the earliest timecode in seconds. It is the same for both gap rows,
        // whatever the placement.
        EXPECT_DOUBLE_EQ(r.startTime, static_cast<double>(row.start));
        EXPECT_EQ(r.layoutGroups.size(), row.layoutGroups);
        EXPECT_TRUE(r.iffyFiles.empty());
    }
}

// b_short covers 60 to 90 of the 120 s of a_long. The long clip is not dropped or moved but cut
// around it, which leaves pieces on both sides.
TEST(TimecodeLayout, LaterClipOverwritesTheOverlappedPartOfItsLane)
{
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {movie("/m/a_long.mov", 36000, 120, 1), movie("/m/b_short.mov", 36060, 30, 1)});
    const SyncInfo r = v.sync(0);
    ASSERT_EQ(r.videoSyncTracks.size(), 1u);
    const auto& lane = r.videoSyncTracks[0];
    ASSERT_EQ(lane.size(), 3u);
    EXPECT_EQ(paths(lane), (std::vector<std::string>{"/m/a_long.mov", "/m/b_short.mov", "/m/a_long.mov"}));
    EXPECT_DOUBLE_EQ(lane[0].startPos, 0);
    EXPECT_DOUBLE_EQ(lane[0].length, 60);
    EXPECT_DOUBLE_EQ(lane[1].startPos, 60);
    EXPECT_DOUBLE_EQ(lane[2].startPos, 90);
    // The last piece must begin 90 s into the source, so that its picture stays in step with its
    // timeline position. Position and in-point are part of the identifier, which keeps the two
    // pieces of one file apart.
    EXPECT_DOUBLE_EQ(lane[2].sourceIn, 90);
    EXPECT_DOUBLE_EQ(lane[2].length, 30);
    EXPECT_EQ(lane[2].segmentId, "/m/a_long.mov|90/1|90/1|30/1|v");
    // Both files keep their own start time whatever piece is shown.
    EXPECT_DOUBLE_EQ(lane[2].startTime, 36000);
}

TEST(TimecodeLayout, UntimedClipsFollowAndDatesPlaceClipsWithoutTimecode)
{
    // The capture has to exist before sync() runs, because the messages are written during the
    // run.
    LogCapture log;
    FakeMedia media;
    TestVantor v;
    MediaFileInfo dated = movie("/m/c_dated.mov", -1, 20, 2);
    dated.rawOriginalCreationDate = "2024-05-01T08:00:10Z";  // 10:00:10 in Berlin (summer time)
    importAll(v, media,
              {movie("/m/a.mov", 36000, 60, 1), movie("/m/b_untimed.mov", -1, 15, 1), dated,
               sound("/m/d_untimed.wav", -1, 5, 1)});
    const SyncInfo r = v.sync(0);

    EXPECT_TRUE(log.contains("No timecode or usable date; append independently: /m/b_untimed.mov"));
    EXPECT_TRUE(log.contains("No timecode or usable date; append independently: /m/d_untimed.wav"));
    EXPECT_FALSE(log.contains("append independently: /m/c_dated.mov"));

    EXPECT_DOUBLE_EQ(find(r.videoSyncTracks, "/m/a.mov")->startPos, 0);
    // 10:00:10 is 36010 s, 10 s after the start of a.mov. The date gives a real position, so this
    // clip joins the timed range and is not appended.
    EXPECT_DOUBLE_EQ(find(r.videoSyncTracks, "/m/c_dated.mov")->startPos, 10);
    // Untimed clips come after the timed range (60 s), in lane key order, back to back.
    EXPECT_DOUBLE_EQ(find(r.videoSyncTracks, "/m/b_untimed.mov")->startPos, 60);
    // b_untimed fills 60 to 75 and the sound file 75 to 80, so video and audio without a time
    // share one sequence instead of starting side by side.
    EXPECT_DOUBLE_EQ(find(r.audioSyncTracks, "/m/d_untimed.wav")->startPos, 75);
    EXPECT_DOUBLE_EQ(r.length, 80);
    // One group holds a.mov with the dated clip, and the two untimed clips form one each.
    ASSERT_EQ(r.layoutGroups.size(), 3u);
    EXPECT_DOUBLE_EQ(r.layoutGroups[1]->startTime, 0);  // an untimed group has no start of its own

    // Untimed clips never share a sync group.
    const auto untimed = v.fileMap.at("/m/b_untimed.mov");
    // syncGroup does not own its group, so lock() is needed to reach it while v keeps it alive.
    EXPECT_EQ(untimed->syncGroup.lock()->group.size(), 1u);
    EXPECT_FALSE(untimed->isSync);
}

// The recorder runs from 35990 to 36110 and spans both cameras (36000 to 36060 and 36020 to
// 36080), so everything forms one group. Positions count from 35990: the recorder is at 0, camA at
// 10 and camB at 30.
TEST(TimecodeLayout, TwoCamerasOnOneRecorderWithAndWithoutCameraAudio)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep camera audio" : "recorder audio only");
        FakeMedia media;
        TestVantor v;
        importAll(v, media,
                  {movie("/d/camA.mov", 36000, 60, 1, 25, 1), movie("/d/camB.mov", 36020, 60, 2, 25, 1),
                   sound("/d/rec.wav", 35990, 120, 3, 2)});
        SyncSetting s;
        s.keepCameraAudio = keep;
        v.setSetting(s);
        const SyncInfo r = v.sync(0);

        ASSERT_EQ(r.videoSyncTracks.size(), 2u);
        EXPECT_EQ(paths(r.videoSyncTracks[0]), std::vector<std::string>{"/d/camA.mov"});
        EXPECT_EQ(paths(r.videoSyncTracks[1]), std::vector<std::string>{"/d/camB.mov"});
        EXPECT_EQ(v.fileMap.at("/d/camA.mov")->videoTrackNum, 1);
        EXPECT_EQ(v.fileMap.at("/d/camB.mov")->videoTrackNum, 2);
        for (const auto& [path, f] : v.fileMap) EXPECT_TRUE(f->isSync) << path;

        // Camera audio lanes sort with their camera's group, before the recorder's lanes.
        const std::size_t cameraLanes = keep ? 2 : 0;
        ASSERT_EQ(r.audioSyncTracks.size(), cameraLanes + 2);
        if (keep) {
            EXPECT_EQ(paths(r.audioSyncTracks[0]), std::vector<std::string>{"/d/camA.mov"});
            EXPECT_EQ(paths(r.audioSyncTracks[1]), std::vector<std::string>{"/d/camB.mov"});
            const SyncFileInfo& camAudio = r.audioSyncTracks[0][0];
            EXPECT_EQ(camAudio.audioTrackId, 2);
            EXPECT_EQ(camAudio.sourceSlotID, 2);
            EXPECT_EQ(camAudio.segmentId, "/d/camA.mov|10/1|0/1|60/1|a2");
            EXPECT_DOUBLE_EQ(camAudio.startPos, 10);
        }
        EXPECT_EQ(r.audioSyncTracks[cameraLanes][0].audioTrackId, 1);
        EXPECT_EQ(r.audioSyncTracks[cameraLanes + 1][0].audioTrackId, 2);
        EXPECT_EQ(r.audioSyncTracks[cameraLanes + 1][0].segmentId, "/d/rec.wav|0/1|0/1|120/1|a2");

        EXPECT_DOUBLE_EQ(find(r.videoSyncTracks, "/d/camA.mov")->startPos, 10);
        EXPECT_EQ(find(r.videoSyncTracks, "/d/camB.mov")->segmentId, "/d/camB.mov|30/1|0/1|60/1|v");
        ASSERT_EQ(r.layoutGroups.size(), 1u);
        EXPECT_EQ(r.layoutGroups[0]->group.size(), 3u);
        // Two video segments, the camera audio lanes and two recorder tracks make 4 segments, or 6
        // with camera audio. The group's file count stays at 3 either way.
        EXPECT_EQ(r.layoutGroups[0]->segments.size(), 2 + cameraLanes + 2);
        EXPECT_DOUBLE_EQ(r.startTime, 35990);
        EXPECT_DOUBLE_EQ(r.length, 120);
    }
}

// No setting is passed, so the default packed placement applies and the two groups meet at 60 s.
// That shared boundary must not put a segment into both groups.
TEST(TimecodeLayout, LayoutGroupsTakeTheSegmentsTheirRangeMeets)
{
    FakeMedia media;
    TestVantor v;
    importAll(v, media,
              {movie("/m/a.mov", 32400, 60, 1), sound("/m/a.wav", 32400, 60, 2), movie("/m/b.mov", 39600, 30, 1)});
    const SyncInfo r = v.sync(0);
    ASSERT_EQ(r.layoutGroups.size(), 2u);
    // The references point into objects held by r, which therefore has to outlive them.
    const LayoutGroup& first = *r.layoutGroups[0];
    const LayoutGroup& second = *r.layoutGroups[1];
    EXPECT_DOUBLE_EQ(first.startPos, 0);
    EXPECT_DOUBLE_EQ(first.length, 60);
    EXPECT_DOUBLE_EQ(second.startPos, 60);  // b starts exactly where the first group ends
    ASSERT_EQ(first.segments.size(), 2u);
    EXPECT_EQ(first.segments[0].segmentId, "/m/a.mov|0/1|0/1|60/1|v");  // video tracks first
    EXPECT_EQ(first.segments[1].segmentId, "/m/a.wav|0/1|0/1|60/1|a1");
    EXPECT_EQ(first.group.size(), 2u);
    // The segments of a end exactly at 60, where this group begins. Touching is not meeting, so
    // just b belongs here.
    ASSERT_EQ(second.segments.size(), 1u);
    EXPECT_EQ(second.group.front()->sourceURL, "/m/b.mov");
    EXPECT_EQ(v.fileMap.at("/m/b.mov")->syncGroup.lock()->group.size(), 1u);
}

TEST(TimecodeLayout, NoFilesGiveAnEmptyResult)
{
    LogCapture log;
    TestVantor v;
    const SyncInfo r = v.sync(0);
    EXPECT_EQ(r.startTime, 0);
    EXPECT_EQ(r.length, 0);
    EXPECT_TRUE(r.videoSyncTracks.empty());
    EXPECT_TRUE(r.audioSyncTracks.empty());
    EXPECT_TRUE(r.layoutGroups.empty());
    EXPECT_TRUE(r.iffyFiles.empty());
    // An empty run still goes through to its closing log message.
    EXPECT_TRUE(log.contains(" finish "));
}
