// The multicam media: one angle per video track and per audio track with
// something to show, clips at their timeline positions with pauses between.
// Written in the DaVinci flavour, which keeps the angles as laid out (the
// positions are whole frames at 25 fps, so its frame retiming moves nothing),
// and in 1.7, whose conform pass wraps each angle into one clip.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fcpxml_fixtures.h"

namespace {

using namespace fcpxml_test;

using Strings = std::vector<std::string>;

// Settings for the tests that read the angles as laid out; the wrapping test at the end passes a
// default ExportParams instead. The remaining fields keep their defaults, so the linear test sets
// linear on its own copy.
ExportParams davinci()
{
    ExportParams params;
    params.version = kDaVinci;
    params.includeSyncedClips = false;
    return params;
}

// Fills SyncInfo by hand instead of through SyncBuilder, which lets a track be left empty and
// fixes the start and length the angles are measured against.
TEST(FcpxmlMulticam, OneAngleForEveryVideoTrackAndEveryAudioTrackWithSound)
{
    auto a1 = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 10, {2});
    auto b1 = makeMovie("/m/B001.mov", 25, false, "10:00:02:00", 10, {2});
    auto r1 = makeWave("/m/R001.wav", 25, false, Time(36000, 1), 12, 2);
    SyncInfo info;
    info.exactStartTime = Time(36000, 1);
    info.exactLength = Time(12, 1);
    // makeSegment takes the start in the sync and then the length. A001 covers 0 to 10 s and B001
    // covers 2 to 12 s of a 12 s sync, so one angle needs a pause at its end and the other at its
    // beginning.
    info.videoSyncTracks = {{makeSegment(a1, Time(), Time(10, 1))}, {makeSegment(b1, Time(2, 1), Time(10, 1))}, {}};
    info.audioSyncTracks = {{makeSegment(r1, Time(), Time(12, 1), Time(), 1)}};
    for (const auto& f : {a1, b1, r1}) info.fileInfoMap[f->sourceURL] = f;

    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(info, davinci(), "multicam_angles.fcpxml", doc));
    EXPECT_EQ(values(doc, "//media/@id"), Strings{"media_3"});
    EXPECT_EQ(values(doc, "//media/@name"), Strings{"Day 1 [Multicam]"});
    const pugi::xml_node multicam = doc.select_node("//media/multicam").node();
    EXPECT_STREQ(multicam.attribute("format").value(), "format_0");
    // Linear time is not asked for, so the multicam is expected to begin at 0 although the sync
    // itself starts at 36000 s.
    EXPECT_STREQ(multicam.attribute("tcStart").value(), "0/1s");
    EXPECT_STREQ(multicam.attribute("tcFormat").value(), "NDF");
    EXPECT_EQ(values(multicam, "mc-angle/@name"),
              (Strings{"Video Angle 1", "Video Angle 2", "Video Angle 3", "Audio Angle 1"}));
    EXPECT_EQ(values(multicam, "mc-angle/@angleID"), (Strings{"angle_v1", "angle_v2", "angle_v3", "angle_a1"}));
    // XPath positions count from 1. A001 stops at 10 s, and the pause after it fills the angle up
    // to 12 s.
    EXPECT_EQ(values(multicam, "mc-angle[1]/*/@name"), (Strings{"A001", "Pause"}));
    EXPECT_EQ(values(multicam, "mc-angle[2]/*/@name"), (Strings{"Pause", "B001"}));
    EXPECT_EQ(values(multicam, "mc-angle[2]/*/@offset"), (Strings{"0/1s", "2/1s"}));
    // The offset checked above places the gap at 0 in the angle; start is the gap's own inner
    // time, a separate value expected at 3600 s.
    EXPECT_EQ(values(multicam, "mc-angle[2]/gap/@start"), Strings{"3600/1s"});
    EXPECT_TRUE(nodes(multicam, "mc-angle[3]/*").empty());  // an empty track still has its angle
    // The recorder covers the whole 12 s, so its angle holds the clip and no pause.
    EXPECT_EQ(values(multicam, "mc-angle[4]/clip/@name"), Strings{"R001"});

    // A sync without any track writes a multicam without angles.
    ASSERT_TRUE(exportAndLoad(SyncInfo(), davinci(), "multicam_angles.fcpxml", doc));
    EXPECT_TRUE(nodes(doc, "//multicam/*").empty());
}

TEST(FcpxmlMulticam, LinearTimeStartsTheMulticamAtTheSyncStart)
{
    struct Row {
        SyncType type;
        // A001 starts at 10:00:03:00, which is 36003 s, and the recorder at 36000 s. The first two
        // rows expect the clip at its absolute time, the TC_Ubits row at its distance of 3 s from
        // the sync's start, while tcStart is 36000 s in all three.
        const char* firstOffset;
    };
    for (const Row& row : {Row{SyncType::TC, "36003/1s"}, Row{SyncType::TC_Date, "36003/1s"},
                           Row{SyncType::TC_Ubits, "3/1s"}}) {
        SCOPED_TRACE(static_cast<int>(row.type));
        auto a1 = makeMovie("/m/A001.mov", 25, false, "10:00:03:00", 10, {2});
        auto r1 = makeWave("/m/R001.wav", 25, false, Time(36000, 1), 20, 2);
        SyncSetting setting;
        setting.syncType = row.type;
        SyncBuilder builder(setting);
        builder.addGroup({a1, r1});
        builder.placeVideo(a1, 0);
        builder.placeAudio(r1, 0, 0);
        ExportParams params = davinci();
        // Set together with build(true) below, so that the sync and the export parameters ask for
        // the same layout.
        params.linear = true;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(builder.build(true), params, "multicam_linear.fcpxml", doc));
        EXPECT_EQ(values(doc, "//multicam/@tcStart"), Strings{"36000/1s"});
        EXPECT_EQ(values(doc, "//mc-angle[@angleID='angle_v1']/clip/@offset"), Strings{row.firstOffset});
    }
}

TEST(FcpxmlMulticam, CameraOnlyAudioTracksHaveNoAngleOutsideTimecodeSyncs)
{
    auto a1 = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 10, {2});
    auto r1 = makeWave("/m/R001.wav", 25, false, Time(36000, 1), 12, 2);
    SyncSetting setting;
    setting.syncType = SyncType::TC_Date;
    SyncBuilder builder(setting);
    builder.addGroup({a1, r1});
    builder.placeVideo(a1, 0);
    // Audio track 0 carries just the camera's own sound and track 1 the recorder. The first gets
    // no angle, and the recorder becomes angle_a1 rather than angle_a2: the number counts the
    // angles written, not the sync's tracks.
    builder.placeAudio(a1, 0, 0);
    builder.placeAudio(r1, 0, 1);
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(builder.build(false), davinci(), "multicam_camera_audio.fcpxml", doc));
    EXPECT_EQ(values(doc, "//mc-angle/@angleID"), (Strings{"angle_v1", "angle_a1"}));
    EXPECT_EQ(values(doc, "//mc-angle[@angleID='angle_a1']/clip/@name"), Strings{"R001"});
    // The clip in the timeline must name the same angles as the multicam. If the two places
    // numbered them differently, a source would point at an angle that does not exist.
    EXPECT_EQ(values(doc, "//mc-clip/mc-source/@angleID"), (Strings{"angle_v1", "angle_a1"}));
}

TEST(FcpxmlMulticam, PausesFillTheHolesLongerThanAMillisecond)
{
    auto a = makeMovie("/m/A001.mov", 25, false, "", 10, {});
    auto b = makeMovie("/m/B001.mov", 25, false, "", 10, {});
    auto c = makeMovie("/m/C001.mov", 25, false, "", 10, {});
    // The length matches the segment's 270001/10000 s below, so the segment uses the whole file.
    auto d = makeMovie("/m/D001.mov", 25, false, "", 27.0001, {});
    SyncInfo info;
    // 74001/2000 is 37.0005 s. In the first track c runs from 22.0005 to 32.0005 s, which leaves 5
    // s; in the second, d ends at 10 + 27.0001 = 37.0001 s, just 0.4 ms short.
    info.exactLength = Time(74001, 2000);
    // b starts 1/2000 s after a ends: no pause; c 2 s after b: a pause of 2 s; c ends 5 s before the end.
    info.videoSyncTracks = {{makeSegment(a, Time(), Time(10, 1)), makeSegment(b, Time(20001, 2000), Time(10, 1)),
                             makeSegment(c, Time(44001, 2000), Time(10, 1))},
                            // ends within a millisecond of the sync's end: no trailing pause.
                            {makeSegment(d, Time(10, 1), Time(270001, 10000))}};
    for (const auto& f : {a, b, c, d}) info.fileInfoMap[f->sourceURL] = f;
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(info, davinci(), "multicam_pauses.fcpxml", doc));
    const pugi::xml_node first = doc.select_node("//mc-angle[@angleID='angle_v1']").node();
    EXPECT_EQ(values(first, "*/@name"), (Strings{"A001", "B001", "Pause", "C001", "Pause"}));
    EXPECT_EQ(values(first, "gap/@duration"), (Strings{"2/1s", "5/1s"}));
    const pugi::xml_node second = doc.select_node("//mc-angle[@angleID='angle_v2']").node();
    // The 10 s before D001 are filled, and the 0.4 ms after it are not.
    EXPECT_EQ(values(second, "*/@name"), (Strings{"Pause", "D001"}));
}

TEST(FcpxmlMulticam, ConformWrapsEachAngleIntoOneClip)
{
    const SyncInfo info = makeScenario(Kind::AVGroup, 25, false, true);
    pugi::xml_document doc;
    // Default parameters, not davinci(), because the DaVinci flavour keeps the angles as laid out
    // and would show no wrapper.
    ASSERT_TRUE(exportAndLoad(info, ExportParams(), "multicam_wrapped.fcpxml", doc));
    const pugi::xml_node multicam = doc.select_node("//multicam").node();
    for (pugi::xml_node angle : multicam.children("mc-angle")) {
        SCOPED_TRACE(angle.attribute("name").value());
        const pugi::xml_node wrapper = angle.first_child();
        ASSERT_EQ(std::distance(angle.begin(), angle.end()), 1);
        EXPECT_STREQ(wrapper.name(), "clip");
        EXPECT_STREQ(wrapper.attribute("name").value(), angle.attribute("name").value());
        EXPECT_STREQ(wrapper.attribute("format").value(), "format_0");
        // The wrapper must cover exactly the multicam's range: it begins at tcStart and lasts as
        // long as the multicam, whatever the clips inside it cover.
        EXPECT_STREQ(wrapper.attribute("offset").value(), multicam.attribute("tcStart").value());
        EXPECT_STREQ(wrapper.attribute("duration").value(), multicam.attribute("duration").value());
        // Inside the wrapper one gap of full length is the base that the angle's clips hang on as
        // connected clips.
        EXPECT_EQ(values(wrapper, "gap/@duration"), Strings{multicam.attribute("duration").value()});
        // rfind with position 0 looks at the beginning of the string alone, so this is a
        // starts-with test.
        const bool video = std::string(angle.attribute("angleID").value()).rfind("angle_v", 0) == 0;
        // Connected clips with a positive lane lie above the gap and those with a negative lane
        // below it, so pictures belong in lane 1 and sound in lane -1.
        for (const std::string& lane : values(wrapper, "gap/*[@lane]/@lane")) EXPECT_EQ(lane, video ? "1" : "-1");
        // Without this check an angle with no connected clip would pass, because the loop above
        // would have nothing to compare.
        EXPECT_FALSE(values(wrapper, "gap/*[@lane]/@lane").empty());
    }
}

}  // namespace
