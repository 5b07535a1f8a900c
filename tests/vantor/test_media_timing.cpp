// Media file timing: which timecode gives a clip's start (the priority table), at
// which rate, and how the start, duration and positions are answered; plus the
// record's text dump.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "define/records.h"

using sync_timecode::Rate;
using sync_timecode::Time;

namespace {

constexpr DoubleTimecodeMode kAuto = DoubleTimecodeMode::Auto;
constexpr DoubleTimecodeMode kFile = DoubleTimecodeMode::FileTC;
constexpr DoubleTimecodeMode kAudio = DoubleTimecodeMode::AudioTC;

// A clip with file timecode 01:00:00:00 and audio timecode 10:00:00:00, both at 25 fps,
// each present only when asked for.
MediaFileInfo clip(bool withFile, bool withAudio, bool preferAudio)
{
    MediaFileInfo info;
    info.frameRate = 25;
    info.isPreferenceAudioTC = preferAudio;
    if (withFile) {
        // The two texts lie nine hours apart, 3600 s against 36000 s, so an answer shows which
        // timecode it came from.
        info.timeCode.fileTC = "01:00:00:00";
        info.timeCode.fileTcFPS = 25;
    }
    if (withAudio) {
        info.timeCode.audioTC = "10:00:00:00";
        info.timeCode.audioTcFPS = 25;
    }
    return info;
}

// Which of the clip's timecodes an answer is expected to rest on.
enum class Uses { None, File, Audio };

// The exact start that clip() gives for a choice. At 25 fps 01:00:00:00 is frame 90000, and 90000
// / 25 = 3600 s; None has no start at all, which is not the same as a start at zero.
std::optional<Time> startOf(Uses uses)
{
    switch (uses) {
    case Uses::File:
        return Time(3600, 1);
    case Uses::Audio:
        return Time(36000, 1);
    case Uses::None:
        break;
    }
    return std::nullopt;
}

// Turns an optional time into text, so a missing start can be compared with a present one and a
// failure prints a readable value.
std::string text(const std::optional<Time>& t)
{
    return t ? t->toRationalString() : "nothing";
}

}  // namespace

// Each row gives the timecodes present and the preference, then the source expected for Auto,
// FileTC and AudioTC. Every getter that depends on the start is then held against that one choice,
// so none can follow a rule of its own.
TEST(MediaTiming, PriorityTableGovernsEveryAnswer)
{
    struct Row {
        bool file, audio, prefer;
        Uses autoUses, fileUses, audioUses;
    };
    // All eight combinations. The preference matters only when both timecodes are present; with
    // one of them Auto takes what there is, while FileTC and AudioTC never fall back on the other.
    const Row rows[] = {
        {true, true, true, Uses::Audio, Uses::File, Uses::Audio},
        {true, true, false, Uses::File, Uses::File, Uses::Audio},
        {true, false, true, Uses::File, Uses::File, Uses::None},
        {true, false, false, Uses::File, Uses::File, Uses::None},
        {false, true, true, Uses::Audio, Uses::None, Uses::Audio},
        {false, true, false, Uses::Audio, Uses::None, Uses::Audio},
        {false, false, true, Uses::None, Uses::None, Uses::None},
        {false, false, false, Uses::None, Uses::None, Uses::None},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string("file ") + (r.file ? "yes" : "no") + ", audio " + (r.audio ? "yes" : "no") +
                     ", prefer audio " + (r.prefer ? "yes" : "no"));
        MediaFileInfo info = clip(r.file, r.audio, r.prefer);
        // Half a second, chosen because it is 12.5 frames at 25 fps and so shows the rounding of
        // labels as well.
        info.offsetTime = 500;
        // The first element spells out std::pair because the type of the list is deduced from it;
        // the other two are bare braces and could not supply it.
        for (const auto& [mode, uses] : {std::pair{kAuto, r.autoUses}, {kFile, r.fileUses}, {kAudio, r.audioUses}}) {
            SCOPED_TRACE(static_cast<int>(mode));
            const auto want = startOf(uses);
            EXPECT_EQ(info.useAudioTimecode(mode), uses == Uses::Audio);
            EXPECT_EQ(info.getTimecodeRate(mode).has_value(), want.has_value());
            EXPECT_EQ(text(info.getExactTime(mode, false)), text(want));
            // The offset moves a start that exists but does not create one: without timecode the
            // answer stays empty.
            EXPECT_EQ(text(info.getExactTime(mode, true)), text(want ? std::optional(*want + Time(1, 2)) : want));
            // Seconds cannot say that there is no start; they answer 0.0, with or without the
            // offset.
            EXPECT_DOUBLE_EQ(info.timecodeSeconds(mode, false), want ? want->toSeconds() : 0.0);
            EXPECT_DOUBLE_EQ(info.timecodeSeconds(mode, true), want ? want->toSeconds() + 0.5 : 0.0);
            // 3600.5 s × 25 = 90012.5 frames, which rounds to 90013, so the label ends in frame
            // 13. No timecode gives an empty label.
            const char* label = uses == Uses::File ? "01:00:00:13" : uses == Uses::Audio ? "10:00:00:13" : "";
            EXPECT_EQ(info.getOffsetTimecodeString(mode), label);
        }
        // From here on the getters take no mode and must agree with the Auto column.
        EXPECT_EQ(HasNoTimecode(info), r.autoUses == Uses::None);
        // getStartTime includes the offset, while getTimecodeDouble below does not.
        EXPECT_EQ(info.getStartTime(), startOf(r.autoUses) ? *startOf(r.autoUses) + Time(1, 2) : Time());
        EXPECT_DOUBLE_EQ(info.preferredTimecodeFps(), r.autoUses == Uses::None ? 0.0 : 25.0);
        EXPECT_DOUBLE_EQ(info.getTimecodeDouble(), startOf(r.autoUses) ? startOf(r.autoUses)->toSeconds() : 0.0);
    }
}

// The same rules as single examples with the numbers written out, including a negative offset.
TEST(MediaTiming, FileTimecodeExamples)
{
    MediaFileInfo info = clip(true, false, true);
    EXPECT_EQ(info.getExactTime(kAuto, false), Time(3600, 1));
    info.offsetTime = 500;
    // 3600 s + 500 ms = 3600.5 s, held as the fraction 7201/2.
    EXPECT_EQ(info.getExactTime(kAuto, true), Time(7201, 2));
    EXPECT_EQ(info.getOffsetTimecodeString(kAuto), "01:00:00:13");  // 90012.5 frames round half away
    EXPECT_DOUBLE_EQ(info.getOffsetTimecodeDouble(), 3600.5);
    info.offsetTime = -500;
    // 3599.5 s × 25 = 89987.5 frames, rounded to 89988. That is 3599 full seconds (89975 frames)
    // and 13 frames more.
    EXPECT_EQ(info.getOffsetTimecodeString(kAuto), "00:59:59:13");  // 3599.5 s

    // With audio timecode too: the preference decides Auto; AudioTC always reads the audio text.
    info = clip(true, true, true);
    info.offsetTime = 500;
    EXPECT_EQ(info.getExactTime(kAuto, false), Time(36000, 1));
    EXPECT_DOUBLE_EQ(info.getOffsetAudioTimecodeDouble(), 36000.5);
    EXPECT_DOUBLE_EQ(info.getOffsetFileTimecodeDouble(), 3600.5);
    // Changing the preference moves only Auto; the getters named after one timecode keep reading
    // that one.
    info.isPreferenceAudioTC = false;
    EXPECT_EQ(info.getExactTime(kAuto, false), Time(3600, 1));
    EXPECT_EQ(info.getExactTime(kAudio, false), Time(36000, 1));
    EXPECT_DOUBLE_EQ(info.getOffsetAudioTimecodeDouble(), 36000.5);
}

// A drop-frame label has two readings that differ slightly: the exact time of its frame and the
// seconds as its digits spell them.
TEST(MediaTiming, DropFrameStartIsExactWhileSecondsAreNominal)
{
    MediaFileInfo info;
    info.frameRate = 29.97f;
    info.timeCode.fileTC = "01:00:00;00";
    info.timeCode.fileTcFPS = 29.97f;
    info.timeCode.isDF = true;
    // An hour at 30 labels a second has 108000 labels. Drop frame skips 2 in each of 54 minutes,
    // 108 in all, which leaves 107892 frames of 1001/30000 s, or 3599.9964 s.
    EXPECT_EQ(info.getExactTime(kFile, false), Time(107892LL * 1001, 30000));
    // The nominal reading takes the digits alone: one hour is 3600 s.
    EXPECT_DOUBLE_EQ(info.getOffsetFileTimecodeDouble(), 3600.0);
    EXPECT_EQ(info.getOffsetTimecodeString(kFile), "01:00:00;00");
    EXPECT_EQ(*info.getTimecodeRate(kFile), (Rate{30000, 1001, 30, true}));

    // Without fileTcFPS the file's frame rate is the file timecode's rate.
    info.timeCode.fileTcFPS = 0;
    EXPECT_EQ(info.getExactTime(kFile, false), Time(107892LL * 1001, 30000));
    // A label that drop frame skips gives no start.
    info.timeCode.fileTC = "01:01:00;00";
    // Drop frame leaves out frames 00 and 01 at the start of each minute not divisible by ten, so
    // 01:01:00;00 is the name of no frame.
    EXPECT_FALSE(info.getExactTime(kFile, false).has_value());
    EXPECT_TRUE(HasNoTimecode(info));
    // A rate outside the table gives no start either.
    info.timeCode.fileTC = "01:00:00:00";
    info.timeCode.isDF = false;
    info.frameRate = 17;
    // fileTcFPS is still 0 from above, so the rate asked about is the file's frame rate, 17.
    EXPECT_FALSE(info.getTimecodeRate(kFile).has_value());
    EXPECT_TRUE(HasNoTimecode(info));
}

// A valid broadcast-wave reference places the start to the sample and outranks the timecode text;
// the sample count does the same for the length.
TEST(MediaTiming, BroadcastWaveStartIsSampleExact)
{
    MediaFileInfo info;
    auto& bwf = info.timeCode.bwf;
    bwf.isWave = true;
    bwf.valid = true;
    bwf.status = "valid";
    // 172800000 samples / 48000 = 3600 s exactly.
    bwf.timeReference = 172800000;
    bwf.sampleRate = 48000;
    // Ninety seconds and one sample, so a length rounded to frames or seconds would show.
    bwf.sampleCount = 48000 * 90 + 1;
    bwf.rate = Rate{30000, 1001, 30, false};
    // The label nearest to 3600 s at 30000/1001 without drop frame: frame 107892, which is 3596 ×
    // 30 + 12. Read as a start it would give 3599.9964 s, so the check below can tell the two
    // sources apart.
    info.timeCode.fileTC = "00:59:56:12";
    info.timeCode.fileTcFPS = 29.97f;
    info.fileDuration = 123.0;  // ignored: the sample count is exact

    EXPECT_EQ(info.getExactTime(kFile, false), Time(3600, 1));
    EXPECT_EQ(*info.getTimecodeRate(kFile), bwf.rate);
    EXPECT_EQ(info.getDuration(), Time(48000 * 90 + 1, 48000));
    // The label is worked out from the sample start: 3600 × 30000/1001 = 107892.1 frames, rounded
    // to 107892.
    EXPECT_EQ(info.getOffsetTimecodeString(kFile), "00:59:56:12");

    // The label of a broadcast-wave file is not read at all.
    info.timeCode.fileTC = "garbage";
    EXPECT_EQ(info.getExactTime(kFile, false), Time(3600, 1));

    // Audio timecode on a broadcast-wave file snaps to the file's own rate.
    info.timeCode.audioTC = "10:00:00:00";
    info.timeCode.audioTcFPS = 29.9f;  // measured, off the table
    EXPECT_EQ(*info.getTimecodeRate(kAudio), (Rate{30000, 1001, 30, false}));
    // Ten hours of labels at 30 a second are 1,080,000 frames; at 1001/30000 s each that is 36036
    // s, not 36000.
    EXPECT_EQ(info.getExactTime(kAudio, false), Time(1080000LL * 1001, 30000));

    // Without a valid reference the label is parsed at the file timecode's rate.
    bwf.valid = false;
    info.timeCode.fileTC = "01:00:00:00";
    info.timeCode.fileTcFPS = 25;
    // The reference still holds 172800000 but no longer counts. The answer now comes from the
    // label: 90000 frames at 25 fps.
    EXPECT_EQ(info.getExactTime(kFile, false), Time(3600, 1));
    bwf.sampleCount = 0;
    // With no sample count the length falls back on the container's 123 s.
    EXPECT_EQ(info.getDuration(), Time(123, 1));
}

// A measured audio timecode rate is rarely exact, so it is matched against the rates the file
// suggests before it is used.
TEST(MediaTiming, AudioRateSnapsToTheFileRate)
{
    MediaFileInfo info;
    info.frameRate = 23.976f;
    info.timeCode.audioTC = "01:00:00:00";
    info.timeCode.audioTcFPS = 23.9f;
    // 23.9 is only 0.076 away from the file's 23.976, so it is taken as 24000/1001.
    EXPECT_EQ(*info.getTimecodeRate(kAuto), (Rate{24000, 1001, 24, false}));
    // Far from any hint and from every integer rate: no rate, no start.
    info.timeCode.audioTcFPS = 21.3f;
    // 21.3 is more than two frames a second below the file's rate and 0.3 away from 21, the
    // nearest whole number.
    EXPECT_FALSE(info.getTimecodeRate(kAuto).has_value());
    EXPECT_TRUE(HasNoTimecode(info));
    EXPECT_EQ(info.getOffsetTimecodeString(kAuto), "");
    // Seconds need no rate: they read the nominal fields.
    EXPECT_DOUBLE_EQ(info.getTimecodeDouble(), 3600.0);
}

// A default record must answer every question without throwing: empty where the answer can be
// empty, zero where it is a number.
TEST(MediaTiming, NeitherTimecode)
{
    MediaFileInfo info;
    EXPECT_FALSE(info.getExactTime().has_value());
    EXPECT_TRUE(HasNoTimecode(info));
    EXPECT_EQ(info.getStartTime(), Time());
    EXPECT_EQ(info.getOffsetTimecodeString(kAuto), "");
    EXPECT_DOUBLE_EQ(info.preferredTimecodeFps(), 0.0);
    EXPECT_DOUBLE_EQ(info.getTimecodeDouble(), 0.0);
    EXPECT_FLOAT_EQ(info.getTimecodeFps(), 0.0f);
}

// An offset too large to add must raise instead of wrapping around to a wrong start.
TEST(MediaTiming, OffsetOverflowRaises)
{
    MediaFileInfo info = clip(true, false, false);
    // The start is 3,600,000 ms and the offset is already the largest 64-bit value, so the sum in
    // thousandths of a second does not fit.
    info.offsetTime = std::numeric_limits<int64_t>::max();
    EXPECT_THROW(info.getExactTime(kAuto, true), std::overflow_error);
    EXPECT_EQ(info.getExactTime(kAuto, false), Time(3600, 1));
    EXPECT_FALSE(HasNoTimecode(info));  // asks without the offset
}

// Positions are counted from the clip's start with its offset, or from zero when there is no
// timecode; lengths have no start to add.
TEST(MediaTiming, PlaybackAndDurationText)
{
    MediaFileInfo info = clip(true, false, false);
    EXPECT_EQ(info.getPlaybackTimecodeString(1.0), "01:00:01:00");
    // 0.02 s × 25 = 0.5 frame, which counts as frame 1.
    EXPECT_EQ(info.getPlaybackTimecodeString(0.02), "01:00:00:01");  // half a frame rounds up
    info.offsetTime = 1000;
    // One second of offset and one of playback, both on top of 01:00:00:00.
    EXPECT_EQ(info.getPlaybackTimecodeString(1.0), "01:00:02:00");

    // Without timecode the position counts from zero at the file's rate or the fallback.
    MediaFileInfo bare;
    bare.frameRate = 120;
    // 1.5 s × 120 = 180 frames, one second and 60 frames. Above 100 fps the frame field needs
    // three digits.
    EXPECT_EQ(bare.getPlaybackTimecodeString(1.5), "00:00:01:060");
    bare.frameRate = 0;
    // 1.5 s × 25 = 37.5 frames, rounded to 38, one second and 13 frames.
    EXPECT_EQ(bare.getPlaybackTimecodeString(1.5), "00:00:01:13");  // fallback 25
    // The second argument replaces the fallback of 25. As 17 is no known rate either, the text is
    // empty rather than wrong.
    EXPECT_EQ(bare.getPlaybackTimecodeString(1.5, 17), "");

    bare.fileDuration = 2.5;
    // The frame rate is still 0, so the fallback of 25 applies: 62.5 frames become 63, two seconds
    // and 13.
    EXPECT_EQ(bare.getDurationTimecodeString(), "00:00:02:13");
    bare.frameRate = 17;
    EXPECT_EQ(bare.getDurationTimecodeString(17), "");
    // The file's own 17 cannot be used, so the 30 passed in decides: 75 frames, two seconds and
    // 15.
    EXPECT_EQ(bare.getDurationTimecodeString(30), "00:00:02:15");
    bare.frameRate = 29.97f;
    EXPECT_EQ(bare.getDurationTimecodeString(), "00:00:02:14");  // 2.5 s at 30000/1001, non-drop
}

// Two getters that look alike part ways in the last step. Both rates differ here, 24 and 25, so
// the source shows.
TEST(MediaTiming, PreferredAndExportRates)
{
    MediaFileInfo info = clip(true, true, true);
    info.timeCode.fileTcFPS = 24;
    info.timeCode.audioTcFPS = 25;
    EXPECT_DOUBLE_EQ(info.preferredTimecodeFps(), 25.0);
    EXPECT_FLOAT_EQ(info.getTimecodeFps(), 25.0f);
    info.isPreferenceAudioTC = false;
    EXPECT_DOUBLE_EQ(info.preferredTimecodeFps(), 24.0);
    EXPECT_FLOAT_EQ(info.getTimecodeFps(), 24.0f);
    info.timeCode.fileTC.clear();
    // With the file label gone this getter follows the timecode that is left, the audio one, even
    // though audio is not preferred.
    EXPECT_DOUBLE_EQ(info.preferredTimecodeFps(), 25.0);
    EXPECT_FLOAT_EQ(info.getTimecodeFps(), 24.0f);  // the file rate unless the audio timecode is preferred
}

// Whole frames of a file's length: counted on the exact length, never on a rounded
// floating-point product, and never one past the picture.
TEST(MediaTiming, WholeFramesOfTheFileLength)
{
    // exactVideo is the picture's own length where the container states one; without it the count
    // rests on the seconds.
    struct Case {
        const char* what;
        double seconds;
        std::optional<Time> exactVideo;
        float fps;
        int64_t frames;
    };
    // In the first row 10.01 s × 30000/1001 is exactly 300, while 10.01 × 29.97 is 299.9997 and
    // would be cut to 299. The picture of 40 s gives 1000 frames, where the container's 40.37 s
    // would give 1009. 60.37 s × 25 = 1509.25 keeps 1509, and 0.0399 s × 25 = 0.9975 is not yet a
    // frame, yet 0.066733 s, a microsecond cut short of two frames, still counts as 2.
    const Case cases[] = {
        {"300 frames at 29.97 (10.01 s)", 10.01, std::nullopt, 29.97f, 300},
        {"480 frames at 23.976 (20.02 s)", 20.02, std::nullopt, 23.976f, 480},
        {"the container's exact picture time wins", 10.01, Time(300300, 30000), 29.97f, 300},
        {"a picture shorter than the container", 40.37, Time(40, 1), 25, 1000},
        {"a length known to the microsecond, 2 frames at 29.97", 0.066733, std::nullopt, 29.97f, 2},
        {"the last partial frame is dropped", 60.37, std::nullopt, 25, 1509},
        {"just short of a frame", 0.0399, std::nullopt, 25, 0},
        {"a rate outside the table counts on the seconds", 10, std::nullopt, 26, 260},
        {"no length", 0, std::nullopt, 25, 0},
    };
    for (const Case& c : cases) {
        MediaFileInfo info;
        info.fileDuration = c.seconds;
        info.exactVideoDuration = c.exactVideo;
        EXPECT_EQ(FileWholeFrames(info, c.fps), c.frames) << c.what;
    }
}

// Pins the whole dump character by character, so a change to a label, a space or the order of the
// sections fails here.
TEST(MediaTiming, TextDump)
{
    MediaFileInfo info;
    info.file = "A001.mov";
    info.fileCreationDate = "2024-05-01 10:00:00";
    info.fileSize = 1234;
    info.fileDuration = 2.5;
    info.fileType = MediaFileType::Movie;
    info.fileContainerType = "mov";
    info.offsetTime = -40;
    // Rates are printed with two decimals, so 23.976 must appear as 23.98.
    info.frameRate = 23.976f;
    info.sourceURL = "/x/A001.mov";
    info.isSync = true;
    info.groupID = 3;
    info.channelNames = {"Mix", "Boom"};
    VideoTrack video;
    video.trackNumber = 1;
    video.sourceTrackID = 1;
    video.mediaTrackID = 1;
    video.profile = 3;
    video.codecName = "prores";
    video.fourCC = "apch";
    video.videoWidth = 1920;
    video.videoHeight = 1080;
    video.displayWidth = 1920;
    video.displayHeight = 1080;
    video.frameRate = 23.976f;
    video.timeRange = {0.0, 2.5};
    video.trackMateData = {{"language", "und"}};
    info.videoTracks.push_back(video);
    AudioTrack audio;
    audio.trackNumber = 1;
    audio.sourceTrackID = 2;
    audio.mediaTrackID = 2;
    audio.codecName = "pcm_s24le";
    audio.channelCount = 2;
    audio.sampleRate = 48000;
    audio.bitDepth = 24;
    // The plain mask and the expanded list are set to different values because the dump prints
    // them on separate lines.
    audio.channelMuteMask = 2;
    audio.channelMuteMaskExpand = {2, 4};
    info.audioTracks.push_back(audio);
    info.timeCode.fileTC = "01:00:00:00";
    info.timeCode.fileTcFPS = 23.976f;
    info.timeCode.streamTags = {{"timecode", "01:00:00:00"}};
    // The flag at the front is what puts DF behind the rate in the dump; the 0 and the 2 come out
    // as track and channel.
    info.timeCode.audioTCExpand.push_back(AudioTCInfo{true, 0, 2, 29.97f, "10:00:00;00", "11223344"});
    info.mateData = {{"encoder", "x"}};
    info.reelOrTape = "A001";
    info.fileUUID = "u-1";
    info.xmlMateData = "<ClipMain/>";

    // Fields left unset keep their line with an empty value, such as OriginalCreationDate, or with
    // their default, such as the time reference of -1. The trailing spaces are part of the text.
    const std::string expected =
        "\n+++ general +++ \n"
        "File: A001.mov,\n"
        "FileCreationDate: 2024-05-01 10:00:00,\n"
        "OriginalCreationDate: ,\n"
        "FileSize: 1234 bytes,\n"
        "r3dFileListCount: 0,\n"
        "r3dReelIDFull: ,\n"
        "FileDuration: 2.500000 s,\n"
        "FileType: Movie,\n"
        "FileUTI: ,\n"
        "FileTypeDescription: ,\n"
        "FileContainerType: mov,\n"
        "OffsetTime: -40 ms,\n"
        "frameRate: 23.98,\n"
        "UniqueDeviceID: ,\n"
        "sourceURL: /x/A001.mov,\n"
        "isSync: true,\n"
        "groupID: 3,\n"
        "channelNames: [Mix,Boom], \n"
        "\n+++ video tracks +++ \n"
        "TrackNumber: 1,\n"
        "SourceTrackID: 1,\n"
        "MediaTrackID: 1,\n"
        "CodecName: prores,\n"
        "FourCC: apch,\n"
        "VideoWidth: 1920,\n"
        "VideoHeight: 1080,\n"
        "DisplayRotation: 0,\n"
        "DisplayWidth: 1920,\n"
        "DisplayHeight: 1080,\n"
        "FrameRate: 23.98,\n"
        "TimeRange: 0.000000 - 2.500000,\n"
        "profile: 3,\n"
        "video mateData: {\n"
        "    language: und,\n"
        "}\n"
        "\n+++ audio tracks +++ \n"
        "TrackNumber: 1,\n"
        "SourceTrackID: 2,\n"
        "MediaTrackID: 2,\n"
        "CodecName: pcm_s24le,\n"
        "FourCC: ,\n"
        "ChannelCount: 2,\n"
        "SampleRate: 48000,\n"
        "BitDepth: 24,\n"
        "TimeRange: 0.000000 - 0.000000,\n"
        "ChannelMuteMask: 2,\n"
        "audio mateData: {\n"
        "}\n"
        "channelMuteMaskExpand: [2, 4, ]\n"
        "\n+++ time code +++ \n"
        "TimecodeType: NDF,\n"
        "audio-TimecodeType: NDF,\n"
        "fileTcFPS: 23.98,\n"
        "audioTcFPS: 0,\n"
        "fileTC: 01:00:00:00,\n"
        "audioTC: ,\n"
        "timeReference: -1,\n"
        "fileUbits: ,\n"
        "audioUbits: ,\n"
        "audio mateData: {\n"
        "    timecode: 01:00:00:00,\n"
        "}\n"
        "audioTCExpand: [\n"
        "  {\n"
        "    audioTC: 10:00:00;00\n"
        "    audioUbits: 11223344\n"
        "    audioTcFPS: 29.97 DF\n"
        "    audioTrackID: 0\n"
        "    audioChannelID: 2\n"
        "  }, \n"
        "]\n"
        "\n+++ mate data +++ \n"
        "{\n"
        "    encoder: x,\n"
        "}\n"
        "\n+++ Used Matedata +++ \n"
        "Reel/Tape: A001,\n"
        "File UUID: u-1,\n"
        "\n+++ XML mate data +++ \n"
        "<ClipMain/>";
    EXPECT_EQ(info.toString(), expected);

    // An empty record dumps its empty sections.
    const std::string empty = MediaFileInfo().toString();
    // Audio is the type a record has until something sets another.
    EXPECT_NE(empty.find("FileType: Audio,\n"), std::string::npos);
    // The headings stay when there are no tracks, with nothing between them.
    EXPECT_NE(empty.find("channelNames: [], \n\n+++ video tracks +++ \n\n+++ audio tracks +++ \n"), std::string::npos);
    // The reel and UUID lines, unlike the general fields, are left out when they are empty.
    EXPECT_NE(empty.find("\n+++ Used Matedata +++ \n\n+++ XML mate data +++ \n"), std::string::npos);
}
