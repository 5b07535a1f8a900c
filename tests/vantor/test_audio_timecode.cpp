// LTC decoding from samples: bit slicing, frame fields, rate measurement and the
// timecode of the first sample, on signals from the test generator.

#include <gtest/gtest.h>

#include <cmath>

#include "decoder_fixtures.h"
#include "media_fixtures.h"
#include "define/audio_timecode.h"
#include "ltc_signal.h"

namespace {

using ltc_signal::Spec;
using ltc_signal::Timecode;

// Listed from group 1 to group 8, while the text prints group 8 first. That is why the array
// counts down and still reads "12:34:56:78".
constexpr std::array<uint8_t, 8> kUbits12345678{8, 7, 6, 5, 4, 3, 2, 1};

// The decoder takes one sample vector per channel, so a single signal is wrapped in an outer
// vector and is found as channel 0.
std::vector<std::vector<int16_t>> oneChannel(const Spec& spec)
{
    return {ltc_signal::toInt16(ltc_signal::generate(spec))};
}

// The label the decoder answers for the first sample: the first whole frame in the
// channel, moved back by the whole frames that lie before it.
std::string expectedStart(const Spec& spec)
{
    // Labels count in whole frames per second, so 30000/1001 is rounded to 30, while the length of
    // a frame in samples below keeps the exact rate: 48000 * 1001 / 30000 = 1601.6.
    const int nominal = static_cast<int>(std::lround(double(spec.fpsNum) / spec.fpsDen));
    const double frameLength = double(spec.sampleRate) * spec.fpsDen / spec.fpsNum;
    // The spec must be long enough to hold at least one whole frame, because front() on an empty
    // list is undefined.
    const auto first = ltc_signal::frames(spec).front();
    // The added 1/80 is one bit of an 80-bit LTC frame. It keeps a start rounded down to a whole
    // sample from losing a frame: sample 3203 at 1601.6 samples per frame gives 1.9996, which
    // floor alone would turn into 1 instead of 2.
    const int64_t before = static_cast<int64_t>(std::floor(first.firstSample / frameLength + 1.0 / 80));
    // The subtraction is done on frame counts, not on label digits, so that going back over a
    // minute in drop-frame skips the labels that do not exist. For example, 59 frames before
    // 01:01:01:10 is 01:00:59:09.
    const int64_t count = ltc_signal::toFrameCount(first.label, nominal, spec.dropFrame) - before;
    return ltc_signal::text(ltc_signal::fromFrameCount(count, nominal, spec.dropFrame));
}

TEST(LtcFrameFields, ReadsTimecodeUserBitsAndDropFrame)
{
    std::string tc, ubits;
    bool df = false;
    const std::string bits = ltc_signal::frameBits({13, 59, 58, 29}, kUbits12345678, true);
    // An LTC frame has 64 data bits followed by a 16-bit sync word. The field reader is given the
    // data bits only, so the sync word is cut off here.
    getAudioTCAndAudioUbits(std::string_view(bits).substr(0, 64), tc, ubits, df);
    EXPECT_EQ(tc, "13:59:58:29");
    EXPECT_EQ(ubits, "12:34:56:78");
    EXPECT_TRUE(df);
    // LTC sends the lowest bit first, so the leftmost character weighs 1: 1 + 0 + 4 + 8 = 13, not
    // the 11 of ordinary binary notation.
    EXPECT_EQ(binaryStringToInt("1011"), 13);
}

// Every group is one upper-case hex digit, so the text keeps its shape for any value and
// equals the user bits a recorder writes in its metadata.
TEST(LtcFrameFields, UserBitGroupsAreOneHexDigitEach)
{
    // The two rows with 1 and 11 guard against decimal output: both would then contain "111" and
    // could not be told apart, while hex digits give 1B and B1.
    struct Row {
        const char* name;
        std::array<uint8_t, 8> groups;  // groups 1 to 8
        const char* ubits;
    } rows[] = {
        {"values 0 to 7", {7, 6, 5, 4, 3, 2, 1, 0}, "01:23:45:67"},
        {"values 8 to 15", {15, 14, 13, 12, 11, 10, 9, 8}, "89:AB:CD:EF"},
        {"1 then 11", {0, 0, 0, 0, 0, 0, 11, 1}, "1B:00:00:00"},
        {"11 then 1", {0, 0, 0, 0, 0, 0, 1, 11}, "B1:00:00:00"},
        {"a recorder's letters", {0, 5, 9, 4, 3, 4, 15, 4}, "4F:43:49:50"},
        {"all set", {15, 15, 15, 15, 15, 15, 15, 15}, "FF:FF:FF:FF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string tc, ubits;
        // Starts as true so that the check for false below proves the reader clears the flag, not
        // just that it left it alone.
        bool df = true;
        const std::string bits = ltc_signal::frameBits({0, 0, 0, 5}, row.groups, false);
        getAudioTCAndAudioUbits(std::string_view(bits).substr(0, 64), tc, ubits, df);
        EXPECT_EQ(tc, "00:00:00:05");
        EXPECT_EQ(ubits, row.ubits);
        EXPECT_FALSE(df);
    }
}

TEST(LtcFrameFields, RejectsFieldsOutOfRange)
{
    // The limits are tested from both sides: 59 seconds, 23 hours and frame 29 pass, while 60, 24
    // and 30 fail. The reader is not told a frame rate, so 29 is accepted whatever the rate of the
    // signal.
    struct Row {
        const char* name;
        Timecode tc;
        bool valid;
    } rows[] = {
        {"seconds 59", {1, 2, 59, 3}, true},      {"seconds 60", {1, 2, 60, 3}, false},
        {"minutes 60", {1, 60, 0, 0}, false},     {"hours 24", {24, 0, 0, 0}, false},
        {"frames 30", {0, 0, 0, 30}, false},      {"hours 23", {23, 59, 59, 29}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string tc, ubits;
        bool df = false;
        const std::string bits = ltc_signal::frameBits(row.tc, {}, false);
        getAudioTCAndAudioUbits(std::string_view(bits).substr(0, 64), tc, ubits, df);
        // The reader has no return value to check. A rejected frame shows as a timecode string
        // that is still empty.
        EXPECT_EQ(!tc.empty(), row.valid);
    }
}

// LTC carries its bits in the transitions of the signal and not in its level, so turning the
// waveform upside down must give the same bits and the same end positions.
TEST(LtcBitSlicer, RecoversFrameBitsInEitherPolarity)
{
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "upright");
        Spec spec;
        spec.seconds = 0.2;
        spec.inverted = inverted;
        spec.start = {10, 20, 30, 4};
        const auto samples = ltc_signal::toInt16(ltc_signal::generate(spec));
        std::vector<uint64_t> ends;
        const std::string bits = LtcBitSlicer(samples, 16, 8, ends);  // 24 samples per bit at 25 fps
        // Bit i of the text ends at sample ends[i], so the two must stay the same length for a
        // position found in the text to be usable as an index into ends.
        ASSERT_EQ(ends.size(), bits.size());
        // The signal starts at frame label 04, so label 05 is frame 1. Its 80 bits lie at at to at
        // + 79 in the sliced text and cover 80 * 24 = 1920 samples.
        const std::string second = ltc_signal::frameBits({10, 20, 30, 5}, {}, false);
        const auto at = bits.find(second);
        ASSERT_NE(at, std::string::npos);
        // The bit that ends frame 1 ends where frame 2 begins.
        EXPECT_EQ(ends[at + 79], static_cast<uint64_t>(ltc_signal::frames(spec)[2].firstSample));
    }
}

struct SignalCase {
    const char* name;
    int fpsNum;
    int fpsDen;
    bool df;
    float fileFrameRate;  // the record's picture rate (0 = audio only)
    double leadIn;
    double amplitude;
    bool inverted;
    // -1 means no frame gets a spike; other values are the zero-based number of the frame that
    // does.
    int glitchFrame;
    float expectedRate;
    float rateTolerance;
};

class LtcSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(LtcSignalTest, GivesStartTimecodeUserBitsAndRate)
{
    const SignalCase& c = GetParam();
    Spec spec;
    spec.fpsNum = c.fpsNum;
    spec.fpsDen = c.fpsDen;
    spec.dropFrame = c.df;
    // The drop-frame start lies just after a minute change. With a lead-in of 2 s, 96000 / 1601.6
    // = 59.94 gives 59 whole frames to go back, which crosses 01:01:00 and its two missing labels.
    spec.start = c.df ? Timecode{1, 1, 1, 10} : Timecode{1, 0, 0, 0};
    spec.userBits = kUbits12345678;
    spec.leadInSeconds = c.leadIn;
    spec.amplitude = c.amplitude;
    spec.inverted = c.inverted;
    spec.glitchFrame = c.glitchFrame;

    MediaFileInfo info;
    info.frameRate = c.fileFrameRate;
    // The null pointer means the measured rate is not handed back separately, and -1 searches all
    // channels instead of one chosen channel.
    const auto channels = calculteAudioTC(oneChannel(spec), info, 48000, nullptr, -1, "signal");
    ASSERT_EQ(channels, std::vector<int32_t>{0});
    // The answer is the label at the first sample of the audio, not the label of the first LTC
    // frame. The two differ when there is a lead-in.
    EXPECT_EQ(info.timeCode.audioTC, expectedStart(spec));
    EXPECT_EQ(info.timeCode.audioUbits, "12:34:56:78");
    EXPECT_EQ(info.timeCode.isDFAudioTC, c.df);
    EXPECT_NEAR(info.timeCode.audioTcFPS, c.expectedRate, c.rateTolerance);
}

// The last argument turns the case name into the test name. GoogleTest needs these to be unique
// and free of spaces and punctuation, hence "fps2997df" and not "29.97 df".
INSTANTIATE_TEST_SUITE_P(
    Signals, LtcSignalTest,
    ::testing::Values(SignalCase{"fps25", 25, 1, false, 25, 0, 0.5, false, -1, 25, 0.001f},
                      SignalCase{"fps30", 30, 1, false, 30, 0, 0.5, false, -1, 30, 0.001f},
                      SignalCase{"fps2997df", 30000, 1001, true, 29.97f, 0, 0.5, false, -1, 29.97f, 0.0001f},
                      SignalCase{"fps2997ndf", 30000, 1001, false, 29.97f, 0, 0.5, false, -1, 29.97f, 0.005f},
                      SignalCase{"audioOnly30", 30, 1, false, 0, 0, 0.5, false, -1, 30, 0.001f},
                      // Audio only, bits timed at 25: the start must be counted at the measured 30.
                      SignalCase{"audioOnly30LeadIn", 30, 1, false, 0, 2.0, 0.5, false, -1, 30, 0.001f},
                      SignalCase{"leadIn25", 25, 1, false, 25, 2.0, 0.5, false, -1, 25, 0.001f},
                      SignalCase{"leadIn2997df", 30000, 1001, true, 29.97f, 2.0, 0.5, false, -1, 29.97f, 0.0001f},
                      SignalCase{"inverted", 25, 1, false, 25, 0, 0.5, true, -1, 25, 0.001f},
                      SignalCase{"lowLevel", 25, 1, false, 25, 0, 0.002, false, -1, 25, 0.001f},
                      // A spike inside the first frame read and one inside a later frame.
                      SignalCase{"glitchFirstFrame", 25, 1, false, 25, 0, 0.5, false, 1, 25, 0.001f},
                      SignalCase{"glitchLater", 30, 1, false, 30, 0, 0.5, false, 20, 30, 0.001f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LtcRates, TwiceTheLtcRateCountsPictureFramesOnlyWhenTheRateSwitches)
{
    Spec spec;
    spec.start = {1, 0, 0, 12};
    // 50p picture: frames are doubled and the stored rate is the picture's.
    MediaFileInfo fifty;
    // The picture runs at exactly twice the default LTC rate of 25, so LTC frame 12 becomes
    // picture frame 24.
    fifty.frameRate = 50;
    calculteAudioTC(oneChannel(spec), fifty, 48000, nullptr, -1, "fifty");
    EXPECT_EQ(fifty.timeCode.audioTC, "01:00:00:24");
    EXPECT_FLOAT_EQ(fifty.timeCode.audioTcFPS, 50);

    // 50.04 is not exactly twice 25: the rate stays the measured 25, so the label
    // must stay in 25 fps frames as well.
    MediaFileInfo almost;
    almost.frameRate = 50.04f;
    calculteAudioTC(oneChannel(spec), almost, 48000, nullptr, -1, "almost");
    EXPECT_EQ(almost.timeCode.audioTC, "01:00:00:12");
    EXPECT_NEAR(almost.timeCode.audioTcFPS, 25, 0.001);

    // The order of the two rates does not matter, and 59.94 against 29.97 must pass although
    // neither is exact as a float. A factor of four, equal rates and an unknown rate of 0 are not
    // a match.
    struct Row {
        float a, b;
        bool twice;
    } rows[] = {{50, 25, true}, {25, 50, true}, {59.94f, 29.97f, true}, {50.04f, 25, false},
                {25, 25, false}, {0, 25, false}, {100, 25, false}};
    for (const Row& r : rows) EXPECT_EQ(IsTwiceRate(r.a, r.b), r.twice) << r.a << " " << r.b;
}

TEST(LtcRates, DropFrameShiftSkipsDroppedLabels)
{
    // Drop-frame leaves out labels 00 and 01 at the start of a minute, so the neighbour of
    // 01:01:00:02 is 01:00:59:29. The next line checks the same step forwards.
    EXPECT_EQ(ShiftAudioTimecode("01:01:00:02", -1, 29.97f, true), "01:00:59:29");
    EXPECT_EQ(ShiftAudioTimecode("01:00:59:29", 1, 29.97f, true), "01:01:00:02");
    // Minutes divisible by ten keep their first two labels, so 00:10:00:00 exists and one step
    // back is an ordinary one.
    EXPECT_EQ(ShiftAudioTimecode("00:10:00:00", -1, 29.97f, true), "00:09:59:29");
    // Going below zero wraps round midnight to the last frame of the day.
    EXPECT_EQ(ShiftAudioTimecode("00:00:00:00", -1, 29.97f, true), "23:59:59:29");
    // Without drop-frame it is plain counting: 5 - 10 = -5, which borrows one second of 25 frames
    // and gives frame 20.
    EXPECT_EQ(ShiftAudioTimecode("01:00:00:05", -10, 25, false), "00:59:59:20");
}

TEST(LtcChannels, FirstChannelFillsMainFieldsLaterOnesExpand)
{
    Spec a;
    a.start = {2, 0, 0, 0};
    Spec b;
    b.start = {3, 0, 0, 0};
    b.userBits = kUbits12345678;
    // Channel 0 is silence as long as the others. It shows that the returned numbers are positions
    // in the input, {1, 2}, and that the main fields go to the first channel with timecode, not to
    // channel 0.
    std::vector<std::vector<int16_t>> track = {std::vector<int16_t>(ltc_signal::generate(a).size(), 0),
                                               ltc_signal::toInt16(ltc_signal::generate(a)),
                                               ltc_signal::toInt16(ltc_signal::generate(b))};
    MediaFileInfo info;
    info.frameRate = 25;
    EXPECT_EQ(calculteAudioTC(track, info, 48000, nullptr, -1, "three"), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(info.timeCode.audioTC, "02:00:00:00");
    ASSERT_EQ(info.timeCode.audioTCExpand.size(), 1u);
    EXPECT_EQ(info.timeCode.audioTCExpand[0].audioTC, "03:00:00:00");
    EXPECT_EQ(info.timeCode.audioTCExpand[0].audioUbits, "12:34:56:78");
    EXPECT_EQ(info.timeCode.audioTCExpand[0].audioTrackID, -1);

    // One chosen channel, on demand: the measured rate comes back.
    MediaFileInfo onDemand;
    onDemand.frameRate = 25;
    // Starts at a value no measurement gives, so the check near 25 proves that the call wrote it.
    float rate = -1;
    EXPECT_EQ(calculteAudioTC(track, onDemand, 48000, &rate, 2, "three"), std::vector<int32_t>{2});
    EXPECT_EQ(onDemand.timeCode.audioTC, "03:00:00:00");
    EXPECT_NEAR(rate, 25, 0.001);
    // A chosen channel beyond the three that exist gives an empty list instead of an exception.
    EXPECT_TRUE(calculteAudioTC(track, onDemand, 48000, &rate, 7, "three").empty());
}

TEST(LtcFailures, TooShortSignalsAndBadRatesGiveNothing)
{
    // The log is started before the capture below is created, and the capture must exist before
    // the calls whose lines are counted.
    decoder_fixtures::startLog();
    // The expected lines must match the decoder's log text letter for letter, spelling included.
    // Each contains the name passed as the last argument of its call, which keeps the two failures
    // apart.
    const std::string oneSync = "one-sync-word has not 2 audioTC frame, calcute error!";
    const std::string zeroRate = "AUDIO_LTC_INVALID_SAMPLE_RATE path: zero-rate effectiveSampleRate: 0";
    const fixtures::LogCapture log;
    Spec spec;
    // 0.081 s is 3888 samples at 48000 Hz, only 48 more than two frames of 1920.
    spec.seconds = 0.081;  // two frames: one sync word followed by 64 bits, no second sync
    MediaFileInfo info;
    info.frameRate = 25;
    EXPECT_TRUE(calculteAudioTC(oneChannel(spec), info, 48000, nullptr, -1, "one-sync-word").empty());
    EXPECT_TRUE(info.timeCode.audioTC.empty());
    EXPECT_EQ(log.countLines(oneSync), 1) << log.text();

    // A sample rate of 0 must end in an empty list and exactly one log line that names the path
    // and the rate.
    EXPECT_TRUE(calculteAudioTC(oneChannel(spec), info, 0, nullptr, -1, "zero-rate").empty());
    EXPECT_EQ(log.countLines(zeroRate), 1) << log.text();

    // Silence carries no sync word.
    std::vector<std::vector<float>> silence{std::vector<float>(48000, 0.0f)};
    // This call passes float samples, so it also covers the decoder's other sample type beside
    // int16_t.
    EXPECT_TRUE(calculteAudioTC(silence, info, 48000, nullptr, -1, "silence").empty());
}

}  // namespace
