// The event: synced clips and remaining clips, their names and metadata, the
// multicam clip and the keyword collections.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fcpxml_fixtures.h"

namespace {

using namespace fcpxml_test;

using Strings = std::vector<std::string>;

// Lists the element names in document order and keeps duplicates, so comparing the result checks
// the order and number of the children as well as their kinds.
Strings childNames(const pugi::xml_node& node)
{
    Strings names;
    for (pugi::xml_node child : node.children()) names.emplace_back(child.name());
    return names;
}

TEST(FcpxmlLibrary, WithoutSyncedClipsTheEventHoldsOnlyProjectMulticamAndCollections)
{
    for (Kind kind : {Kind::AVGroup, Kind::VideoOnly}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const SyncInfo info = makeScenario(kind, 25, false, false);
        ExportParams params;
        // Leaves out the synced clips, and with them the collections for remaining clips: the list
        // of children below has room for one keyword collection only.
        params.includeSyncedClips = false;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(info, params, "library_no_synced.fcpxml", doc));
        const pugi::xml_node event = doc.select_node("/fcpxml/library/event").node();
        EXPECT_STREQ(event.attribute("name").value(), "Day 1 [Talvik]");
        EXPECT_EQ(childNames(event), (Strings{"project", "mc-clip", "keyword-collection"}));
        EXPECT_EQ(values(event, "project/@name"), Strings{"Day 1 [Project Overview]"});
        EXPECT_EQ(values(event, "mc-clip/@name"), Strings{"Day 1 [Multicam]"});
        // Only a sync of video without any audio track counts its whole length as synced.
        EXPECT_EQ(values(event, "mc-clip/keyword/@duration"),
                  Strings{kind == Kind::VideoOnly ? info.exactLength.toRationalString() : "0/1s"});
        EXPECT_EQ(values(event, "mc-clip/keyword/@value"), Strings{"synced"});
    }
}

TEST(FcpxmlLibrary, GroupsWithoutPartnersGiveRemainingClips)
{
    auto camera = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 10, {2});
    auto wave = makeWave("/m/R001.wav", 25, false, Time(37000, 1), 12, 2);
    SyncSetting setting;
    // Adds the "_no_corresponding_files" ending to the names below. Neither group has a partner
    // for its file, so both clips get it.
    setting.addSyncInfoSuffix = true;
    SyncBuilder builder(setting);
    builder.addGroup({camera});
    builder.addGroup({wave});
    builder.placeVideo(camera, 0);
    builder.placeAudio(wave, 0, 0);
    ExportParams params;
    params.version = kDaVinci;  // keeps the clips as written
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(builder.build(false), params, "library_remaining.fcpxml", doc));
    const pugi::xml_node event = doc.select_node("/fcpxml/library/event").node();
    EXPECT_EQ(values(event, "clip/@name"), (Strings{"A001_no_corresponding_files", "R001_no_corresponding_files"}));
    // Clips directly in the event are not on a timeline, so they carry no offset.
    EXPECT_TRUE(values(event, "clip/@offset").empty());
    EXPECT_EQ(values(event, "clip[1]/@tcStart"), Strings{"36000/1s"});
    EXPECT_EQ(values(event, "clip[1]/@start"), Strings{"36000/1s"});
    // The wave has a start time of 37000 seconds, yet only the camera clip states a tcStart.
    EXPECT_TRUE(values(event, "clip[2]/@tcStart").empty());
    EXPECT_EQ(values(event, "clip/keyword/@value"), (Strings{"remaining video", "remaining audio"}));
    // All three collections are expected although nothing is synced here. Their order is fixed and
    // differs from that of the clips, where video comes before audio.
    EXPECT_EQ(values(event, "keyword-collection/@name"), (Strings{"synced", "remaining audio", "remaining video"}));
}

TEST(FcpxmlLibrary, EveryVideoOfAGroupGetsASyncClipUnderOneLabel)
{
    auto a1 = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 10, {2});
    auto b1 = makeMovie("/m/B001.mov", 25, false, "10:00:02:00", 10, {2});
    auto r1 = makeWave("/m/R001.wav", 25, false, Time(35999, 1), 14, 2);
    auto a2 = makeMovie("/m/A002.mov", 25, false, "11:00:00:00", 10, {2});
    auto r2 = makeWave("/m/R002.wav", 25, false, Time(39599, 1), 12, 2);
    // The files are placed by track, with A002 ahead of B001, while the expected clips run group
    // by group: A001 and B001 of the first group, then A002. The order of the tracks must not leak
    // into the event.
    SyncBuilder builder;
    builder.addGroup({a1, b1, r1});
    builder.addGroup({a2, r2});
    builder.placeVideo(a1, 0);
    builder.placeVideo(a2, 0);
    builder.placeVideo(b1, 1);
    const SyncInfo info = builder.build(false);
    for (int32_t version : {kV15, kV17}) {
        SCOPED_TRACE(version);
        ExportParams params;
        params.version = version;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(info, params, "library_labels.fcpxml", doc));
        // Version 1.5 writes a synced clip as a plain clip with a spine inside, later versions as
        // a sync-clip. The [spine] condition picks out the synced ones among the event's clips.
        const char* synced = version == kV15 ? "/fcpxml/library/event/clip[spine]" : "/fcpxml/library/event/sync-clip";
        EXPECT_EQ(values(doc, (std::string(synced) + "/@name").c_str()), (Strings{"A001", "B001", "A002"}));
        // A label is shared by the whole group but does not count groups. The second group starts
        // with the third synced clip and is therefore "Sync Group 3", not 2.
        EXPECT_EQ(values(doc, (std::string(synced) + "/metadata/md[@key='com.apple.proapps.studio.angle']/@value").c_str()),
                  (Strings{"Sync Group 1", "Sync Group 1", "Sync Group 3"}));
        EXPECT_EQ(values(doc, (std::string(synced) + "/keyword/@value").c_str()), Strings(3, "synced"));
        EXPECT_EQ(nodes(doc, "//sync-clip").size(), version == kV15 ? 0u : 3u);
    }
}

TEST(FcpxmlLibrary, ReelSceneAndTakeFollowTheMetadataMode)
{
    struct Row {
        SyncedClipsMatadataMode mode;
        const char* reel;
        bool audioFields;
    };
    // Only the first mode leaves out scene and take. Audio_VideoReel and Audio_nonVideo give the
    // same result for this group, where the camera has a reel of its own; Audio_Video lists the
    // camera's reel before those of the sound files.
    const Row rows[] = {
        {SyncedClipsMatadataMode::Video_only, "A001", false},
        {SyncedClipsMatadataMode::Audio_only, "SR01, SR02", true},
        {SyncedClipsMatadataMode::Audio_VideoReel, "A001", true},
        {SyncedClipsMatadataMode::Audio_Video, "A001, SR01, SR02", true},
        {SyncedClipsMatadataMode::Audio_nonVideo, "A001", true},
        {SyncedClipsMatadataMode::Video_nonAudio, "SR01, SR02", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        auto camera = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 10, {2});
        camera->reelOrTape = "A001";
        auto r1 = makeWave("/m/R001.wav", 25, false, Time(35999, 1), 12, 2);
        // The reels and takes are given in falling order, SR02 before SR01 and 3 before 1. The
        // expected lists are rising, so they show that the values are sorted and not joined in
        // file order.
        r1->reelOrTape = "SR02";
        r1->scene = "12A";
        r1->take = "3";
        // This file has no scene. The expected scene is plain "12A", so an empty field must not
        // leave a stray separator in the joined value.
        auto r2 = makeWave("/m/R002.wav", 25, false, Time(35999, 1), 12, 2);
        r2->reelOrTape = "SR01";
        r2->take = "1";
        SyncSetting setting;
        setting.syncedClipsMatadataMode = row.mode;
        SyncBuilder builder(setting);
        builder.addGroup({camera, r1, r2});
        builder.placeVideo(camera, 0);
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(builder.build(false), ExportParams(), "library_reels.fcpxml", doc));
        const pugi::xml_node metadata = doc.select_node("//sync-clip/metadata").node();
        // The whole list is compared, so the order of the entries counts and an extra one fails
        // the row. The take is written under the key that ends in "shot".
        Strings keys{"com.apple.proapps.studio.angle", "com.apple.proapps.studio.reel"};
        if (row.audioFields) keys.insert(keys.end(), {"com.apple.proapps.studio.scene", "com.apple.proapps.studio.shot"});
        EXPECT_EQ(values(metadata, "md/@key"), keys);
        EXPECT_EQ(values(metadata, "md[@key='com.apple.proapps.studio.reel']/@value"), Strings{row.reel});
        if (row.audioFields) {
            EXPECT_EQ(values(metadata, "md[@key='com.apple.proapps.studio.scene']/@value"), Strings{"12A"});
            EXPECT_EQ(values(metadata, "md[@key='com.apple.proapps.studio.shot']/@value"), Strings{"1, 3"});
        }
    }
}

TEST(FcpxmlLibrary, SyncedClipNamesFollowTheNameMode)
{
    struct Row {
        SyncedClipsNameMode mode;
        bool suffix;
        const char* name;
    };
    // The mode sets both which names are used and their order around the plus sign. The suffix is
    // added once, after the joined name: A001 and R001 give "A001+R001_synced".
    for (const Row& row : {Row{SyncedClipsNameMode::Video, false, "A001"}, Row{SyncedClipsNameMode::Audio, false, "R001"},
                           Row{SyncedClipsNameMode::Video_Audio, true, "A001+R001_synced"},
                           Row{SyncedClipsNameMode::Audio_Video, false, "R001+A001"}}) {
        SCOPED_TRACE(row.name);
        auto camera = makeMovie("/m/A001.mov", 25, false, "10:00:00:00", 10, {2});
        auto wave = makeWave("/m/R001.wav", 25, false, Time(35999, 1), 12, 2);
        SyncSetting setting;
        setting.syncedClipsNameMode = row.mode;
        setting.addSyncInfoSuffix = row.suffix;
        SyncBuilder builder(setting);
        builder.addGroup({camera, wave});
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(builder.build(false), ExportParams(), "library_names.fcpxml", doc));
        EXPECT_EQ(values(doc, "//sync-clip/@name"), Strings{row.name});
    }
}

// The spine of a sync clip as written, in the DaVinci flavour, which does not conform it.
struct SpineCase {
    const char* name;
    // Chooses between a wave and an m4a file for the sound in the camera's group. Both last 8
    // seconds and start with the video, so the kind of file is the only difference.
    bool groupAudioIsWave;
    // Adds a second group that holds nothing but a wave. The camera's own group stays the same, so
    // a change in its spine comes from a file outside it.
    bool waveElsewhere;
    const char* syncClipDuration;
    Strings spine;  // name@offset+duration
};

TEST(FcpxmlLibrary, AVideoAsLongAsItsGroupGetsOneFrameMore)
{
    // The video lasts 10 seconds, or 250 frames at 25 fps, and outlasts its 8 seconds of sound.
    // Without a wave, a one-frame pause follows at 10/1s and the sync clip grows to 251/25s. With
    // a wave in another group, the video moves back by one frame and the stated duration stays at
    // 10/1s. With a wave in its own group, nothing is added.
    const SpineCase cases[] = {
        {"no wave anywhere", false, false, "251/25s", {"A001@0/1s+10/1s", "Pause@10/1s+1/25s"}},
        {"wave elsewhere", false, true, "10/1s", {"A001@1/25s+10/1s"}},
        {"the group's own wave", true, false, "10/1s", {"A001@0/1s+10/1s"}},
    };
    for (const SpineCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto camera = makeMovie("/m/A001.mov", 25, false, "", 10, {2});  // untimed: starts at 0
        FilePtr sound = c.groupAudioIsWave ? makeWave("/m/R001.wav", 25, false, Time(), 8, 2)
                                           : makeAudioFile("/m/R001.m4a", 8, {2});
        SyncBuilder builder;
        builder.addGroup({camera, sound});
        if (c.waveElsewhere) builder.addGroup({makeWave("/m/Z001.wav", 25, false, Time(36000, 1), 5, 1)});
        ExportParams params;
        params.version = kDaVinci;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(builder.build(false), params, "library_one_frame.fcpxml", doc));
        const pugi::xml_node syncClip = doc.select_node("//sync-clip").node();
        EXPECT_STREQ(syncClip.attribute("duration").value(), c.syncClipDuration);
        Strings spine;
        // Walks over all children whatever their element name, so the added pause appears in the
        // list beside the clip.
        for (pugi::xml_node item : syncClip.child("spine").children())
            spine.push_back(std::string(item.attribute("name").value()) + "@" + item.attribute("offset").value() + "+" +
                            item.attribute("duration").value());
        EXPECT_EQ(spine, c.spine);
        // The sound that starts with the video is connected to it.
        EXPECT_EQ(values(syncClip, "spine/clip/clip/@name"), Strings{"R001"});
    }
}

TEST(FcpxmlLibrary, SoundThatStartsFirstSitsInTheLeadingGap)
{
    // In seconds the camera runs from 36010 to 36020, R001 from 36000 to 36030, R002 from 36005 to
    // 36025 and R003 from 36012 to 36017. Two sounds start before the picture and one during it,
    // which decides the item each is attached to.
    auto camera = makeMovie("/m/A001.mov", 25, false, "10:00:10:00", 10, {2});
    auto r1 = makeWave("/m/R001.wav", 25, false, Time(36000, 1), 30, 2);
    auto r2 = makeWave("/m/R002.wav", 25, false, Time(36005, 1), 20, 2);
    auto r3 = makeWave("/m/R003.wav", 25, false, Time(36012, 1), 5, 2);
    SyncBuilder builder;
    builder.addGroup({camera, r1, r2, r3});
    ExportParams params;
    params.version = kDaVinci;
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(builder.build(false), params, "library_leading.fcpxml", doc));
    const pugi::xml_node spine = doc.select_node("//sync-clip/spine").node();
    // The gap reaches from the earliest sound to the picture: 36010 - 36000 = 10 seconds.
    EXPECT_EQ(values(spine, "gap[1]/@duration"), Strings{"10/1s"});
    EXPECT_EQ(values(spine, "gap[1]/clip/@name"), (Strings{"R001", "R002"}));
    // Offsets of attached clips count in the time of their parent. The gap's own time begins at
    // 3600 seconds, so R002, which starts 5 seconds into it, sits at 3605.
    EXPECT_EQ(values(spine, "gap[1]/clip/@offset"), (Strings{"3600/1s", "3605/1s"}));
    EXPECT_EQ(values(spine, "gap[1]/clip/@lane"), (Strings{"-1", "-2"}));
    EXPECT_EQ(values(spine, "clip/clip/@name"), Strings{"R003"});
    // The parent is now the camera clip, whose time is its timecode, so the offset is the start of
    // R003 itself.
    EXPECT_EQ(values(spine, "clip/clip/@offset"), Strings{"36012/1s"});
    // Lanes are numbered anew for each parent. R003 gets -1 again although R001, on lane -1 of the
    // gap, is still running at that point.
    EXPECT_EQ(values(spine, "clip/clip/@lane"), Strings{"-1"});
    // The picture ends at 36010 + 10 = 36020 while R001 runs on until 36030, so a second gap
    // follows. Its offset shows that the spine counts in the group's timecode and not from zero.
    EXPECT_EQ(values(spine, "gap[2]/@offset"), Strings{"36020/1s"});
}

TEST(FcpxmlLibrary, MulticamClipNamesTheAnglesItHas)
{
    const SyncInfo withVideo = makeScenario(Kind::AVGroup, 25, false, false);
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(withVideo, ExportParams(), "library_mc.fcpxml", doc));
    EXPECT_EQ(values(doc, "//mc-clip/mc-source/@angleID"),
              (Strings{"angle_v1", "angle_a1", "angle_a2", "angle_a3", "angle_a4"}));
    // The entries pair up with the angles above by position: the video angle supplies only picture
    // and the audio angles only sound.
    EXPECT_EQ(values(doc, "//mc-clip/mc-source/@srcEnable"), (Strings{"video", "audio", "audio", "audio", "audio"}));
    // Comparing the two lists ties the multicam clip to the media resource without fixing its
    // number, which depends on how many assets the scenario has.
    EXPECT_EQ(values(doc, "//mc-clip/@ref"), values(doc, "//media/@id"));

    // Without video there is no video angle to name.
    ASSERT_TRUE(exportAndLoad(makeScenario(Kind::AudioOnly, 25, false, false), ExportParams(), "library_mc.fcpxml", doc));
    EXPECT_EQ(values(doc, "//mc-clip/mc-source/@angleID"), (Strings{"angle_a1", "angle_a2"}));
}

}  // namespace
