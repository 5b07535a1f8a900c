// The timeline model and the play policies: file positions of a segment, the
// groups built from a layout group, and which segment plays at a time under
// the mute and solo settings of the video tracks.

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "playback_test_support.h"
#include "player/group.h"
#include "player/play_policies.h"

using namespace clavory;
using app_tests::segment;

namespace {

// Makes a file without sync information. The start is part of the segment id, so one path placed
// at two starts gives two segments: "/m/a.mov" at 10 becomes "/m/a.mov10".
std::shared_ptr<MediaFile> placed(const QString& path, double start, double duration, double source_in = 0,
                                  int track = 1, std::optional<bool> video = std::nullopt)
{
    return create_media_file(path, nullptr, start, duration, track, path + QString::number(start), source_in, video);
}

TEST(PlaybackTimeline, SourceAndTimelinePositions)
{
    // Lies at 10 to 15 s on the timeline and plays 2 to 7 s of its file.
    const auto file = placed("/m/a.mov", 10, 5, 2);
    const struct {
        double t, position;
    } cases[] = {{9, 2}, {10, 2}, {12.5, 4.5}, {15, 7}, {20, 7}};
    // Inside the segment the position is 2 + (t - 10), so 12.5 gives 4.5. Times outside are held
    // at the ends: 9 gives 2 and 20 gives 7.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(file->source_position(c.t), c.position) << "t=" << c.t;
    // The way back is 10 + (4.5 - 2) = 12.5. It is not held at the ends, so position 0 gives 8,
    // before the segment starts.
    EXPECT_DOUBLE_EQ(file->timeline_position(4.5), 12.5);
    EXPECT_DOUBLE_EQ(file->timeline_position(0), 8);  // no bound
}

TEST(PlaybackTimeline, ConstructionDefaultsAndEquality)
{
    const auto a = create_media_file("/m/A.MOV", nullptr, 0, 1, 1);
    // A null id is passed here, where the line above leaves it out. The two still count as the
    // same file, although their starts differ.
    const auto b = create_media_file("/m/A.MOV", nullptr, 5, 1, 1, QString());
    EXPECT_EQ(a->segment_id, "/m/A.MOV");
    EXPECT_TRUE(same_file(a, b));
    EXPECT_FALSE(same_file(a, nullptr));
    // Two null pointers are not the same file, so "nothing loaded" never matches "nothing wanted".
    EXPECT_FALSE(same_file(nullptr, nullptr));

    // Without a given value the suffix decides, in either case of letters; a given value wins over
    // it. A name that begins with a dot is not taken for a video even when it ends in .mov.
    const struct {
        const char* path;
        std::optional<bool> given;
        bool is_video;
    } cases[] = {{"/m/clip.MOV", std::nullopt, true}, {"/m/clip.mxf", false, false}, {"/m/.clip.mov", std::nullopt, false},
                 {"/m/sound.wav", std::nullopt, false}, {"/m/sound.wav", true, true}};
    for (const auto& c : cases)
        EXPECT_EQ(create_media_file(c.path, nullptr, 0, 1, 1, std::nullopt, 0, c.given)->is_video, c.is_video)
            << c.path;
    EXPECT_EQ(media_file_text(*placed("/m/a.mov", 1.5, 0.1, 0, 2)),
              "MediaFile(filepath='/m/a.mov', start_time=1.5, duration=0.1, video_track_num=2)");
}

TEST(PlaybackTimeline, AMovieWithItsCameraAudioGivesOneMemberPerSegment)
{
    auto clip = app_tests::movie("/m/A001.mov", 20, 25, 3);
    clip->audioTracks[2].sourceTrackID = 2;  // two tracks carry the same id: the first one counts
    auto wav = app_tests::sound("/m/S01.wav", 30);
    const SyncFileInfo video = segment(clip, 4, 10);
    const SyncFileInfo cam1 = segment(clip, 4, 10, 0, 1);
    const SyncFileInfo cam2 = segment(clip, 4, 10, 0, 2);
    // The clip has no audio track with the source id 9. The segment stays in the group, only
    // without a track id.
    SyncFileInfo lost = segment(clip, 4, 10, 0, 9);
    const SyncFileInfo early = segment(wav, 2, 20, 3, 1);
    const SyncInfo result = app_tests::sync_result({{video}}, {{early}, {cam1, cam2, lost}},
                                                   {{2, 20, {video, cam1, cam2, lost, early}}});
    auto& bridge = app_tests::SyncBridge::installed();
    bridge.sync_to(result);

    // A copy, so that the unknown segment does not get into the result the bridge was given.
    LayoutGroup layout = *result.layoutGroups.front();
    SyncFileInfo unknown = segment(wav, 0, 1);
    unknown.segmentId = "not in the result";
    layout.segments.push_back(unknown);  // skipped with a warning
    // The layout's segments are looked up among the bridge's, so the sync has to come first.
    const auto group = Group::from_sync_group(layout, bridge.sync_segments());

    // Six segments go in and the unknown one drops out. The sound at 2 s moves to the front; the
    // four at 4 s keep the order they have in the layout.
    ASSERT_EQ(group->files.size(), 5);
    EXPECT_EQ(group->files[0]->filepath, "/m/S01.wav");  // ordered by start
    EXPECT_DOUBLE_EQ(group->files[0]->source_in, 3);
    EXPECT_TRUE(group->files[1]->is_video);
    EXPECT_EQ(group->files[1]->audio_track_id, std::nullopt);
    EXPECT_EQ(group->files[2]->audio_track_id, 1);
    EXPECT_EQ(group->files[3]->audio_track_id, 2);
    EXPECT_EQ(group->files[4]->audio_track_id, std::nullopt);  // no track of that id
    EXPECT_FALSE(group->files[2]->is_video);
    // The members point back to the group weakly, so the group and its files do not keep each
    // other alive.
    for (const auto& file : group->files) EXPECT_EQ(file->group.lock(), group);
    EXPECT_TRUE(same_file(group->find_file("/m/A001.mov"), group->files[1]));
    EXPECT_EQ(group->video_file(), group->files[1]);
    // The sound file and three camera tracks, the one without a track id included.
    EXPECT_EQ(group->audio_files().size(), 4);
    bridge.forget();
}

TEST(PlaybackTimeline, VideoMembersHighestTrackFirst)
{
    const auto a = placed("/m/a.mov", 0, 1, 0, 1), b = placed("/m/b.mov", 0, 1, 0, 2), c = placed("/m/c.mov", 0, 1, 0, 2);
    const auto w = placed("/m/w.wav", 0, 1);
    const Group group(0, 1, {a, w, b, c});
    // b and c are both on track 2 and keep their given order; a on track 1 comes last.
    const QList<MediaFilePtr> expected{b, c, a};
    EXPECT_EQ(group.video_files(), expected);
    EXPECT_EQ(group.audio_files(), QList<MediaFilePtr>{w});
    const Group sound_only(0, 1, {w});
    EXPECT_EQ(sound_only.video_file(), nullptr);
    EXPECT_TRUE(sound_only.video_files().isEmpty());
    EXPECT_TRUE(Group(0, 1, {a}).audio_files().isEmpty());
}

// The start belongs to the segment and the end does not, so of two segments that touch only one
// plays at the border.
TEST(PlaybackPolicies, HalfOpenInterval)
{
    const auto file = placed("/m/w.wav", 10, 5);
    const Group group(10, 5, {file});
    const struct {
        double t;
        bool plays;
    } cases[] = {{10, true}, {14.999, true}, {15, false}, {9.999, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(should_play(*file, c.t), c.plays) << c.t;
        EXPECT_EQ(should_play(*file, c.t, true), c.plays) << c.t;  // an audio path: the interval alone
        EXPECT_EQ(should_play(group, c.t, true), c.plays) << c.t;
    }
    // With no duration the start is also the end, and the segment plays at no time.
    EXPECT_FALSE(should_play(*placed("/m/w.wav", 3, 0), 3));
}

// Each record holds mute, then solo. A solo anywhere silences the files without one, and mute wins
// over solo. A file with several tracks needs the solo on all of them: in "a half soloed" a fails
// for its second track, yet its one solo still silences b. A file without records does not play.
TEST(PlaybackPolicies, VideoPolicyUnderMuteAndSolo)
{
    const auto a = placed("/m/a.mov", 0, 10), b = placed("/m/b.mov", 0, 10);
    const struct {
        const char* name;
        QList<VideoTrackOptions> a_tracks, b_tracks;
        bool a_plays, b_plays;
    } cases[] = {
        {"no settings", {{}}, {{}}, true, true},
        {"a muted", {{true, false}}, {{}}, false, true},
        {"a soloed", {{false, true}}, {{}}, true, false},
        {"a soloed and muted", {{true, true}}, {{}}, false, false},
        {"a half soloed", {{false, true}, {}}, {{}}, false, false},
        {"no records", {}, {{}}, false, true},
    };
    for (const auto& c : cases) {
        TrackOptions options;
        options.video_tracks["/m/a.mov"] = c.a_tracks;
        options.video_tracks["/m/b.mov"] = c.b_tracks;
        EXPECT_EQ(_should_video_play(*a, 5, options), c.a_plays) << c.name;
        EXPECT_EQ(_should_video_play(*b, 5, options), c.b_plays) << c.name;
        EXPECT_FALSE(_should_video_play(*a, 10, options)) << c.name;  // outside its interval
    }
    // Before any sync the bridge holds no video entry: a video never passes.
    app_tests::SyncBridge::installed().forget();
    EXPECT_FALSE(should_play(*a, 5, true));
    // Without the flag the track settings are not asked and the interval alone decides, so the
    // same video passes.
    EXPECT_TRUE(should_play(*a, 5));
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
