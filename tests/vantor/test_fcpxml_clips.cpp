// Clip media (camera channels, audio-file channels, roles, conform rates) and the
// project timeline around its primary clip.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fcpxml_fixtures.h"

namespace {

using namespace fcpxml_test;

using Strings = std::vector<std::string>;

// One file alone in its group: with synced clips it becomes an event clip.
SyncInfo aloneInGroup(const FilePtr& file, SyncSetting setting = {})
{
    // No placeVideo or placeAudio call follows, so the file sits in a group but on no track; tests
    // that look at the project place their files themselves.
    SyncBuilder builder(setting);
    builder.addGroup({file});
    return builder.build(false);
}

// Looks only at direct children of the event, so clips nested in other clips or in a sequence are
// not found. Without a match the node is null, and pugixml lookups on it quietly give empty
// results instead of failing.
pugi::xml_node eventClip(const pugi::xml_document& doc)
{
    return doc.select_node("/fcpxml/library/event/*[self::clip or self::asset-clip]").node();
}

TEST(FcpxmlClips, CameraChannelsHangInsideTheVideoOnLanes)
{
    struct Row {
        const char* name;
        bool keepCameraAudio;
        bool muteSecond;
        Strings srcCh, lanes, srcIDs, sources, active;
    };
    // Both tracks are stereo. Lanes count down over the four channels, while srcCh starts again at
    // 1 in each track and srcID is written just for the second track, hence two entries. Muting
    // channel 2 leaves a hole in the lanes (-1, -3, -4), but the source numbering closes up: what
    // was "3, 4" becomes "2, 3".
    const Row rows[] = {
        {"two stereo tracks", false, false, {"1", "2", "1", "2"}, {"-1", "-2", "-3", "-4"}, {"2", "2"},
         {"1, 2", "3, 4"}, {"0", "0"}},
        {"camera audio kept", true, false, {"1", "2", "1", "2"}, {"-1", "-2", "-3", "-4"}, {"2", "2"},
         {"1, 2", "3, 4"}, {}},
        {"channel 2 muted", false, true, {"1", "1", "2"}, {"-1", "-3", "-4"}, {"2", "2"}, {"1", "2, 3"}, {"0", "0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto camera = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 10, {2, 2});
        if (row.muteSecond) camera->audioTracks[0].channelMuteMask = 2;
        SyncSetting setting;
        setting.keepCameraAudio = row.keepCameraAudio;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(aloneInGroup(camera, setting), ExportParams(), "clips_camera.fcpxml", doc));
        const pugi::xml_node clip = eventClip(doc);
        EXPECT_EQ(values(clip, "video/audio/@srcCh"), row.srcCh);
        EXPECT_EQ(values(clip, "video/audio/@lane"), row.lanes);
        EXPECT_EQ(values(clip, "video/audio/@srcID"), row.srcIDs);
        EXPECT_EQ(values(clip, "audio-channel-source/@srcCh"), row.sources);
        // Sources that play have no active attribute at all, so the row with kept camera audio
        // expects an empty list and not a list of 1s.
        EXPECT_EQ(values(clip, "audio-channel-source/@active"), row.active);
        EXPECT_EQ(values(clip, "audio-channel-source/@role"), Strings(row.sources.size(), "dialogue.Camera"));
    }
}

// In 1.5 the role sits on each audio element, and a single named audio-source stands for both
// channels. The last check covers the whole document, so an audio-channel-source anywhere in it
// fails the test.
TEST(FcpxmlClips, Version15NamesSourcesAndPutsRolesOnTheAudio)
{
    auto camera = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 10, {2});
    ExportParams params;
    params.version = kV15;
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(aloneInGroup(camera), params, "clips_v15.fcpxml", doc));
    const pugi::xml_node clip = eventClip(doc);
    // The extra parentheses are needed because the preprocessor would split the braced list at its
    // comma and see three macro arguments.
    EXPECT_EQ(values(clip, "video/audio/@role"), (Strings{"dialogue.Camera", "dialogue.Camera"}));
    EXPECT_EQ(values(clip, "audio-source/@name"), Strings{"Camera"});
    EXPECT_TRUE(values(doc, "//audio-channel-source").empty());
}

// Audio files in the DaVinci flavour, which keeps the clips as written.
TEST(FcpxmlClips, AudioFileChannelsSkipTheTimecodeChannel)
{
    struct Row {
        const char* name;
        std::vector<int16_t> channels;
        int16_t muteMask;
        Strings first;   // srcID/srcCh of the clip's audio
        Strings nested;  // srcCh@lane of the audio inside it
        Strings roles;
    };
    // Track numbers count the muted channels too. In the last row the muted mono track is 1, so
    // the stereo track after it gets Track2 and Track3: its first channel becomes the outer audio,
    // 2/1, and its second is nested at lane -3. In the second row the muted channel 1 leaves
    // channel 2 as the outer audio, with nothing to nest.
    const Row rows[] = {
        {"stereo", {2}, 0, {"1/1"}, {"2@-2"}, {"dialogue.Track1", "dialogue.Track2"}},
        {"timecode on channel 1", {2}, 1, {"1/2"}, {}, {"dialogue.Track2"}},
        {"timecode alone", {1}, 1, {}, {}, {}},
        // The first track carries only timecode: the second track's sound still plays.
        {"timecode track before a stereo track", {1, 2}, 1, {"2/1"}, {"2@-3"}, {"dialogue.Track2", "dialogue.Track3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto file = makeAudioFile("/m/Z001.m4a", 10, row.channels);
        file->audioTracks[0].channelMuteMask = row.muteMask;
        SyncSetting setting;
        setting.unnamedTrackSubrolePrefix = "Track";
        ExportParams params;
        params.version = kDaVinci;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(aloneInGroup(file, setting), params, "clips_audio.fcpxml", doc));
        const pugi::xml_node clip = eventClip(doc);
        Strings first, nested;
        for (pugi::xml_node audio : nodes(clip, "audio")) {
            // A missing srcID is read as 1, the value the rows use for the first track.
            first.push_back(std::string(audio.attribute("srcID").as_string("1")) + "/" + audio.attribute("srcCh").value());
            for (pugi::xml_node inner : audio.children("audio"))
                nested.push_back(std::string(inner.attribute("srcCh").value()) + "@" + inner.attribute("lane").value());
        }
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(nested, row.nested);
        EXPECT_EQ(values(clip, "audio-channel-source/@role"), row.roles);
        // This also guards the row with timecode alone: its three lists are empty, as they would
        // be for a missing clip, and only the note shows that a clip was written.
        EXPECT_TRUE(clip.child("note"));
    }
}

// The export rate stays at the default of 25, so a 25 fps camera needs no conform-rate. 120
// differs from it but has no srcFrameRate name: the element is written without that attribute, and
// reading a missing attribute gives the empty string the row holds.
TEST(FcpxmlClips, ConformRateNamesOnlyOtherRatesTheDtdKnows)
{
    struct Row {
        float fileFps;
        const char* srcFrameRate;  // "" = conform-rate without it, "<none>" = no conform-rate
    };
    for (const Row& row : {Row{25, "<none>"}, Row{23.976f, "23.98"}, Row{29.97f, "29.97"}, Row{50, "50"},
                           Row{120, ""}, Row{47.952f, "47.95"}}) {
        SCOPED_TRACE(row.fileFps);
        auto camera = makeMovie("/m/A001.mov", row.fileFps, false, "10:00:00:00", 10, {2});
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(aloneInGroup(camera), ExportParams(), "clips_conform.fcpxml", doc));
        const auto conform = nodes(doc, "//video/conform-rate");
        if (std::string(row.srcFrameRate) == "<none>") {
            EXPECT_TRUE(conform.empty());
            continue;
        }
        ASSERT_EQ(conform.size(), 1u);
        EXPECT_STREQ(conform[0].attribute("srcFrameRate").value(), row.srcFrameRate);
        EXPECT_STREQ(conform[0].attribute("scaleEnabled").value(), "0");
    }
}

// Unlisted rates still have to give a listed text. 22050 comes out as 32k and 50000 as 48k, in
// both cases the nearest rate, but 0 gives 48k although 32k would be nearer, so zero is a case of
// its own.
TEST(FcpxmlClips, SequenceAudioRateIsOneTheDtdLists)
{
    struct Row {
        int32_t rate;
        const char* text;
    };
    for (const Row& row : {Row{48000, "48k"}, Row{44100, "44.1k"}, Row{96000, "96k"}, Row{88200, "88.2k"},
                           Row{192000, "192k"}, Row{22050, "32k"}, Row{50000, "48k"}, Row{0, "48k"}}) {
        SCOPED_TRACE(row.rate);
        ExportParams params;
        params.audioRate = row.rate;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(SyncInfo(), params, "clips_rate.fcpxml", doc));
        EXPECT_EQ(values(doc, "//sequence/@audioRate"), Strings{row.text});
    }
    for (int32_t version : {kV15, kV16, kV17, kDaVinci}) {
        ExportParams params;
        params.version = version;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(SyncInfo(), params, "clips_colour.fcpxml", doc));
        // Of the four versions 1.6 alone writes the colour space; the others must leave the
        // attribute out, not write it empty.
        EXPECT_EQ(values(doc, "//sequence/@renderColorSpace"), version == kV16 ? Strings{"Rec. 709"} : Strings{});
    }
}

// Whole-second positions at 25 fps, so that the DaVinci frame retiming moves nothing.
TEST(FcpxmlClips, ProjectHangsEverySegmentOnTheGapsAndThePrimaryClip)
{
    // The first clip of the first video track, A001 at 10 to 40 s, is the one clip on the spine;
    // pauses fill the time before and after it. B001 at 2 s and R001 at 0 s hang on the first
    // pause, B002 at 20 s on A001, and A002 at 100 s on the second pause, although it shares
    // A001's track.
    auto a1 = makeMovie("/m/A001.mov", 25, false, "10:00:10:00", 30, {});
    auto a2 = makeMovie("/m/A002.mov", 25, false, "10:01:40:00", 10, {});
    auto b1 = makeMovie("/m/B001.mov", 25, false, "10:00:02:00", 5, {});
    auto b2 = makeMovie("/m/B002.mov", 25, false, "10:00:20:00", 5, {});
    auto r1 = makeWave("/m/R001.wav", 25, false, Time(36000, 1), 12, 1);
    SyncInfo info;
    info.exactStartTime = Time(36000, 1);
    info.exactLength = Time(110, 1);
    info.videoSyncTracks = {{makeSegment(a1, Time(10, 1), Time(30, 1)), makeSegment(a2, Time(100, 1), Time(10, 1))},
                            {makeSegment(b1, Time(2, 1), Time(5, 1)), makeSegment(b2, Time(20, 1), Time(5, 1))}};
    info.audioSyncTracks = {{makeSegment(r1, Time(), Time(12, 1), Time(), 1)}};
    for (const auto& f : {a1, a2, b1, b2, r1}) info.fileInfoMap[f->sourceURL] = f;

    ExportParams params;
    params.version = kDaVinci;
    params.includeSyncedClips = false;
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(info, params, "clips_project.fcpxml", doc));
    const pugi::xml_node spine = doc.select_node("//sequence/spine").node();
    EXPECT_EQ(values(spine, "*/@name"), (Strings{"Pause", "A001", "Pause"}));
    EXPECT_EQ(values(spine, "*/@offset"), (Strings{"0/1s", "10/1s", "40/1s"}));
    // Offsets of connected clips are in the parent's own time. A pause starts at 3600 s there, so
    // B001 at 2 s reads 3602.
    EXPECT_EQ(values(spine, "gap[1]/clip/@name"), (Strings{"B001", "R001"}));
    EXPECT_EQ(values(spine, "gap[1]/clip/@offset"), (Strings{"3602/1s", "3600/1s"}));
    EXPECT_EQ(values(spine, "gap[1]/clip/@lane"), (Strings{"2", "-1"}));
    EXPECT_EQ(values(spine, "clip/clip/@name"), Strings{"B002"});
    EXPECT_EQ(values(spine, "clip/clip/@offset"), Strings{"36020/1s"});  // 10 s into the primary clip
    EXPECT_EQ(values(spine, "clip/clip/@lane"), Strings{"2"});
    EXPECT_EQ(values(spine, "gap[2]/clip/@name"), Strings{"A002"});
    // The second pause begins at 40 s and A002 at 100 s, which makes 3600 + 60.
    EXPECT_EQ(values(spine, "gap[2]/clip/@offset"), Strings{"3660/1s"});
    EXPECT_EQ(values(spine, "gap[2]/clip/@lane"), Strings{"1"});
    EXPECT_EQ(values(spine, "gap/metadata").size(), 2u);
}

// With no picture to serve as primary clip, a single pause spans both recordings. The linear
// export puts it at the clock time 36000 s, while its own time starts at 3600 s, so R002, which
// starts 20 s after R001, sits at 3620.
TEST(FcpxmlClips, WithoutVideoOneGapCarriesTheAudioLanes)
{
    auto r1 = makeWave("/m/R001.wav", 25, false, Time(36000, 1), 12, 1);
    auto r2 = makeWave("/m/R002.wav", 25, false, Time(36020, 1), 8, 1);
    SyncBuilder builder;
    builder.addGroup({r1});
    builder.addGroup({r2});
    // The last argument keeps the two recordings apart, and 0 and 1 come out as lanes -1 and -2
    // even though the sounds do not overlap in time.
    builder.placeAudio(r1, 0, 0);
    builder.placeAudio(r2, 0, 1);
    ExportParams params;
    params.version = kDaVinci;
    params.linear = true;
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(builder.build(true), params, "clips_no_video.fcpxml", doc));
    const pugi::xml_node spine = doc.select_node("//sequence/spine").node();
    EXPECT_EQ(values(spine, "*/@name"), Strings{"Pause"});
    EXPECT_EQ(values(spine, "gap/@offset"), Strings{"36000/1s"});
    EXPECT_EQ(values(spine, "gap/@start"), Strings{"3600/1s"});
    EXPECT_EQ(values(spine, "gap/clip/@offset"), (Strings{"3600/1s", "3620/1s"}));
    EXPECT_EQ(values(spine, "gap/clip/@lane"), (Strings{"-1", "-2"}));
}

TEST(FcpxmlClips, CameraSoundOfAudioTracksPlaysOnlyInTimecodeSyncs)
{
    for (SyncType type : {SyncType::TC, SyncType::TC_Ubits}) {
        SCOPED_TRACE(static_cast<int>(type));
        auto camera = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 10, {2});
        SyncSetting setting;
        setting.syncType = type;
        SyncBuilder builder(setting);
        builder.addGroup({camera});
        // The one camera is placed both as picture and as sound. Its stereo sound must then show
        // up in one form alone: as one connected clip under TC, or as two audio elements inside
        // the video under TC_Ubits. Both at once would play it twice.
        builder.placeVideo(camera, 0);
        builder.placeAudio(camera, 0, 0);
        pugi::xml_document doc;
        ExportParams params;
        params.includeSyncedClips = false;
        ASSERT_TRUE(exportAndLoad(builder.build(false), params, "clips_camera_sound.fcpxml", doc));
        // TC: the audio segment is a connected clip; otherwise the sound stays inside the video.
        EXPECT_EQ(nodes(doc, "//sequence//clip[@lane='-1']").size(), type == SyncType::TC ? 1u : 0u);
        EXPECT_EQ(nodes(doc, "//sequence//video/audio").size(), type == SyncType::TC ? 0u : 2u);
    }
}

}  // namespace
