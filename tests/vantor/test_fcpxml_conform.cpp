// The frame-grid conform pass of FCPXML 1.5 to 1.7.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fcpxml_fixtures.h"
#include "fcpxmlmaker/fcpxml_maker.h"

namespace {

using namespace fcpxml_test;

using Strings = std::vector<std::string>;

// Expected values go through the same printing as Time uses elsewhere, so a test need not spell
// out the fraction for, say, 3600 s plus 12 ms.
std::string text(const Time& t)
{
    return t.toRationalString();
}

// The sequence start is rounded down to a frame, 36000.012 s to 36000 s, and the items are placed
// from there. A001 starts at 36001 s and its 512 frames take 20.48 s, so the closing pause starts
// at 36021.48 s, which is 900537/25.
TEST(FcpxmlConform, SubFrameSyncStartKeepsEveryItemOnItsFrame)
{
    // The recorder starts 12 ms past 10:00:00, the camera at 10:00:01:00.
    const SyncInfo info = makeScenario(Kind::SubFrameWave, 25, false, true);
    ExportParams params;
    params.linear = true;
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(info, params, "conform_subframe.fcpxml", doc));
    const pugi::xml_node sequence = doc.select_node("//sequence").node();
    EXPECT_STREQ(sequence.attribute("tcStart").value(), "36000/1s");  // the frame below the sync start
    // The camera's picture lasts 512 whole frames; the last pause follows it.
    EXPECT_EQ(values(sequence, "spine/*/@offset"), (Strings{"36000/1s", "36001/1s", "900537/25s"}));
    EXPECT_EQ(values(sequence, "spine/*/@name"), (Strings{"Pause", "A001", "Pause"}));
    // Counted from the rounded start, the pause is a full second; from the exact sync start it
    // would be 0.988 s, which is 24.7 frames and no whole number of them.
    EXPECT_EQ(values(sequence, "spine/gap[1]/@duration"), Strings{"1/1s"});
    // The recorder keeps its exact place inside the leading pause (local time 3600 s).
    EXPECT_EQ(values(sequence, "spine/gap[1]/*[@ref='asset_1']/@offset"), Strings{text(Time(3600, 1) + Time(12, 1000))});
    EXPECT_EQ(values(doc, "//mc-clip/@start"), Strings{"36000/1s"});
    // checkDocument returns its findings as strings; ADD_FAILURE does not stop the test, so one
    // run reports them all.
    for (const std::string& problem : checkDocument(doc, info, params)) ADD_FAILURE() << problem;
}

TEST(FcpxmlConform, StartLateInItsFrameOpensTheSpineWithAPause)
{
    // A 24 fps camera starts the sync 23 frames into a second: 0.958 of a 25 fps frame, 0.87 of a
    // 23.976 one. Its picture goes to the next frame; a pause holds the one before it.
    auto camera = makeMovie("/m/A001.mov", 24, false, "10:00:00:23", 10, {2});
    // Half a second after the camera, so that the camera alone sets the sync start.
    auto sound = makeWave("/m/R001.WAV", 25, false, camera->getStartTime() + Time(1, 2), 12, 2);
    SyncSetting setting;
    setting.syncType = SyncType::TC;
    SyncBuilder builder(setting);
    builder.addGroup({camera, sound});
    builder.placeVideo(camera, 0);
    builder.placeAudio(sound, 0, 0);
    // Built once and exported in each round of the loops, so the six exports differ only in
    // version and rate.
    const SyncInfo info = builder.build(true);
    for (int32_t version : {kV15, kV16, kV17}) {
        for (auto [fps, frame] : {std::pair{25.0f, "1/25s"}, std::pair{23.976f, "1001/24000s"}}) {
            SCOPED_TRACE(std::to_string(version) + " at " + frame);
            ExportParams params;
            params.version = version;
            params.fps = fps;
            params.linear = true;
            pugi::xml_document doc;
            ASSERT_TRUE(exportAndLoad(info, params, "conform_late_start.fcpxml", doc));
            const pugi::xml_node sequence = doc.select_node("//sequence").node();
            EXPECT_EQ(values(sequence, "spine/*/@name"), (Strings{"Pause", "A001", "Pause"}));
            EXPECT_EQ(values(sequence, "spine/gap[1]/@offset"), values(sequence, "@tcStart"));
            // At 25 fps the start of 36000.9583 s lies between the frames at 36000.92 and 36000.96
            // s. The sequence opens on the lower one and the picture goes to the nearer one, the
            // upper, which leaves a pause of 1/25 s.
            EXPECT_EQ(values(sequence, "spine/gap[1]/@duration"), Strings{frame});
            // Every clip on the frame nearest its exact place, the sound within a frame of it.
            for (const std::string& problem : checkDocument(doc, info, params)) ADD_FAILURE() << problem;
        }
    }
}

// An asset clip can hold the exact start off the frame grid, so 1.6 and 1.7 refer to the asset
// directly and need no inner audio. The 1.5 export keeps the same exact start on the audio
// element, inside a pause within a clip.
TEST(FcpxmlConform, SubFrameRecordingBecomesAnAssetClipOrAWholeFrameClip)
{
    const Time start = Time(36000, 1) + Time(12, 1000);
    auto wave = makeWave("/m/R001.wav", 25, false, start, 30, 1);
    SyncBuilder builder;
    builder.addGroup({wave});
    const SyncInfo info = builder.build(false);
    for (int32_t version : {kV16, kV17}) {
        SCOPED_TRACE(version);
        ExportParams params;
        params.version = version;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(info, params, "conform_asset_clip.fcpxml", doc));
        const pugi::xml_node clip = doc.select_node("/fcpxml/library/event/asset-clip").node();
        ASSERT_TRUE(clip);
        EXPECT_STREQ(clip.attribute("ref").value(), "asset_0");
        EXPECT_EQ(clip.attribute("start").value(), text(start));
        EXPECT_STREQ(clip.attribute("duration").value(), "30/1s");
        EXPECT_FALSE(clip.attribute("format") || clip.attribute("tcFormat") || clip.child("audio"));
        EXPECT_EQ(values(clip, "audio-channel-source/@srcCh"), Strings{"1"});
    }
    // 1.5 has no asset clip: the sound hangs on a pause inside the clip.
    ExportParams params;
    params.version = kV15;
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(info, params, "conform_v15_event.fcpxml", doc));
    const pugi::xml_node eventClip = doc.select_node("/fcpxml/library/event/clip").node();
    EXPECT_STREQ(eventClip.attribute("format").value(), "format_0");
    EXPECT_FALSE(eventClip.attribute("tcFormat"));
    EXPECT_EQ(values(eventClip, "gap/audio/@lane"), Strings{"-1"});
    EXPECT_EQ(values(eventClip, "gap/audio/@start"), Strings{text(start)});

    // On a timeline it is widened to whole frames: from the frame below its start to the frame after its end.
    const SyncInfo timeline = makeScenario(Kind::SubFrameWave, 25, false, true);
    params.linear = true;
    // params still says 1.5 here, with linear added. Loading into the same document replaces its
    // tree, so eventClip must not be used from here on.
    ASSERT_TRUE(exportAndLoad(timeline, params, "conform_v15_widened.fcpxml", doc));
    const pugi::xml_node clip = doc.select_node("//sequence//clip[gap/audio[@ref='asset_1']]").node();
    ASSERT_TRUE(clip);
    EXPECT_STREQ(clip.attribute("offset").value(), "3600/1s");
    // 750 frames make 30 s. Sound of that length starting 12 ms into a frame also ends 12 ms into
    // one, the 751st, and the clip has to cover it: 751/25 is 30.04 s.
    EXPECT_STREQ(clip.attribute("duration").value(), "751/25s");
    EXPECT_EQ(values(clip, "gap/@duration"), Strings{"751/25s"});
    EXPECT_EQ(values(clip, "gap/audio/@lane"), Strings{"-1"});
}

TEST(FcpxmlConform, CameraSoundOffTheGridMovesIntoConnectedClips)
{
    // Camera B runs at 23.976: its timecode falls between the frames of a 25 fps timeline.
    const SyncInfo info = makeScenario(Kind::MixedRates, 25, false, false);
    for (int32_t version : {kV15, kV17}) {
        SCOPED_TRACE(version);
        ExportParams params;
        params.version = version;
        params.includeSyncedClips = false;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(info, params, "conform_misaligned.fcpxml", doc));
        // The sound moved out of the camera clip lies in clips that are also named B001, so the
        // video child is what singles out the picture.
        const pugi::xml_node b = doc.select_node("//sequence//clip[@name='B001'][video]").node();
        ASSERT_TRUE(b);
        EXPECT_TRUE(nodes(b, "video/audio").empty());
        EXPECT_TRUE(nodes(b, "audio-channel-source | audio-source").empty());
        const auto moved = nodes(b, "clip[audio]");
        ASSERT_EQ(moved.size(), 2u);
        // Each moved clip has the sound as its main content: the clip carries the negative lane,
        // the audio inside has none, and the equal offset and start keep the clip's time and the
        // media's time the same.
        for (const pugi::xml_node& clip : moved) {
            EXPECT_STREQ(clip.attribute("name").value(), "B001");
            EXPECT_LT(clip.attribute("lane").as_int(), 0);
            EXPECT_FALSE(clip.child("audio").attribute("lane"));
            EXPECT_EQ(std::string(clip.child("audio").attribute("offset").value()),
                      clip.child("audio").attribute("start").value());
            const pugi::xml_node source = clip.child(version == kV15 ? "audio-source" : "audio-channel-source");
            // Channel numbers count inside each moved clip, so both clips read 1.
            EXPECT_STREQ(source.attribute("srcCh").value(), "1");
            EXPECT_STREQ(version == kV15 ? source.attribute("name").value() : source.attribute("role").value(),
                         version == kV15 ? "Camera" : "dialogue.Camera");
        }
        for (const std::string& problem : checkDocument(doc, info, params)) ADD_FAILURE() << problem;
    }
}

// The camera lasts 60.37 s but its picture only 40 s. The first segment runs over the whole file;
// the second plays 5 s at 70 s into the sync, and its source-in decides whether it still lies
// within the picture.
SyncInfo shortPictureSync(const Time& secondSourceIn)
{
    auto camera = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 60.37, {2});
    camera->exactVideoDuration = Time(40, 1);
    SyncInfo info;
    info.exactStartTime = Time(36000, 1);
    info.exactLength = Time(100, 1);
    info.videoSyncTracks = {{makeSegment(camera, Time(), camera->getDuration()),
                             makeSegment(camera, Time(70, 1), Time(5, 1), secondSourceIn)}};
    info.fileInfoMap[camera->sourceURL] = camera;
    return info;
}

// With a source-in of 30 s the second clip ends at 35 s, inside the 40 s of picture, and keeps its
// 5 s. The asset, the first clip and its video are cut from 60.37 s to 40 s.
TEST(FcpxmlConform, AShorterPictureShortensTheAssetAndTheClipsThatRanToItsEnd)
{
    ExportParams params;
    params.includeSyncedClips = false;
    const SyncInfo info = shortPictureSync(Time(30, 1));
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(info, params, "conform_short_picture.fcpxml", doc));
    EXPECT_EQ(values(doc, "//asset/@duration"), Strings{"40/1s"});
    EXPECT_EQ(values(doc, "//sequence/spine/clip/@duration"), Strings{"40/1s"});
    EXPECT_EQ(values(doc, "//sequence/spine/clip/video/@duration"), Strings{"40/1s"});
    // The pause after it starts where the picture now ends.
    EXPECT_EQ(values(doc, "//sequence/spine/gap/@offset"), Strings{"40/1s"});
    EXPECT_EQ(values(doc, "//sequence/spine/gap/clip/video/@duration"), Strings{"5/1s"});

    // A clip that starts after the picture's end cannot be conformed.
    FcpXMLMaker maker(kV17);
    const SyncInfo beyond = shortPictureSync(Time(50, 1));
    // Resources are written before the library and take the impossible range without complaint; it
    // is writeLibrary that has to throw.
    maker.writeResource(beyond, "Day 1", 1920, 1080, 25, false, false, false);
    // Caught by hand, since the message is checked as well as the type; an exception of another
    // type escapes and fails the test through gtest.
    try {
        maker.writeLibrary(beyond, "Day 1", 25, 48000, false, false);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Final Cut source range exceeds asset");
    }
}

TEST(FcpxmlConform, PauseOfNoLengthGoesUnlessItCarriesClips)
{
    for (bool withSound : {false, true}) {
        SCOPED_TRACE(withSound);
        // The picture starts 2 ms into the sync (an offset of 2 ms): a pause that rounds to nothing.
        auto camera = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 10, {});
        // 2 ms is a twentieth of a 40 ms frame, so the picture rounds to frame 0.
        camera->offsetTime = 2;
        SyncInfo info;
        info.exactStartTime = Time(36000, 1);
        info.exactLength = Time(10, 1) + Time(2, 1000);
        info.videoSyncTracks = {{makeSegment(camera, Time(2, 1000), Time(10, 1))}};
        info.fileInfoMap[camera->sourceURL] = camera;
        // The sound starts with the sync, 2 ms before the picture, so it hangs on the pause.
        // Dropping the pause would lose the sound, and so it stays with a duration of 0.
        if (withSound) {
            auto wave = makeWave("/m/R001.wav", 25, false, info.exactStartTime, 10.002, 1);
            info.audioSyncTracks = {{makeSegment(wave, Time(), wave->getDuration(), Time(), 1)}};
            info.fileInfoMap[wave->sourceURL] = wave;
        }
        ExportParams params;
        params.includeSyncedClips = false;
        params.linear = true;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(info, params, "conform_zero_gap.fcpxml", doc));
        EXPECT_EQ(values(doc, "//sequence/spine/*/@name"), withSound ? (Strings{"Pause", "A001"}) : Strings{"A001"});
        if (withSound) {
            EXPECT_EQ(values(doc, "//sequence/spine/gap/@duration"), Strings{"0/1s"});
        }
        for (const std::string& problem : checkDocument(doc, info, params)) ADD_FAILURE() << problem;
    }
}

// Start and duration of the multicam clip are compared with the multicam itself and not with fixed
// numbers, so the test does not depend on the times of the scenario.
TEST(FcpxmlConform, MulticamClipAlwaysGetsTheMulticamStart)
{
    const SyncInfo info = makeScenario(Kind::SoundRoll, 25, false, true);
    ExportParams params;
    params.linear = true;
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(info, params, "conform_mc_start.fcpxml", doc));
    EXPECT_EQ(values(doc, "//mc-clip/@start"), values(doc, "//multicam/@tcStart"));
    EXPECT_EQ(values(doc, "//mc-clip/@duration"), values(doc, "//multicam/@duration"));

    params.version = kDaVinci;  // no conform pass: no start for a sound-roll sync
    ASSERT_TRUE(exportAndLoad(info, params, "conform_mc_start.fcpxml", doc));
    EXPECT_TRUE(values(doc, "//mc-clip/@start").empty());
}

// 17 fps passes writeResource at 1.7, which is called outside EXPECT_THROW and would fail the test
// if it threw; the error comes from writeLibrary. The DaVinci flavour refuses the rate one step
// earlier.
TEST(FcpxmlConform, ExportRateOutsideTheTableFails)
{
    FcpXMLMaker maker(kV17);
    const SyncInfo info = makeScenario(Kind::AVGroup, 25, false, false);
    maker.writeResource(info, "Day 1", 1920, 1080, 17, false, false, false);
    EXPECT_THROW(maker.writeLibrary(info, "Day 1", 17, 48000, false, true), std::out_of_range);
}

}  // namespace
