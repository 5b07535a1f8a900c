// The DaVinci flavour: frame retiming instead of the conform pass, camera tracks
// as lane clips, and its fixes for recordings and other-rate cameras.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "fcpxml_fixtures.h"
#include "fcpxmlmaker/fcpxml_maker.h"

namespace {

using namespace fcpxml_test;

using Strings = std::vector<std::string>;

ExportParams davinci(float fps = 25)
{
    ExportParams params;
    params.version = kDaVinci;
    params.fps = fps;
    return params;
}

SyncInfo alone(const FilePtr& file, SyncSetting setting = {})
{
    SyncBuilder builder(setting);
    builder.addGroup({file});
    return builder.build(false);
}

TEST(FcpxmlDaVinci, TimelinesAreRetimedOntoWholeFramesOfTheExportRate)
{
    // The sync starts 12 ms past 10:00:00 at 29.97 drop frame.
    const SyncInfo info = makeScenario(Kind::SubFrameWave, 29.97f, true, true);
    ExportParams params = davinci(29.97f);
    // 29.97 fps exists with and without drop frame, so the rate alone does not decide it; the grid
    // used below has its drop flag set to match.
    params.isDF = true;
    params.linear = true;
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(info, params, "davinci_retime.fcpxml", doc));
    // Converting to edit units and back is what moves a time onto a whole frame of 30000/1001 fps.
    const Time snappedStart = Time::fromFrames((info.exactStartTime).toEditUnits({30000, 1001, 30, true}),
                                               {30000, 1001, 30, true});
    // The sequence, the multicam and the clip that plays it must share one start: if one of them
    // kept the exact time, they would lie part of a frame apart.
    for (const char* query : {"//sequence/@tcStart", "//multicam/@tcStart", "//mc-clip/@start"})
        EXPECT_EQ(values(doc, query), Strings{snappedStart.toRationalString()}) << query;
    EXPECT_EQ(values(doc, "//sequence/@tcFormat"), Strings{"DF"});
    // The structural checker holds every offset below them to that grid.
    for (const std::string& problem : checkDocument(doc, info, params)) ADD_FAILURE() << problem;
    const std::string length = values(doc, "//mc-clip/@duration").front();
    // The length is put on the grid by itself, not as the difference of a retimed end and start,
    // which could come out a frame apart.
    const Time snappedLength = Time::fromFrames(info.exactLength.toEditUnits({30000, 1001, 30, true}),
                                                {30000, 1001, 30, true});
    EXPECT_EQ(length, snappedLength.toRationalString());
}

TEST(FcpxmlDaVinci, ExportRateOutsideTheTableFails)
{
    FcpXMLMaker maker(kDaVinci);
    const SyncInfo info = makeScenario(Kind::AVGroup, 25, false, false);
    try {
        // The rate is refused as soon as the resources are written, so the test needs no
        // writeLibrary call; in 1.7 the same rate fails later, in writeLibrary, with another type
        // of exception.
        maker.writeResource(info, "Day 1", 1920, 1080, 17, false, false, false);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid DaVinci timeline frame rate");
    }
}

TEST(FcpxmlDaVinci, CameraTracksBecomeLaneClipsBelowTheClip)
{
    for (bool keepCameraAudio : {false, true}) {
        SCOPED_TRACE(keepCameraAudio);
        // Two mono tracks become two lane clips. The srcCh of the audio counts on over the tracks,
        // 1 and 2, and no srcID is written, while the source of each lane clip starts again at 1.
        auto camera = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 10, {1, 1});
        SyncSetting setting;
        setting.keepCameraAudio = keepCameraAudio;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(alone(camera, setting), davinci(), "davinci_lanes.fcpxml", doc));
        const pugi::xml_node clip = doc.select_node("/fcpxml/library/event/clip").node();
        EXPECT_TRUE(nodes(clip, "video/audio").empty());
        EXPECT_TRUE(nodes(clip, "audio-channel-source").empty());
        EXPECT_EQ(values(clip, "clip/@lane"), (Strings{"-1", "-2"}));
        // Kept camera audio is shown by the missing attribute, not by enabled set to 1.
        EXPECT_EQ(values(clip, "clip/@enabled"), keepCameraAudio ? Strings{} : (Strings{"0", "0"}));
        EXPECT_EQ(values(clip, "clip/audio/@srcCh"), (Strings{"1", "2"}));
        EXPECT_TRUE(values(clip, "clip/audio/@srcID").empty());
        EXPECT_EQ(values(clip, "clip/audio-channel-source/@srcCh"), (Strings{"1", "1"}));
        // The lane clips come before the keyword of a remaining clip.
        EXPECT_EQ(std::string(clip.last_child().name()), "keyword");
    }
}

TEST(FcpxmlDaVinci, StereoRecordingIsOneAudioOfBothChannels)
{
    auto wave = makeWave("/m/R001.wav", 25, false, Time(36000, 1), 10, 2);
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(alone(wave), davinci(), "davinci_stereo.fcpxml", doc));
    const pugi::xml_node clip = doc.select_node("/fcpxml/library/event/clip").node();
    // One audio element names both channels at once, so there is no second element to nest; the
    // roles still stay separate, with one source per channel.
    EXPECT_EQ(values(clip, "audio/@srcCh"), Strings{"1, 2"});
    EXPECT_TRUE(nodes(clip, "audio/audio").empty());
    EXPECT_EQ(values(clip, "audio-channel-source/@srcCh"), (Strings{"1", "2"}));
    EXPECT_EQ(values(clip, "audio-channel-source/@role"), (Strings{"dialogue.Ch1", "dialogue.Ch2"}));
}

TEST(FcpxmlDaVinci, RecordingBetweenFramesStartsItsTimelineClipAtZero)
{
    // The second start lies 12 ms into a 40 ms frame. Then the clip's start and the audio's offset
    // both become 0, and the exact time survives as the audio's own start, so the sound still
    // plays from the right place in the file. On a whole frame all three are 36000 s.
    for (const Time& start : {Time(36000, 1), Time(36000, 1) + Time(12, 1000)}) {
        SCOPED_TRACE(start.toRationalString());
        auto wave = makeWave("/m/R001.wav", 25, false, start, 10, 1);
        SyncBuilder builder;
        builder.addGroup({wave});
        builder.placeAudio(wave, 0, 0);
        ExportParams params = davinci();
        params.includeSyncedClips = false;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(builder.build(false), params, "davinci_frame_fix.fcpxml", doc));
        const bool between = start != Time(36000, 1);
        // The project and the multicam each have their own clip for the recording, so both must
        // show the same values.
        for (const char* query : {"//sequence//clip[audio]", "//multicam//clip[audio]"}) {
            SCOPED_TRACE(query);
            const pugi::xml_node clip = doc.select_node(query).node();
            ASSERT_TRUE(clip);
            EXPECT_STREQ(clip.attribute("start").value(), between ? "0/1s" : "36000/1s");
            EXPECT_EQ(values(clip, "audio/@offset"), Strings{between ? "0/1s" : "36000/1s"});
            EXPECT_EQ(values(clip, "audio/@start"), Strings{start.toRationalString()});
        }
    }
}

// format_0 goes with the export rate of 25, so the camera at that rate names it, and the one at
// 23.976 gets a second format with a frame of 1001/24000 s.
TEST(FcpxmlDaVinci, CameraAtAnotherRateNamesItsFormat)
{
    auto other = makeMovie("/m/A001.mov", 23.976f, false, "10:00:00:00", 10, {2});
    auto same = makeMovie("/m/B001.mov", 25, false, "10:00:00:00", 10, {2});
    SyncBuilder builder;
    builder.addGroup({other});
    builder.addGroup({same});
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(builder.build(false), davinci(), "davinci_format.fcpxml", doc));
    EXPECT_EQ(values(doc, "/fcpxml/library/event/clip[@name='A001']/@format"), Strings{"format_1"});
    EXPECT_EQ(values(doc, "/fcpxml/library/event/clip[@name='B001']/@format"), Strings{"format_0"});
    EXPECT_EQ(values(doc, "//format[@id='format_1']/@frameDuration"), Strings{"1001/24000s"});
}

TEST(FcpxmlDaVinci, SplitCameraTracksGetTheirOwnAssets)
{
    if (!audioMovWriterWorks()) GTEST_SKIP() << "the audio MOV writer is not available";
    const SyncInfo info = makeScenario(Kind::TwoStereoCamera, 25, false, false);
    const std::string path = "davinci_split.fcpxml";
    // Clears what an earlier run left at this path, so that the assets come from this export; a
    // path that does not exist is no error for remove_all.
    std::filesystem::remove_all(path + ".audio");
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(info, davinci(), path, doc));
    // Asset ids follow the media paths' order, which depends on where the tests run.
    const std::string camera = values(doc, "//asset[@name='fcpxml_two_stereo' and @hasVideo='1']/@id").at(0);
    const std::string prefix = camera + "_audio_";
    const auto assets = nodes(doc, ("//asset[starts-with(@id,'" + prefix + "')]").c_str());
    ASSERT_EQ(assets.size(), 2u);
    for (const pugi::xml_node& asset : assets) {
        EXPECT_STREQ(asset.attribute("start").value(), "0/1s");
        // One source with two channels: each of the two assets holds a whole stereo track, so the
        // camera's four channels do not become four assets.
        EXPECT_STREQ(asset.attribute("audioSources").value(), "1");
        EXPECT_STREQ(asset.attribute("audioChannels").value(), "2");
        EXPECT_FALSE(asset.attribute("hasVideo"));
    }
    // The project's camera sound plays from them, starting at each segment's source-in.
    const std::string audio = "//sequence//clip/audio[starts-with(@ref,'" + prefix + "')]";
    // The refs are listed in document order, where the asset ending in 2 stands before the one
    // ending in 1, so the order is checked and not just the content.
    EXPECT_EQ(values(doc, (audio + "/@ref").c_str()), (Strings{prefix + "2", prefix + "1"}));
    EXPECT_EQ(values(doc, (audio + "/@start").c_str()), (Strings{"0/1s", "0/1s"}));
}

}  // namespace
