// The FFmpeg decoder's whole per-file pipeline on media made with ffmpeg at test
// time: tracks, timecodes, audio timecode with its mute masks, derived fields,
// on-demand audio timecode, and damaged files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "decoder_fixtures.h"
#include "ffmpegDecoder/ffmpeg_decoder.h"
#include "ffmpegDecoder/stream_info.h"
#include "ltc_signal.h"

namespace fs = std::filesystem;
using decoder_fixtures::ffmpeg;

namespace {

// The last digit comes first: index 0 holds the 8 and index 7 the 1, so these bits are read back
// as 12:34:56:78.
constexpr std::array<uint8_t, 8> kUbits12345678{8, 7, 6, 5, 4, 3, 2, 1};

// An LTC signal that begins at the given label and carries the user bits above. The rate is
// num/den, 25 fps unless stated otherwise.
ltc_signal::Spec ltcAt(ltc_signal::Timecode start, int num = 25, int den = 1, bool df = false)
{
    ltc_signal::Spec spec;
    spec.start = start;
    spec.fpsNum = num;
    spec.fpsDen = den;
    spec.dropFrame = df;
    spec.userBits = kUbits12345678;
    return spec;
}

// What one import gave back. The result starts at -99, a value the tests never expect, so a result
// that was not set cannot be mistaken for success (0) or failure (-1).
struct Imported {
    std::shared_ptr<MediaFileInfo> info = std::make_shared<MediaFileInfo>();
    int result = -99;
};

// Runs the whole import of one file. The decoder ends with this call, while the info it filled
// lives on in the shared pointer; tests that read timecode on demand therefore open a second
// decoder.
Imported import(const fs::path& path, bool readAudioTC = true, MXFImportAudioType type = MXFImportAudioType::All,
                int width = 360, int height = 200)
{
    Imported r;
    FfmpegDecoder decoder(path.string());
    r.result = decoder.getMediaFileInfo(r.info, width, height, readAudioTC, type);
    return r;
}

using Maker = decoder_fixtures::LazyFixtures::Maker;

// Maps each file name to the function that makes it. A maker gets the folder for its intermediate
// files and the path to write, and joins its steps with &&, so a failed step stops the rest and is
// reported as false.
std::map<std::string, Maker> recipes()
{
    std::map<std::string, Maker> m;
    // A camera clip: 25 fps picture with a timecode track, eight channels with LTC on channel 3.
    m["camera.mov"] = [](const fs::path& dir, const fs::path& out) {
        // The channel index counts from 0 here, so 2 is the channel that the decoder reports as 3.
        return decoder_fixtures::writeLtcWav(dir / "ltc8.wav", 8, {{2, ltcAt({10, 0, 0, 0})}}, 4.0) &&
               ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-i", (dir / "ltc8.wav").string(), "-t",
                       "4", "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-g", "10",
                       "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-timecode", "01:00:00:00", out.string()});
    };
    // LTC on channel 2 of a stereo track and on channel 1 of a second track.
    m["two_tracks.mov"] = [](const fs::path& dir, const fs::path& out) {
        // Two WAV files become two audio tracks. Their labels are an hour apart, 11:00:00:00 and
        // 12:00:00:00, so an expected string shows which track it was read from.
        return decoder_fixtures::writeLtcWav(dir / "st1.wav", 2, {{1, ltcAt({11, 0, 0, 0})}}, 3.0) &&
               decoder_fixtures::writeLtcWav(dir / "st2.wav", 2, {{0, ltcAt({12, 0, 0, 0})}}, 3.0) &&
               ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-i", (dir / "st1.wav").string(), "-i",
                       (dir / "st2.wav").string(), "-t", "3", "-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v",
                       "libx264", "-preset", "ultrafast", "-c:a", "pcm_s24le", out.string()});
    };
    // Audio, video, audio; the second audio track AAC.
    m["ava.mov"] = [](const fs::path&, const fs::path& out) {
        // The -map options fix the stream order as audio, video, audio, whatever the order of the
        // inputs. The two sample rates differ so that the tracks cannot be confused.
        return ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=24", "-f", "lavfi", "-i",
                       "sine=frequency=440:sample_rate=48000", "-f", "lavfi", "-i",
                       "sine=frequency=660:sample_rate=44100", "-t", "2", "-map", "1:a", "-map", "0:v", "-map", "2:a",
                       "-c:v", "libx264", "-preset", "ultrafast", "-c:a:0", "pcm_s16le", "-c:a:1", "aac",
                       out.string()});
    };
    // Drop-frame timecode at 29.97.
    m["df.mov"] = [](const fs::path&, const fs::path& out) {
        // The semicolon before the frames is what asks ffmpeg for drop-frame timecode.
        return ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30000/1001", "-t", "1", "-c:v", "libx264",
                       "-preset", "ultrafast", "-timecode", "01:00:00;00", out.string()});
    };
    // Eight mono PCM tracks in MXF.
    m["eight.mxf"] = [](const fs::path&, const fs::path& out) {
        std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25"};
        // Input 0 is the picture, so these tones, 300 to 650 Hz in steps of 50, become inputs 1 to
        // 8. That is why the mapping loop below counts from 1.
        for (int i = 0; i < 8; ++i)
            args.insert(args.end(),
                        {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(300 + 50 * i) + ":sample_rate=48000"});
        args.insert(args.end(), {"-t", "1", "-map", "0:v"});
        for (int i = 1; i <= 8; ++i) args.insert(args.end(), {"-map", std::to_string(i) + ":a"});
        args.insert(args.end(), {"-c:v", "mpeg2video", "-c:a", "pcm_s16le", out.string()});
        return ffmpeg(args);
    };
    // Audio only, 30 fps LTC starting 2 s in.
    m["late30.wav"] = [](const fs::path&, const fs::path& out) {
        // Labels begin at 20:00:00:00 but only after 2 s of lead-in, which leaves 3 s of signal in
        // the 5 s file.
        ltc_signal::Spec late = ltcAt({20, 0, 0, 0}, 30);
        late.leadInSeconds = 2.0;
        return decoder_fixtures::writeLtcWav(out, 1, {{0, late}}, 5.0);
    };
    m["ltc24.wav"] = [](const fs::path&, const fs::path& out) {
        // Frame 23 is the last one of its second at 24 fps, the place where a conversion to
        // another rate is most sensitive to rounding.
        return decoder_fixtures::writeLtcWav(out, 1, {{0, ltcAt({1, 0, 0, 23}, 24)}}, 3.0);
    };
    // Streaming layout (index first), so that a truncated copy still opens.
    m["faststart.mov"] = [](const fs::path& dir, const fs::path& out) {
        // The second command copies the streams without the faststart flag, which puts the index
        // at the end. index_last.mov has no recipe of its own, so a test must ask for
        // faststart.mov before using it.
        return ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-f", "lavfi", "-i",
                       "sine=sample_rate=48000", "-t", "3", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
                       "pcm_s16le", "-movflags", "+faststart", out.string()}) &&
               ffmpeg({"-i", out.string(), "-c", "copy", (dir / "index_last.mov").string()});
    };
    return m;
}

// Shares one set of generated media among the tests of the suite, because encoding them again for
// each test would be slow. The tests must therefore leave these files unchanged and write damaged
// copies under other names.
class FfmpegDecoderTest : public ::testing::Test {
protected:
    static std::unique_ptr<decoder_fixtures::LazyFixtures> media;

    // googletest calls this once, before the first test of the suite. The log is started first,
    // then the fixtures are set up.
    static void SetUpTestSuite()
    {
        decoder_fixtures::startLog();
        media = std::make_unique<decoder_fixtures::LazyFixtures>("ffmpeg_decoder", recipes());
    }
    // Releases the fixtures when the suite ends instead of leaving them to the destruction of
    // static objects at program exit.
    static void TearDownTestSuite() { media.reset(); }

    // Looks up a generated file. EXPECT cannot stop the calling test, so a fixture that could not
    // be made is reported here and an empty path goes on to the caller.
    static fs::path file(const std::string& name)
    {
        fs::path path = media->get(name);
        EXPECT_FALSE(path.empty()) << "fixture " << name;
        return path;
    }
};

std::unique_ptr<decoder_fixtures::LazyFixtures> FfmpegDecoderTest::media;

TEST_F(FfmpegDecoderTest, CameraClipFillsTracksTimecodesAudioTimecodeAndPicture)
{
    const Imported r = import(file("camera.mov"));
    ASSERT_EQ(r.result, 0);
    const MediaFileInfo& info = *r.info;
    EXPECT_EQ(info.fileType, MediaFileType::Movie);
    EXPECT_EQ(info.file, "camera.mov");
    // This is FFmpeg's name for its demuxer, which covers the whole family of formats, and not the
    // type of this one file.
    EXPECT_EQ(info.fileContainerType, "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_GT(info.fileSize, 0u);
    EXPECT_NEAR(info.fileDuration, 4.0, 0.05);
    ASSERT_TRUE(info.exactVideoDuration.has_value());
    EXPECT_NEAR(info.exactVideoDuration->toSeconds(), 4.0, 0.05);
    EXPECT_FLOAT_EQ(info.frameRate, 25);

    ASSERT_EQ(info.videoTracks.size(), 1u);
    const VideoTrack& v = info.videoTracks[0];
    EXPECT_EQ(v.codecName, "h264");
    EXPECT_EQ(v.fourCC, "avc1");
    EXPECT_EQ(v.videoWidth, 640);
    EXPECT_EQ(v.videoHeight, 360);
    EXPECT_EQ(v.displayRotation, 0);
    EXPECT_EQ(v.trackNumber, 1);
    // trackNumber counts within its own kind, while sourceTrackID is the stream index plus 1. The
    // picture is stream 0 and has 1 for both; the sound is stream 1 and has 1 and 2.
    EXPECT_EQ(v.sourceTrackID, 1);

    ASSERT_EQ(info.audioTracks.size(), 1u);
    const AudioTrack& a = info.audioTracks[0];
    EXPECT_EQ(a.codecName, "pcm_s16le");
    EXPECT_EQ(a.channelCount, 8);
    EXPECT_EQ(a.sampleRate, 48000);
    EXPECT_EQ(a.bitDepth, 16);
    EXPECT_EQ(a.trackNumber, 1);
    EXPECT_EQ(a.sourceTrackID, 2);

    const TimeCode& tc = info.timeCode;
    EXPECT_TRUE(info.hasTimecodeTrack);
    EXPECT_EQ(tc.fileTC, "01:00:00:00");
    EXPECT_FLOAT_EQ(tc.fileTcFPS, 25);
    EXPECT_FALSE(tc.isDF);
    EXPECT_EQ(tc.audioTC, "10:00:00:00");
    EXPECT_EQ(tc.audioUbits, "12:34:56:78");
    EXPECT_NEAR(tc.audioTcFPS, 25, 0.001);
    EXPECT_EQ(tc.audioTrackID, 1);  // the stream index of the carrying track
    // Channels are reported from 1, so the LTC written at index 2 appears as channel 3.
    EXPECT_EQ(tc.audioChannelID, 3);
    // Despite its name the field holds the number of the channel, not a bit pattern; as a bit,
    // channel 3 would be 4.
    EXPECT_EQ(a.channelMuteMask, 3);
    EXPECT_TRUE(a.channelMuteMaskExpand.empty());
    EXPECT_EQ(info.reelOrTape, "12345678");  // from the audio user bits

    // Four bytes per pixel for the full canvas of the requested size, not just for the scaled
    // picture inside it.
    ASSERT_EQ(info.imageData.size(), 360u * 200u * 4u);
    EXPECT_EQ(info.imageWidth, 360);
    EXPECT_EQ(info.imageHeight, 200);
    // 640x360 lands as 356x200 two columns in: column 0 is the black canvas.
    const uint8_t* edge = info.imageData.data() + (100 * 360 + 0) * 4;
    // The pixel is taken from row 100, half way down. The scaled width is 200 * 640 / 360, about
    // 356, which leaves 4 columns, 2 on each side. The border is black but opaque, so alpha is
    // 255.
    EXPECT_EQ(edge[0] + edge[1] + edge[2], 0);
    EXPECT_EQ(edge[3], 255);
}

TEST_F(FfmpegDecoderTest, WithoutAudioTimecodeThePictureIsStillMade)
{
    const Imported r = import(file("camera.mov"), false);
    ASSERT_EQ(r.result, 0);
    EXPECT_TRUE(r.info->timeCode.audioTC.empty());
    // -1 means that no channel was found; 0 cannot serve, since the on-demand read uses it to ask
    // for all channels.
    EXPECT_EQ(r.info->timeCode.audioChannelID, -1);
    EXPECT_EQ(r.info->audioTracks[0].channelMuteMask, 0);
    EXPECT_FLOAT_EQ(r.info->timeCode.audioTcFPS, 25);  // the picture rate, for want of audio timecode
    EXPECT_EQ(r.info->imageData.size(), 360u * 200u * 4u);
}

TEST_F(FfmpegDecoderTest, TimecodeOnSeveralTracksLabelsExpandEntriesAndMasks)
{
    const Imported r = import(file("two_tracks.mov"));
    ASSERT_EQ(r.result, 0);
    const TimeCode& tc = r.info->timeCode;
    ASSERT_EQ(r.info->audioTracks.size(), 2u);
    EXPECT_EQ(r.info->audioTracks[0].bitDepth, 24);
    EXPECT_EQ(tc.audioTC, "11:00:00:00");
    // This is the stream index, 1 for the first audio track because the picture is stream 0. The
    // extra entry checked below also has 1, but there it is a position from 0 and means the second
    // audio track.
    EXPECT_EQ(tc.audioTrackID, 1);
    EXPECT_EQ(tc.audioChannelID, 2);
    EXPECT_EQ(r.info->audioTracks[0].channelMuteMask, 2);
    ASSERT_EQ(tc.audioTCExpand.size(), 1u);
    EXPECT_EQ(tc.audioTCExpand[0].audioTC, "12:00:00:00");
    EXPECT_EQ(tc.audioTCExpand[0].audioTrackID, 1);  // position among the audio tracks
    EXPECT_EQ(tc.audioTCExpand[0].audioChannelID, 1);
    EXPECT_EQ(r.info->audioTracks[1].channelMuteMask, 0);
    // The first timecode found goes into audioTC and its track's channelMuteMask. Further ones go
    // into audioTCExpand and the other list, so the second track's own mask stays 0 although its
    // channel 1 is marked.
    EXPECT_EQ(r.info->audioTracks[1].channelMuteMaskExpand, VectorShort{1});
}

TEST_F(FfmpegDecoderTest, TrackNumbersCountVideoBeforeEachAudioTrack)
{
    const Imported r = import(file("ava.mov"));
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.info->audioTracks.size(), 2u);
    EXPECT_EQ(r.info->audioTracks[0].sourceTrackID, 1);
    // The picture sits at stream 1 between the two sounds, so the second audio track is stream 2
    // and gets 3, while its trackNumber counts audio alone and is 2.
    EXPECT_EQ(r.info->audioTracks[1].sourceTrackID, 3);
    EXPECT_EQ(r.info->audioTracks[1].trackNumber, 2);
    EXPECT_EQ(r.info->audioTracks[1].codecName, "aac");
    // AAC stores no sample depth of its own; the track is expected to show 16 all the same.
    EXPECT_EQ(r.info->audioTracks[1].bitDepth, 16);
    EXPECT_EQ(r.info->audioTracks[1].sampleRate, 44100);
    // No timecode anywhere: both rates are the picture's.
    EXPECT_TRUE(r.info->timeCode.fileTC.empty());
    EXPECT_FLOAT_EQ(r.info->timeCode.fileTcFPS, 24);
    EXPECT_FLOAT_EQ(r.info->timeCode.audioTcFPS, 24);
}

TEST_F(FfmpegDecoderTest, DropFrameTimecodeSetsTheFlag)
{
    const Imported r = import(file("df.mov"));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.info->timeCode.fileTC, "01:00:00;00");
    EXPECT_TRUE(r.info->timeCode.isDF);
}

TEST_F(FfmpegDecoderTest, MxfAudioIsLimitedByTheImportChoice)
{
    struct Row {
        MXFImportAudioType type;
        std::size_t tracks;
    } rows[] = {{MXFImportAudioType::All, 8},
                {MXFImportAudioType::OneTwo, 2},
                {MXFImportAudioType::OneToFour, 4},
                {MXFImportAudioType::OneToEight, 8}};
    // One and the same file is imported with each choice. The last track's number must equal the
    // count, so the numbers have to run on from 1 whatever the limit.
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        const Imported r = import(file("eight.mxf"), true, row.type);
        ASSERT_EQ(r.result, 0);
        ASSERT_EQ(r.info->audioTracks.size(), row.tracks);
        EXPECT_EQ(r.info->audioTracks.back().trackNumber, static_cast<int16_t>(row.tracks));
        EXPECT_EQ(r.info->audioTracks.back().channelCount, 1);
    }
    // A file that is not MXF is never limited.
    EXPECT_EQ(import(file("two_tracks.mov"), false, MXFImportAudioType::OneTwo).info->audioTracks.size(), 2u);
}

TEST_F(FfmpegDecoderTest, AudioOnlyFileMeasuresItsLtcRate)
{
    const Imported r = import(file("late30.wav"));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.info->fileType, MediaFileType::Audio);
    EXPECT_TRUE(r.info->videoTracks.empty());
    EXPECT_TRUE(r.info->imageData.empty());
    // There is no picture whose rate could be used instead, so 30 has to come from the signal
    // itself.
    EXPECT_NEAR(r.info->timeCode.audioTcFPS, 30, 0.001);
    // LTC begins 2 s (60 frames) in; the first sample is labelled 60 frames earlier.
    EXPECT_EQ(r.info->timeCode.audioTC, "19:59:58:00");
    // Without a picture the sound is stream 0, so 0 is a real track here, and a missing one is
    // marked by -1.
    EXPECT_EQ(r.info->timeCode.audioTrackID, 0);
    EXPECT_EQ(r.info->timeCode.audioChannelID, 1);
}

TEST_F(FfmpegDecoderTest, OnDemandReadChoosesTrackChannelRateAndOffset)
{
    // readAudioTC writes into the info it is given, so each row starts from a new import, made
    // without audio timecode.
    const auto fresh = [&] { return import(file("two_tracks.mov"), false).info; };
    struct Row {
        const char* name;
        // Tracks and channels count from 1, and 0 stands for all of them. The offset is in frames:
        // 30 frames at 25 fps are 1 s and 5 frames, so 12:00:00:00 becomes 12:00:01:05.
        int track, channel, offset;
        float fps;
        std::string expected;
    } rows[] = {
        {"all tracks", 0, 0, 0, 0, "11:00:00:00"},
        {"second track", 2, 0, 0, 0, "12:00:00:00"},
        {"channel 1 of first track has none", 1, 1, 0, 0, ""},
        {"offset", 2, 1, 30, 0, "12:00:01:05"},
        {"track beyond the file", 3, 0, 0, 0, ""},
        {"negative track", -1, 0, 0, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto info = fresh();
        // The import has already put the picture's rate here. Setting 0 removes it, so the 25
        // expected below must have been measured from the signal.
        info->timeCode.audioTcFPS = row.fps;
        FfmpegDecoder decoder(info->sourceURL);
        EXPECT_EQ(decoder.readAudioTC(info, row.track, row.channel, row.offset), row.expected);
        // The result is returned and stored as well. A read without a result must empty the field
        // too, not just return an empty string.
        EXPECT_EQ(info->timeCode.audioTC, row.expected);
        if (!row.expected.empty()) {
            EXPECT_NEAR(info->timeCode.audioTcFPS, 25, 0.001);
        }
    }
}

TEST_F(FfmpegDecoderTest, OnDemandReadLeavesNoStaleChannelOrMask)
{
    auto info = import(file("two_tracks.mov")).info;
    // Makes sure that there is something to clear: the import has marked a channel on both tracks.
    ASSERT_EQ(info->timeCode.audioChannelID, 2);
    ASSERT_EQ(info->audioTracks[1].channelMuteMaskExpand, VectorShort{1});

    // A read that finds nothing must not leave the old channel muted.
    {
        FfmpegDecoder decoder(info->sourceURL);
        EXPECT_EQ(decoder.readAudioTC(info, 1, 1, 0), "");
    }
    EXPECT_EQ(info->timeCode.audioTrackID, -1);
    EXPECT_EQ(info->timeCode.audioChannelID, -1);
    EXPECT_EQ(info->audioTracks[0].channelMuteMask, 0);
    // The read asked for track 1 alone, yet the marks of the second track must go as well, because
    // they belong to the earlier result.
    EXPECT_TRUE(info->audioTracks[1].channelMuteMaskExpand.empty());
    EXPECT_TRUE(info->timeCode.audioTCExpand.empty());

    // A read of the second track names that track and channel only.
    {
        FfmpegDecoder decoder(info->sourceURL);
        EXPECT_EQ(decoder.readAudioTC(info, 2, 0, 0), "12:00:00:00");
    }
    // The second audio track is stream 2, after the picture at 0 and the first sound at 1.
    EXPECT_EQ(info->timeCode.audioTrackID, 2);
    EXPECT_EQ(info->timeCode.audioChannelID, 1);
    EXPECT_EQ(info->audioTracks[0].channelMuteMask, 0);
    // As the only timecode of this read it goes into the plain mask. In the full import the same
    // channel came second and was put into the extra list.
    EXPECT_EQ(info->audioTracks[1].channelMuteMask, 1);
}

TEST_F(FfmpegDecoderTest, OnDemandRateConversion)
{
    const fs::path wav = file("ltc24.wav");
    auto info = import(wav, false).info;
    // 23 frames at the measured 24 fps are 22.977 frames at 23.976: the fraction rounds up.
    info->timeCode.audioTcFPS = 23.976f;
    FfmpegDecoder decoder(wav.string());
    // 23/24 s times 23.976 is 22.977, so cutting off the fraction would give frame 22 and lose
    // one.
    EXPECT_EQ(decoder.readAudioTC(info, 0, 0, 0), "01:00:00:23");
    // A rate that was set beforehand is the target and stays as it is; the measured 24 does not
    // replace it, unlike in the rows above where the rate was 0.
    EXPECT_FLOAT_EQ(info->timeCode.audioTcFPS, 23.976f);
}

TEST_F(FfmpegDecoderTest, DamagedFilesFailCleanly)
{
    const fs::path dir = media->dir();
    // One byte repeated 100000 times forms no container, so opening already fails.
    decoder_fixtures::writeFile(dir / "garbage.mov", std::string(100000, '\x5a'));
    const Imported garbage = import(dir / "garbage.mov");
    EXPECT_EQ(garbage.result, -1);
    EXPECT_TRUE(garbage.info->sourceURL.empty());  // untouched
    EXPECT_EQ(import(dir / "missing.mov").result, -1);
    {
        FfmpegDecoder decoder((dir / "garbage.mov").string());
        EXPECT_EQ(decoder.openState(), 3);
        // A decoder that could not open its file must still accept this call and answer with an
        // empty string.
        EXPECT_EQ(decoder.readAudioTC(garbage.info, 0, 0, 0), "");
    }
    // Cut in the middle of the media data, and cut before its index.
    const fs::path faststart = file("faststart.mov");
    const auto size = fs::file_size(faststart);
    // The shares of the file that are kept, 50, 10 and 2 per cent, named cut50, cut10 and cut2.
    for (double part : {0.5, 0.1, 0.02}) {
        SCOPED_TRACE(part);
        const fs::path cut = dir / ("cut" + std::to_string(static_cast<int>(part * 100)) + ".mov");
        ASSERT_TRUE(decoder_fixtures::truncateCopy(faststart, cut, static_cast<std::size_t>(size * part)));
        const Imported r = import(cut);
        // Whether a cut file still opens depends on how much of its index is left, so both
        // outcomes are accepted. Another value, such as the initial -99, is not.
        EXPECT_TRUE(r.result == 0 || r.result == -1);
        FfmpegDecoder decoder(cut.string());
        // The text is not compared, since its content depends on the cut. The call just has to
        // return, even with an info that the import may have left empty.
        decoder.readAudioTC(r.info, 0, 0, 0);
    }
    // This copy exists because asking for faststart.mov above ran the recipe that makes both
    // files.
    ASSERT_TRUE(decoder_fixtures::truncateCopy(dir / "index_last.mov", dir / "cut_index.mov", size / 2));
    EXPECT_EQ(import(dir / "cut_index.mov").result, -1);  // moov at the end is lost
}

TEST(StreamInfo, RotationTagsAndTextHelpers)
{
    struct Row {
        // Angles are brought into the range from 0 up to 360 and accepted near a quarter turn: -90
        // becomes 270, 450 becomes 90, and 359.5 counts as a full turn, hence 0. 91.5 is already
        // too far off, and NaN has no rotation.
        double degrees;
        std::optional<int32_t> rotation;
    } rows[] = {{0, 0}, {90, 90}, {-90, 270}, {270, 270}, {359.5, 0}, {450, 90},
                {44.5, std::nullopt}, {91.5, std::nullopt}, {std::nan(""), std::nullopt}};
    for (const Row& r : rows) EXPECT_EQ(normalizeRotation(r.degrees), r.rotation) << r.degrees;

    EXPECT_EQ(parseRotateTag("90 "), 90.0);
    EXPECT_EQ(parseRotateTag(" -90"), -90.0);
    // Spaces around the number are accepted, but other text after it makes the whole tag invalid
    // instead of yielding 90.
    EXPECT_EQ(parseRotateTag("90x"), std::nullopt);
    EXPECT_EQ(parseRotateTag(""), std::nullopt);
    // Too large for a double, so it would become infinite; like nan below it is refused, and no
    // angle that is not finite gets through.
    EXPECT_EQ(parseRotateTag("1e999"), std::nullopt);
    EXPECT_EQ(parseRotateTag("nan"), std::nullopt);

    EXPECT_EQ(trimSpaces("  aac  "), "aac");
    // Just the space character is trimmed; the tab in front stays.
    EXPECT_EQ(trimSpaces("\taac "), "\taac");
    EXPECT_EQ(trimSpaces("   "), "");
}

}  // namespace
