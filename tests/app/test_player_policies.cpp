// The player's pure rules: the loadfile command, the audio graph texts, the
// hardware-decoding choice, the rotation arithmetic and the way a straying
// player is brought back in step.

#include <cmath>
#include <limits>

#include <QVariantMap>

#include "app_test_support.h"
#include "player/audio_filters.h"
#include "player/mpv_commands.h"
#include "player/sync_drift.h"
#include "player/video_hwdec.h"
#include "player/video_rotation.h"

using namespace clavory;

namespace {

// The audio options are keyed by file path, so the tests store the tracks under this same path
// that they later hand to the graph builder.
const QString kPath = QStringLiteral("/media/A001.mov");

// The options map comes last in both command layouts. A last element that is no map would read as
// an empty map, so most callers assert the command's size first; the command must not be empty.
QVariantMap options_of(const QVariantList& command) { return command.back().toMap(); }

QVariantMap arg(const char* name) { return {{"name", name}}; }
QVariantMap command_entry(const char* name, const QVariantList& args) { return {{"name", name}, {"args", args}}; }

// One volume per source channel. ChannelVolume keeps whether a number was given as an integer or a
// real, which the graph text shows: 0 is written "0" and 0.0 is written "0.0".
AudioTrackOptions track(QList<ChannelVolume> volumes, bool mute = false, bool solo = false)
{
    AudioTrackOptions options;
    options.mute = mute;
    options.solo = solo;
    options.channel_volumes = std::move(volumes);
    return options;
}

// A number of 0 stands for a track without a number of its own; the classification then falls back
// on the track's position.
AudioTrack audio_track(int number, const char* codec, int channels)
{
    AudioTrack t;
    t.trackNumber = int16_t(number);
    t.codecName = codec;
    t.channelCount = int16_t(channels);
    return t;
}

}  // namespace

TEST(MpvNumberText, WritesTheShortestTextThatReadsBack)
{
    // Whole numbers keep ".0". Plain notation still holds at 0.0001, while 0.00001 and 1e16 switch
    // to an exponent of at least two digits. 1.0 / 3 needs sixteen digits to read back as the same
    // double.
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.5"},    {3.0, "3.0"},         {0.1, "0.1"},    {0.0, "0.0"},        {-3.0, "-3.0"},
        {0.0001, "0.0001"}, {0.00001, "1e-05"},  {1e16, "1e+16"}, {2.5e16, "2.5e+16"}, {123456789.0, "123456789.0"},
        {0.07, "0.07"},    {1.0 / 3, "0.3333333333333333"},       {std::nan(""), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},         {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    // The comparison is between texts, so the NaN row works although NaN never equals itself.
    for (const auto& [value, text] : cases) EXPECT_EQ(mpv_number_text(value), QString(text)) << value;
}

TEST(LoadfileCommand, LaysOutUrlFlagsIndexAndOptions)
{
    // With neither start nor options the command stays at two elements, and the index flag in the
    // next check adds nothing either.
    EXPECT_EQ(loadfile_command(kPath), (QVariantList{"loadfile", kPath}));
    EXPECT_EQ(loadfile_command(kPath, std::nullopt, {}, true), (QVariantList{"loadfile", kPath}));

    // A start of 0.0 is a given start, unlike nullopt, so it is written out as an option. Without
    // the index flag the options sit directly after "replace", as the fourth element.
    const QVariantList legacy = loadfile_command(kPath, 0.0);
    ASSERT_EQ(legacy.size(), 4);
    EXPECT_EQ(legacy[2], "replace");
    EXPECT_EQ(options_of(legacy), (QVariantMap{{"start", "0.0"}}));

    const QString graph = QStringLiteral("[aid1]pan=stereo|c0=0.5*c0|c1=0.5*c0[ao]");
    // With the index flag a -1 takes the fourth place and pushes the options to the fifth. The
    // graph travels as one map value, so its brackets, bars and equals signs arrive unchanged.
    const QVariantList indexed = loadfile_command(kPath, 12.5, {{"lavfi-complex", graph}}, true);
    ASSERT_EQ(indexed.size(), 5);
    EXPECT_EQ(indexed[3].toLongLong(), -1);
    EXPECT_EQ(options_of(indexed), (QVariantMap{{"lavfi-complex", graph}, {"start", "12.5"}}));

    // The start argument replaces a start among the options.
    const QVariantList replaced = loadfile_command(kPath, 4.0, {{"start", "9"}, {"cscale", "bilinear"}});
    EXPECT_EQ(options_of(replaced), (QVariantMap{{"start", "4.0"}, {"cscale", "bilinear"}}));
}

// The answer has three states: true for url, flags, index, options; false for the three names
// without index; nullopt when the list does not settle it. A caller must not read nullopt as
// false.
TEST(LoadfileCommand, ReadsTheLayoutFromTheCommandList)
{
    const QVariantList legacy_args{arg("url"), arg("flags"), arg("options")};
    const QVariantList indexed_args{arg("url"), arg("flags"), arg("index"), arg("options")};
    const struct {
        const char* what;
        QVariant list;
        std::optional<bool> answer;
    } cases[] = {
        {"indexed", QVariantList{command_entry("seek", {}), command_entry("loadfile", indexed_args)}, true},
        {"legacy", QVariantList{command_entry("loadfile", legacy_args)}, false},
        {"first loadfile entry decides",
         QVariantList{command_entry("loadfile", legacy_args), command_entry("loadfile", indexed_args)}, false},
        {"non-map arguments skipped",
         QVariantList{command_entry("loadfile", {arg("url"), 7, arg("flags"), arg("options")})}, false},
        {"five names", QVariantList{command_entry("loadfile", indexed_args + QVariantList{arg("extra")})}, std::nullopt},
        {"no args", QVariantList{QVariantMap{{"name", "loadfile"}}}, std::nullopt},
        {"nameless argument", QVariantList{command_entry("loadfile", {arg("url"), QVariantMap(), arg("options")})},
         std::nullopt},
        {"empty list", QVariantList{}, std::nullopt},
        {"null", QVariant(), std::nullopt},
        {"no loadfile", QVariantList{command_entry("seek", legacy_args), 3}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(loadfile_supports_playlist_index(c.list), c.answer) << c.what;
}

// Failure is confirmed only when the playlist holds exactly one entry, a map whose id is the
// expected 5. Two entries are refused even though both carry that id, and a bare number 5 does not
// pass for an entry.
TEST(PlaybackFailureCheck, ConfirmsOnlyTheSingleCurrentEntry)
{
    const QVariantMap entry5{{"id", qlonglong(5)}, {"filename", "a.mov"}};
    const struct {
        const char* what;
        QVariant playlist;
        bool confirmed;
    } cases[] = {
        {"single entry with the id", QVariantList{entry5}, true},
        {"another file replaced it", QVariantList{QVariantMap{{"id", qlonglong(6)}}}, false},
        {"two entries", QVariantList{entry5, entry5}, false},
        {"entry not a map", QVariantList{5}, false},
        {"entry without id", QVariantList{QVariantMap{{"filename", "a.mov"}}}, false},
        {"read failed", QVariant(), false},
        {"empty playlist", QVariantList{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(playlist_is_single_entry(c.playlist, 5), c.confirmed) << c.what;
}

TEST(AudioTracks, ClassifiedByCodecWithPositionsForMissingNumbers)
{
    // Positions count from 1 over the whole list, unplayable tracks included. The first track
    // becomes 1, the second keeps its 7, the blank codec makes the third unavailable at position
    // 3, and the last is therefore 4, not 3. Its zero channel count does not make it unplayable.
    const VectorAudio tracks{audio_track(0, "pcm_s24le", 2), audio_track(7, "aac", 2), audio_track(0, "  ", 4),
                             audio_track(0, "pcm_s16le", 0)};
    const AudioTrackClassification classified = classify_audio_tracks(tracks);
    EXPECT_EQ(classified.playable_ids, (QList<int>{1, 7, 4}));
    EXPECT_EQ(classified.unavailable_tracks, (QList<UnavailableAudioTrack>{{3, "", 4}}));
    EXPECT_TRUE(classify_audio_tracks({}).playable_ids.isEmpty());
}

TEST(AudioGraph, TextsOfTheMixWithoutATrailingSeparator)
{
    // The cases below point at these options, so they are declared first and outlive the table.
    TrackOptions one;
    one.audio_tracks[kPath] = {track({0.5, 0.5})};
    TrackOptions kinds;
    // Four ways to be quiet or nearly so: the real 0.07 is kept, -0.5 is raised to the integer
    // text "0", the real 0.0 stays "0.0" and the integer 0 stays "0".
    kinds.audio_tracks[kPath] = {track({0.07, -0.5, 0.0, 0})};
    TrackOptions soloed;
    // The solo on the second track zeroes every term of the first, yet the first keeps its branch,
    // so amix still counts two inputs.
    soloed.audio_tracks[kPath] = {track({0.5, 0.5}), track({0.75}, false, true)};
    TrackOptions three;
    // With ids 1 and 3 the second track gets no branch at all, while the muted third gets one with
    // zero terms. Labels follow the track ids, hence aid3 and a3 beside only two amix inputs.
    three.audio_tracks[kPath] = {track({1.0, 0}), track({0.5}), track({0.5, 0.5, 0.5}, true)};
    TrackOptions odd;
    // NaN and infinity become 0 because they have no usable gain, while 1.5 and 2 pass: there is
    // no upper limit of 1.
    odd.audio_tracks[kPath] = {track({std::nan(""), std::numeric_limits<double>::infinity(), 1.5, 2})};
    TrackOptions silent_list;
    silent_list.audio_tracks[kPath] = {track({})};

    const struct {
        const char* what;
        const TrackOptions* options;
        // nullopt lets all tracks of the options through, whereas an empty list lets none through
        // and leaves the graph empty.
        std::optional<QList<int>> ids;
        // Decoded channel counts, one per track. A count of 2 cuts four volumes down to the terms
        // for c0 and c1, since pan cannot refer to a channel the source lacks. An empty list sets
        // no limit.
        QList<int> channels;
        QString graph;
        bool output_muted;
    } cases[] = {
        {"one track at the real 0.5", &one, std::nullopt, {}, "[aid1]pan=stereo|c0=0.5*c0+0.5*c1|c1=0.5*c0+0.5*c1[ao]",
         false},
        {"integer 0 against real 0.0, negative silent", &kinds, std::nullopt, {},
         "[aid1]pan=stereo|c0=0.07*c0+0*c1+0.0*c2+0*c3|c1=0.07*c0+0*c1+0.0*c2+0*c3[ao]", false},
        {"solo silences the other track", &soloed, std::nullopt, {},
         "[aid1]pan=stereo|c0=0*c0+0*c1|c1=0*c0+0*c1[a1]; [aid2]pan=stereo|c0=0.75*c0|c1=0.75*c0[a2];[a1] [a2] "
         "amix=inputs=2[ao]",
         false},
        {"playable ids 1 and 3, the third muted", &three, QList<int>{1, 3}, {},
         "[aid1]pan=stereo|c0=1.0*c0+0*c1|c1=1.0*c0+0*c1[a1]; [aid3]pan=stereo|c0=0*c0+0*c1+0*c2|c1=0*c0+0*c1+0*c2[a3];"
         "[a1] [a3] amix=inputs=2[ao]",
         false},
        {"values that are not finite are silent", &odd, std::nullopt, {},
         "[aid1]pan=stereo|c0=0*c0+0*c1+1.5*c2+2*c3|c1=0*c0+0*c1+1.5*c2+2*c3[ao]", false},
        {"no term beyond the decoded channels", &kinds, std::nullopt, {2},
         "[aid1]pan=stereo|c0=0.07*c0+0*c1|c1=0.07*c0+0*c1[ao]", false},
        {"empty volume list", &silent_list, std::nullopt, {}, "[aid1]pan=stereo|c0=0*c0|c1=0*c0[ao]", false},
        {"ids that match nothing", &three, QList<int>{9}, {}, "", false},
        {"empty ids", &three, QList<int>{}, {}, "", false},
        {"no options", nullptr, std::nullopt, {}, "", false},
    };
    for (const auto& c : cases) {
        const AudioFilter filter = make_audio_filter({kPath, c.options, c.ids, c.channels});
        EXPECT_EQ(filter.graph, c.graph) << c.what;
        EXPECT_FALSE(filter.graph.endsWith(';')) << c.what;
        EXPECT_EQ(filter.output_muted, c.output_muted) << c.what;
    }
}

// When nothing in the file may be heard, the graph is written as if no mute or solo were set and
// silence comes from the output_muted flag. This differs from a mix where some track stays
// audible, whose silent tracks get zero terms.
TEST(AudioGraph, SilencingTheWholeFileMutesTheOutputAndKeepsTheGraph)
{
    const QString graph = QStringLiteral("[aid1]pan=stereo|c0=0.5*c0+0.5*c1|c1=0.5*c0+0.5*c1[ao]");
    TrackOptions muted;
    muted.audio_tracks[kPath] = {track({0.5, 0.5}, true)};
    TrackOptions other_solo;
    other_solo.audio_tracks[kPath] = {track({0.5, 0.5})};
    // Solo reaches across files: a soloed track in another file silences this one.
    other_solo.audio_tracks["/media/B.wav"] = {track({0.5}, false, true)};
    TrackOptions solo_outside;
    solo_outside.audio_tracks[kPath] = {track({0.5, 0.5}), track({0.5}, false, true)};

    EXPECT_EQ(make_audio_filter({kPath, &muted, std::nullopt, {}}), (AudioFilter{graph, true}));
    EXPECT_EQ(make_audio_filter({kPath, &other_solo, std::nullopt, {}}), (AudioFilter{graph, true}));
    // The soloed second track is not among the playable ids, but its solo still counts. Track 1,
    // the only one left, is silenced by it, so the whole output is muted while its 0.5 terms
    // remain.
    EXPECT_EQ(make_audio_filter({kPath, &solo_outside, QList<int>{1}, {}}), (AudioFilter{graph, true}));
    // Lifting the mute yields the very same graph text; only the flag changes.
    muted.audio_tracks[kPath][0].mute = false;
    EXPECT_EQ(make_audio_filter({kPath, &muted, std::nullopt, {}}), (AudioFilter{graph, false}));
}

TEST(HwdecPolicy, DecisionTable)
{
    // The codec name can be replaced, to show that the profile number alone decides nothing.
    const auto h264 = [](int profile, const char* codec = "h264") {
        VideoTrack t;
        t.codecName = codec;
        t.profile = int16_t(profile);
        return t;
    };
    // Values above 255 are a base profile plus a flag: 66 + 512 = 578 is treated like 66 and 110 +
    // 2048 = 2158 like 110, while the policy reports the full number.
    const VideoTrack high444 = h264(244), main = h264(77), constrained = h264(66 + 512), high10 = h264(110),
                     high422 = h264(122), cavlc = h264(44), high10_intra = h264(110 + 2048), unset = h264(0),
                     negative = h264(-3), spaced = h264(244, " H264 "), hevc = h264(1, "hevc");
    const QString off = QStringLiteral("VIDEOTOOLBOX_UNSUPPORTED_H264_PROFILE");
    const struct {
        const char* what;
        const VideoTrack* track;
        const char* system;
        // The policy's second value, the profile, is filled only for H.264 on Darwin with a
        // profile above 0. The third, the reason, accompanies the software choice only.
        HwdecPolicy policy;
    } cases[] = {
        {"not macOS", &high444, "Linux", {DEFAULT_HWDEC, {}, {}}},
        {"lower-case darwin is another system", &high444, "darwin", {DEFAULT_HWDEC, {}, {}}},
        {"no video track", nullptr, "Darwin", {DEFAULT_HWDEC, {}, {}}},
        {"not H.264", &hevc, "Darwin", {DEFAULT_HWDEC, {}, {}}},
        {"profile unset", &unset, "Darwin", {DEFAULT_HWDEC, {}, {}}},
        {"profile negative", &negative, "Darwin", {DEFAULT_HWDEC, {}, {}}},
        {"Main", &main, "Darwin", {DEFAULT_HWDEC, 77, {}}},
        {"Constrained Baseline", &constrained, "Darwin", {DEFAULT_HWDEC, 66 + 512, {}}},
        {"High 10", &high10, "Darwin", {SOFTWARE_HWDEC, 110, off}},
        {"High 4:2:2", &high422, "Darwin", {SOFTWARE_HWDEC, 122, off}},
        {"CAVLC 4:4:4 Intra", &cavlc, "Darwin", {SOFTWARE_HWDEC, 44, off}},
        {"High 10 Intra", &high10_intra, "Darwin", {SOFTWARE_HWDEC, 110 + 2048, off}},
        {"codec name in capitals with blanks", &spaced, "Darwin", {SOFTWARE_HWDEC, 244, off}},
    };
    for (const auto& c : cases) EXPECT_EQ(video_hwdec_policy(c.track, c.system), c.policy) << c.what;
    // This machine is no Mac: the empty name stands for it.
    EXPECT_EQ(video_hwdec_policy(&high444, QString()), (HwdecPolicy{DEFAULT_HWDEC, {}, {}}));
}

TEST(Rotation, AnglesSnapToQuarterTurns)
{
    // An angle is first brought into one turn, so 450 becomes 90 and -90 becomes 270, then snaps
    // to a quarter turn at most one degree away. 91 still gives 90, but 91.0001 gives 0, as do 45,
    // unreadable text and values that are not finite.
    const std::pair<QVariant, int> cases[] = {
        {90, 90},     {-90, 270},   {-270, 90},  {450, 90},    {720, 0},     {89, 90},    {91, 90},
        {88.9, 0},    {91.0001, 0}, {269, 270},  {271.2, 0},   {180.7, 180}, {359.5, 0},  {45, 0},
        {135, 0},     {225, 0},     {315, 0},    {" 270 ", 270}, {"north", 0}, {QVariant(), 0},
        {std::nan(""), 0},          {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(normalize_rotation(value), expected) << value.toString().toStdString();
}

TEST(Rotation, CorrectionOrientationAndFallbackFilter)
{
    // Each row is display, decoded, expected, where expected is display minus decoded within one
    // turn: 0 - 90 = -90 gives 270.
    const std::tuple<int, int, int> corrections[] = {{90, 0, 90}, {0, 90, 270}, {270, 90, 180}, {90, 90, 0}};
    for (const auto& [display, decoded, expected] : corrections)
        EXPECT_EQ(rotation_correction(display, decoded), expected) << display << " " << decoded;
    // Both angles are snapped before subtracting: 91 becomes 90 and -90 becomes 270, and 90 - 270
    // = -180 gives 180.
    EXPECT_EQ(rotation_correction(91, -90), 180);

    // Only portrait, landscape or square is compared, not the size. A quarter turn swaps the
    // second pair's sides, so 1920 by 1080 turned by 90 matches a portrait picture, and 89.5
    // counts as 90.
    EXPECT_TRUE(orientation_matches(1080, 1920, 1920, 1080, 90));
    EXPECT_FALSE(orientation_matches(1080, 1920, 1920, 1080, 0));
    EXPECT_TRUE(orientation_matches(1080, 1920, 1920, 1080, 89.5));
    EXPECT_TRUE(orientation_matches(1920, 1080, 1280, 720));
    EXPECT_TRUE(orientation_matches(500, 500, 400, 400));
    EXPECT_FALSE(orientation_matches(500, 500, 1920, 1080));
    // A side that is zero, negative or not finite has no orientation and never matches, whatever
    // the other side is.
    for (const double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(orientation_matches(1920, 1080, bad, 1080)) << bad;

    // The filter is chosen after snapping, so -90 acts as 270 and turns counter-clockwise, and
    // 180.4 becomes the two flips. An angle that snaps to 0 yields no filter at all rather than an
    // empty one.
    EXPECT_EQ(fallback_filter(90), QString("@sync-rotation:lavfi=[transpose=clock]"));
    EXPECT_EQ(fallback_filter(-90), QString("@sync-rotation:lavfi=[transpose=cclock]"));
    EXPECT_EQ(fallback_filter(180.4), QString("@sync-rotation:lavfi=[hflip,vflip]"));
    for (const QVariant& none : {QVariant(0), QVariant(45), QVariant("sideways")}) EXPECT_EQ(fallback_filter(none), std::nullopt);
}


TEST(SyncDrift, ThePictureIsInStepWhileItsFrameOnScreenHoldsTheTimeline)
{
    // time-pos 8.04 at 25 fps: the frame on screen runs from 8.00 to 8.04.
    struct Case {
        double expected;
        double drift;
    };
    // Outside the frame the drift is measured from its nearer edge, positive when the picture is
    // ahead: 8.04 - 8.10 = -0.06 from the end, 8.00 - 7.95 = 0.05 from the start.
    const Case cases[] = {{8.00, 0.0}, {8.02, 0.0}, {8.0399, 0.0}, {8.04, 0.0}, {8.10, -0.06}, {7.95, 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_NEAR(picture_drift(8.04, 0.04, c.expected), c.drift, 1e-9);
    }
    // A duration of 0 would shrink the frame to the instant 8.04 and give 0.09; with 0.04 in its
    // place the start is 8.00 again.
    EXPECT_NEAR(picture_drift(8.04, 0.0, 7.95), 0.05, 1e-9) << "no frame duration: one frame at 25 fps";
    EXPECT_NEAR(picture_drift(8.04, std::nan(""), 8.10), -0.06, 1e-9);
}

TEST(SyncDrift, SmallStraysChangeTheSpeedLargeOnesSeek)
{
    struct Case {
        double drift;
        std::optional<DriftCorrection> correction;
    };
    // Up to 0.010 s the speed stays normal. Beyond that it is 1 minus the drift, held within 0.95
    // and 1.05: 0.030 gives 0.97, and 0.120 would give 0.88 but stops at 0.95. Past 0.300 s a seek
    // is asked for at normal speed, and a drift that is not finite gives no correction.
    const Case cases[] = {
        {0.0, DriftCorrection{1.0, false}},
        {0.010, DriftCorrection{1.0, false}},
        {-0.008, DriftCorrection{1.0, false}},
        {0.030, DriftCorrection{0.97, false}},   // ahead: slower
        {-0.020, DriftCorrection{1.02, false}},  // behind: faster
        {0.120, DriftCorrection{0.95, false}},   // never by more than 5 %
        {-0.300, DriftCorrection{1.05, false}},
        {0.301, DriftCorrection{1.0, true}},
        {-2.0, DriftCorrection{1.0, true}},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drift);
        const auto correction = drift_correction(c.drift);
        // This must be an ASSERT: if only one side held a value, the lines below would dereference
        // an empty optional.
        ASSERT_EQ(correction.has_value(), c.correction.has_value());
        if (!correction) continue;
        EXPECT_NEAR(correction->speed, c.correction->speed, 1e-9);
        EXPECT_EQ(correction->reseek, c.correction->reseek);
    }
}

CLAVORY_APP_TEST_MAIN()
