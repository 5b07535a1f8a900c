// Timecode text and frame counts: the strict parser and formatter (with a whole-day
// drop-frame round trip), timecode from samples, the export rate checks and the
// lenient helpers with their log messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <spdlog/sinks/ostream_sink.h>

#include "define/log.h"
#include "define/timecode.h"

using sync_timecode::formatTimecode;
using sync_timecode::parseTimecode;
using sync_timecode::Rate;
using sync_timecode::Time;
using sync_timecode::timecodeFromSamples;

namespace {

// The 64-bit limits serve the overflow cases. kMin has no positive counterpart, so code that drops
// the sign cannot handle it like other negative counts.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

const Rate k25{25, 1, 25, false};
const Rate k120{120, 1, 120, false};
// The fields are numerator, denominator, nominal labels per second and drop frame. This rate and
// the next run equally fast, 30000/1001 frames a second, and differ just in how the frames are
// labelled.
const Rate k2997df{30000, 1001, 30, true};
const Rate k2997{30000, 1001, 30, false};
const Rate k5994df{60000, 1001, 60, true};
const Rate k11988df{120000, 1001, 120, true};

// Captures what the library logs while it is alive.
class LogCapture {
public:
    LogCapture()
    {
        // The logger has to be set up before it is fetched. If there is none, the object stays
        // inactive and text() returns an empty string.
        initLogger();
        logger_ = Log::logger();
        if (!logger_) return;
        sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
        // Level and message are enough for the tests; leaving out the time keeps the text the same
        // from run to run.
        sink_->set_pattern("[%l] %v");
        // The sink is added beside the existing ones, which keep their output. The list is changed
        // without a lock, so no other thread should be logging at this moment.
        logger_->sinks().push_back(sink_);
    }
    // The sink writes into stream_, so it has to leave the logger before this object dies; a later
    // message would otherwise go to a destroyed stream.
    ~LogCapture()
    {
        if (!logger_) return;
        auto& sinks = logger_->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    // Returns everything since construction and clears nothing. Callers that want the newest part
    // cut it off by length.
    std::string text()
    {
        if (logger_) logger_->flush();
        return stream_.str();
    }
    bool active() const { return logger_ != nullptr; }

private:
    // Declared before the sink, and so destroyed after it, because the sink keeps a reference to
    // this stream.
    std::ostringstream stream_;
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

// An independent label counter: steps through h:m:s:f one frame at a time, skipping
// the labels that drop-frame counting leaves out.
class LabelCounter {
public:
    // The number of labels left out grows with the rate: 30/15 = 2, 60/15 = 4 and 120/15 = 8.
    // Without drop frame it is 0, and next() then needs no special case.
    explicit LabelCounter(const Rate& rate) : fps_(rate.nominalFPS), dropped_(rate.isDF ? rate.nominalFPS / 15 : 0)
    {
        separator_ = rate.isDF ? ';' : ':';
    }

    // The early returns mean that the last line runs just when a new minute begins. At 29.97 drop
    // frame, 00:00:59;29 is followed by 00:01:00;02, but 00:09:59;29 by 00:10:00;00. Hours are not
    // wrapped, so a full day ends at 24.
    void next()
    {
        if (++f_ < fps_) return;
        f_ = 0;
        if (++s_ < 60) return;
        s_ = 0;
        if (++m_ == 60) {
            m_ = 0;
            ++h_;
        }
        if (m_ % 10 != 0) f_ = dropped_;
    }

    // "HH:MM:SS;FF" (three frame digits from 100 on) in a fixed buffer, without allocating.
    const char* text()
    {
        // Writes exactly two digits, so the value has to lie between 0 and 99.
        auto two = [](char* at, int v) {
            at[0] = static_cast<char>('0' + v / 10);
            at[1] = static_cast<char>('0' + v % 10);
        };
        two(buffer_, h_);
        buffer_[2] = ':';
        two(buffer_ + 3, m_);
        buffer_[5] = ':';
        two(buffer_ + 6, s_);
        buffer_[8] = separator_;
        if (f_ < 100) {
            two(buffer_ + 9, f_);
            buffer_[11] = 0;
        } else {
            buffer_[9] = static_cast<char>('0' + f_ / 100);
            two(buffer_ + 10, f_ % 100);
            buffer_[12] = 0;
        }
        // The pointer refers to the member buffer, so the next call overwrites the text.
        return buffer_;
    }

    int minutes() const { return m_; }
    int seconds() const { return s_; }

private:
    int fps_, dropped_;
    int h_ = 0, m_ = 0, s_ = 0, f_ = 0;
    char separator_;
    // The longest text, with three frame digits, takes 12 characters and a terminator.
    char buffer_[16]{};
};

// Checks both directions for frames 0 to frames - 1: the formatted text against the counter, then
// the parsed text against the frame number. It stops at the first difference, since one wrong step
// would make the rest fail too.
void roundTripWholeSpan(const Rate& rate, int64_t frames)
{
    LabelCounter label(rate);
    // Frame number and counter advance together in the loop header, so they cannot drift apart.
    for (int64_t n = 0; n < frames; ++n, label.next()) {
        const std::string text = formatTimecode(n, rate);
        if (text != label.text()) {
            ADD_FAILURE() << "frame " << n << ": formatted " << text << ", expected " << label.text();
            return;
        }
        const auto back = parseTimecode(text, rate);
        if (!back || *back != n) {
            ADD_FAILURE() << "frame " << n << ": " << text << " parsed back as " << (back ? *back : -1);
            return;
        }
    }
    // The span ends exactly where the counter says.
    EXPECT_EQ(formatTimecode(frames, rate), label.text());
}

}  // namespace

TEST(ParseTimecode, Examples)
{
    struct Row {
        const char* text;
        Rate rate;
        std::optional<int64_t> frames;
    };
    const std::optional<int64_t> none;
    // One hour at 25 fps is 3600 x 25 = 90000 frames. Drop frame subtracts the labels left out so
    // far: 00:01:00;02 is 1802 - 2 = 1800, and 00:10:00;00 is 18000 - 9 x 2 = 17982, because the
    // tenth minute skips none. In the row with 200000000000000 hours the hours fit into 64 bits,
    // but 90000 times as many frames do not.
    const Row rows[] = {
        {"01:00:00:00", k25, 90000},
        {"-00:00:01:00", k25, -25},
        {"01;00;00;00", k25, 90000},
        {"01.00.00.00", k25, 90000},
        {"00.59.59.24", k25, 89999},
        {"01:00:00;00", k25, 90000},  // a ';' does not make 25 fps drop frame
        {"100:00:00:00", k25, 9000000},
        {"0001:00:00:00", k25, 90000},
        {"00:00:00:119", k120, 119},
        {"00:00:00:25", k25, none},
        {"00:60:00:00", k25, none},
        {"00:00:60:00", k25, none},
        {"00:00:00", k25, none},
        {"00:00:00:00:00", k25, none},
        {"0a:00:00:00", k25, none},
        {"00: 00:00:00", k25, none},
        {"00:00:00:", k25, none},
        {"+00:00:00:00", k25, none},
        {"--00:00:00:00", k25, none},
        {"", k25, none},
        {"99999999999999999999:00:00:00", k25, none},  // hours beyond 64 bits
        {"200000000000000:00:00:00", k25, none},  // frames beyond 64 bits
        {"01:00:00:00", Rate{17, 1, 17, false}, none},
        {"01:00:00:00", Rate{25, 1, 25, true}, none},
        // Drop frame at 29.97.
        {"00:01:00;02", k2997df, 1800},
        {"00:01:00:02", k2997df, 1800},  // the separator does not matter
        {"00:01:00;00", k2997df, none},
        {"00:01:00;01", k2997df, none},
        {"00:10:00;00", k2997df, 17982},
        {"00:00:00;00", k2997df, 0},
        {"01:00:00;00", k2997df, 107892},
        {"00:01:00;02", k2997, 1802},  // the same label without drop frame
        {"00:01:00;03", k5994df, none},
        {"00:01:00;04", k5994df, 3600},
        {"00:01:00;07", k11988df, none},
        {"00:01:00;08", k11988df, 7200},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " at " + std::to_string(r.rate.num) + "/" + std::to_string(r.rate.den) +
                     (r.rate.isDF ? " DF" : ""));
        EXPECT_EQ(parseTimecode(r.text, r.rate), r.frames);
    }
}

TEST(FormatTimecode, Examples)
{
    struct Row {
        int64_t frames;
        Rate rate;
        const char* text;
    };
    // 2592000 frames at 25 fps are 103680 s, or 28 hours 48 minutes. 107892 frames make a full
    // hour in drop frame, but just 3596 s and 12 frames when 30 plain labels a second are counted.
    // A negative count is formatted by its size, with the sign in front.
    const Row rows[] = {
        {1800, k2997df, "00:01:00;02"},
        {1799, k2997df, "00:00:59;29"},
        {17982, k2997df, "00:10:00;00"},
        {17983, k2997df, "00:10:00;01"},
        {107892, k2997df, "01:00:00;00"},
        {-1800, k2997df, "-00:01:00;02"},
        {-25, k25, "-00:00:01:00"},
        {2592000, k25, "28:48:00:00"},  // hours not wrapped
        {9000000, k25, "100:00:00:00"},
        {119, k120, "00:00:00:119"},
        {107892, k2997, "00:59:56:12"},
        {0, Rate{17, 1, 17, false}, ""},
        {kMin, k25, ""},
        {kMax, k25, "102481911520608:37:12:07"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.frames);
        EXPECT_EQ(formatTimecode(r.frames, r.rate), r.text);
    }
    // Putting back the skipped labels of a count near the limit overflows.
    EXPECT_THROW(formatTimecode(kMax, k2997df), std::overflow_error);
    // Uses -kMax because kMin already gives an empty text, as the table shows.
    EXPECT_THROW(formatTimecode(-kMax, k5994df), std::overflow_error);
}

TEST(DropFrame, WholeDayRoundTripAt2997)
{
    roundTripWholeSpan(k2997df, 24 * 6 * 17982);  // 2589408 frames; the counter ends at 24:00:00;00
}

TEST(DropFrame, WholeDayRoundTripAt5994)
{
    // Ten minutes hold 36000 - 9 x 4 = 35964 frames, and a day has 24 x 6 such blocks, 5178816
    // frames.
    roundTripWholeSpan(k5994df, 24 * 6 * 35964);
}

TEST(DropFrame, OneHourRoundTripAt11988)
{
    // Ten minutes hold 72000 - 9 x 8 = 71928 frames. One hour covers each kind of minute change
    // and also frame numbers with three digits.
    roundTripWholeSpan(k11988df, 6 * 71928);
}

TEST(DropFrame, SkippedLabelsOfTheDayAreRejected)
{
    for (const Rate& rate : {k2997df, k5994df, k11988df}) {
        SCOPED_TRACE(rate.num);
        const int d = rate.nominalFPS / 15;
        char text[40];
        for (int h = 0; h < 24; ++h) {
            for (int m = 0; m < 60; ++m) {
                // Runs up to d itself, so the first label after the gap is checked to be accepted
                // as well as the skipped ones to be rejected.
                for (int f = 0; f <= d; ++f) {
                    std::snprintf(text, sizeof text, "%02d:%02d:00;%02d", h, m, f);
                    const bool skipped = m % 10 != 0 && f < d;
                    // Equality is the failure: the parser either accepted a skipped label or
                    // refused an existing one.
                    if (parseTimecode(text, rate).has_value() == skipped) {
                        ADD_FAILURE() << text << (skipped ? " should be rejected" : " should be accepted");
                        return;
                    }
                }
            }
        }
    }
}

// At 120 labels a second this function writes three frame digits even for frame 1, whereas the
// round trip above expects formatTimecode() to use two below 100.
TEST(TimeToTimecodeString, PadsFramesAbove99Fps)
{
    EXPECT_EQ(TimeToTimecodeString(Time(1, 120), k120), "00:00:00:001");
    EXPECT_EQ(TimeToTimecodeString(Time(3601, 1), k120), "01:00:01:000");
    EXPECT_EQ(TimeToTimecodeString(Time(-1, 120), k120), "-00:00:00:001");
    // One second at 119.88 is 119.88 frames; the part frame is cut off, giving 119.
    EXPECT_EQ(TimeToTimecodeString(Time(1, 1), k11988df), "00:00:00;119");
    EXPECT_EQ(TimeToTimecodeString(Time(1, 25), k25), "00:00:00:01");
    // An unsupported rate throws here, while formatTimecode() answers with empty text.
    EXPECT_THROW(TimeToTimecodeString(Time(1, 1), Rate{17, 1, 17, false}), std::invalid_argument);
}

TEST(TimecodeFromSamples, CountsAtTheNominalOrTheExactNtscRate)
{
    struct Row {
        int64_t samples;
        int32_t sampleRate;
        float fps;
        bool exactNtsc;
        const char* text;
    };
    // 172800000 samples at 48000 are 3600 s. At the exact rate that is 107892.1 frames, cut to
    // 107892 and labelled 00:59:56:12; at the nominal rate it is 108000 frames, a full hour. The
    // extra 1920 samples are one frame at 25 fps, 48000/25.
    const Row rows[] = {
        {172800000, 48000, 25.0f, false, "01:00:00:00"},
        {172800000, 48000, 29.97f, true, "00:59:56:12"},  // 107892 frames at 30000/1001
        {172800000, 48000, 29.97f, false, "01:00:00:00"},
        {172800000 + 1920, 48000, 25.0f, false, "01:00:00:01"},
        {0, 48000, 25.0f, false, "00:00:00:00"},
        {-1, 48000, 25.0f, false, ""},
        {48000, 0, 25.0f, false, ""},
        {48000, 48000, 17.0f, false, ""},
        {kMax, 1, 240.0f, true, ""},  // overflow answers empty text
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.samples);
        EXPECT_EQ(timecodeFromSamples(r.samples, r.sampleRate, r.fps, r.exactNtsc), r.text);
    }
}

TEST(ExportRateChecks, EditUnitsAndTimecode)
{
    EXPECT_EQ(ToExportEditUnits(Time(1, 1), 29.97f), 30);
    // Half a second is 12.5 units and rounds up to 13, unlike the timecode functions, which cut
    // off part frames.
    EXPECT_EQ(ToExportEditUnits(Time(1, 2), 25.0f), 13);
    EXPECT_EQ(ToExportTimecode(Time(3600, 1), 25.0f, false), "01:00:00:00");
    EXPECT_EQ(ToExportTimecode(Time::fromFrames(1800, k2997df), 29.97f, true), "00:01:00;02");
    try {
        ToExportEditUnits(Time(1, 1), 17.0f);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "unsupported export edit rate");
    }
    try {
        // 24 fps has no drop-frame counting, so the combination is refused although the rate alone
        // is common.
        ToExportTimecode(Time(1, 1), 24.0f, true);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "unsupported export timecode rate");
    }
}

TEST(GetTimeCodeData, FieldsAndFailures)
{
    struct Row {
        const char* text;
        bool ok;
        TimeCodeData fields;
        const char* logged;  // expected log text, or nullptr for no log
    };
    // Failures differ in what they log: three fields give a format error, text that is not a
    // number reports the stoi message, a number too large for an integer takes the general branch,
    // and a negative field or just two fields fail silently.
    const Row rows[] = {
        {"01:02:03:04", true, {1, 2, 3, 4}, nullptr},
        {"01:02:03;04", true, {1, 2, 3, 4}, nullptr},
        {"01:02:03.04", true, {1, 2, 3, 4}, nullptr},
        {" 1:2x:03:04", true, {1, 2, 3, 4}, nullptr},  // lenient integer reading
        {"01:02:03", false, {}, "[error] [GetTimeCodeData](timecode.cpp:"},
        {"aa:02:03:04", false, {}, "timeCode: aa:02:03:04 msg: stoi"},
        {"01:-2:03:04", false, {}, nullptr},
        {"01:02", false, {}, nullptr},
        {"", false, {}, nullptr},
        {"99999999999:00:00:00", false, {}, "unknow exception timeCode: 99999999999:00:00:00"},
    };
    LogCapture log;
    ASSERT_TRUE(log.active());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // The captured log grows over all rows, so its length is noted first and just the text
        // added after it is checked.
        const std::string before = log.text();
        // -7 appears in no row, so a field that was written can be told from one left alone.
        TimeCodeData fields{-7, -7, -7, -7};
        EXPECT_EQ(GetTimeCodeData(r.text, &fields), r.ok);
        if (r.ok) {
            EXPECT_EQ(fields.hours, r.fields.hours);
            EXPECT_EQ(fields.minutes, r.fields.minutes);
            EXPECT_EQ(fields.seconds, r.fields.seconds);
            EXPECT_EQ(fields.frames, r.fields.frames);
        } else {
            EXPECT_EQ(fields.hours, -7);  // untouched on failure
        }
        // This call succeeds and must log nothing, or its text would show up in the part compared
        // below.
        EXPECT_TRUE(GetTimeCodeData("01:02:03:04"));  // the out record may be absent
        const std::string added = log.text().substr(before.size());
        if (r.logged)
            EXPECT_NE(added.find(r.logged), std::string::npos) << added;
        else
            EXPECT_EQ(added, "");
    }
    EXPECT_NE(log.text().find("timeCode: 01:02:03 msg: timecode format error"), std::string::npos);
}

TEST(LenientHelpers, TCToSecondsAndSecondsToFrames)
{
    // 3600 s, 12/25 = 0.48 s and the offset of 500 ms add up to 3600.98. With a rate of 0 the
    // frames are left out, and text that cannot be read gives 0 without the offset.
    EXPECT_NEAR(TCToSeconds("01:00:00:12", 25.0f, 500), 3600.98, 1e-6);
    EXPECT_DOUBLE_EQ(TCToSeconds("01:00:00:12", 0.0f, 500), 3600.5);
    EXPECT_DOUBLE_EQ(TCToSeconds("01:00:00;00", 29.97f, 0), 3600.0);  // drop frame not applied
    // 1 s less 1.5 s stays negative; the result is not held at 0.
    EXPECT_DOUBLE_EQ(TCToSeconds("00:00:01:00", 25.0f, -1500), -0.5);
    EXPECT_DOUBLE_EQ(TCToSeconds("bad", 25.0f, 500), 0.0);

    bool flag = false;
    // The frame count is cut, not rounded: 29.97 becomes 29. The flag reports that the cut-off
    // part was large.
    EXPECT_EQ(SecondsToFrames(1.0, 29.97f, &flag), 29);
    EXPECT_TRUE(flag);  // fraction 0.97
    EXPECT_EQ(SecondsToFrames(2.0, 25.0f, &flag), 50);
    EXPECT_TRUE(flag);  // never cleared
    // The function sets the flag but does not reset it, so the caller has to clear it before each
    // use.
    flag = false;
    // 10.5 frames are cut to 10, and a fraction of one half does not raise the flag.
    EXPECT_EQ(SecondsToFrames(1.0 / 25 * 10.5, 25.0f, &flag), 10);
    EXPECT_FALSE(flag);
    // Cutting goes towards zero for negative times too, and the flag pointer may be left out.
    EXPECT_EQ(SecondsToFrames(-1.0, 29.97f), -29);
    EXPECT_EQ(SecondsToFrames(std::numeric_limits<double>::quiet_NaN(), 25.0f), 0);
}

TEST(LenientHelpers, TCSetFrameOffet)
{
    struct Row {
        const char* text;
        int32_t offset;
        float audioFps, fps;
        const char* result;
    };
    // At 25 fps, frame 20 plus 10 is 30, one second and 5 frames. A picture rate of twice the
    // timecode rate doubles the frame number before the offset is added, so 10 becomes 20. Results
    // wrap within a day: 01:00:00:00 is frame 90000, and minus 90001 gives -1, the last frame of
    // the day before. A frame number above both rates gives an empty text.
    const Row rows[] = {
        {"01:00:00:20", 10, 25, 25, "01:00:01:05"},
        {"01:00:00:05", -10, 25, 25, "00:59:59:20"},
        {"23:59:59:24", 1, 25, 25, "00:00:00:00"},
        {"01:00:00:10", 0, 25, 50, "01:00:00:20"},  // 50p picture, 25 fps timecode
        {"01:00:00:10", 0, 29.97f, 59.94f, "01:00:00:20"},
        {"01:00:00:10", 0, 25, 59.94f, "01:00:00:10"},  // NTSC and non-NTSC: not doubled
        {"01:00:00:10", 0, 20, 25, "01:00:00:10"},      // unusable audio rate: unchanged
        {"01:00:00:30", 0, 25, 25, ""},
        {"01:00:01:00", -25, 25, 25, "01:00:00:00"},
        {"01:00:00:00", -1, 25, 25, "00:59:59:24"},
        {"01:00:00:00", -90001, 25, 25, "23:59:59:24"},  // past midnight backwards wraps to the day before
        {"00:00:00:00", -1, 25, 25, "23:59:59:24"},
        {"00:59:59:24", 1, 25, 25, "01:00:00:00"},
        {"01:00:00:00", 25 * 3600 * 2, 25, 25, "03:00:00:00"},
        {"01:00", 5, 25, 25, "01:00"},  // fewer than four fields: unchanged
        {"01:00:00:00", 0, std::numeric_limits<float>::quiet_NaN(), 25, "01:00:00:00"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " + " + std::to_string(r.offset));
        EXPECT_EQ(TCSetFrameOffet(r.text, r.offset, r.audioFps, r.fps), r.result);
    }
    // Four fields with one that is not a number throw, unlike text with too few fields, which
    // comes back unchanged.
    EXPECT_THROW(TCSetFrameOffet("01:xx:00:00", 1, 25, 25), std::invalid_argument);

    // Opened after the table, so that just the two calls below appear in the text.
    LogCapture log;
    ASSERT_TRUE(log.active());
    TCSetFrameOffet("01:00:00:10", 3, 20, 25);
    TCSetFrameOffet("01:00:00:30", 0, 25, 25);
    const std::string text = log.text();
    EXPECT_NE(text.find("[warning] [TCSetFrameOffet](timecode.cpp:"), std::string::npos) << text;
    EXPECT_NE(text.find("tc: 01:00:00:10, frameOffset: 3 audioFps: 20 fps: 25"), std::string::npos) << text;
    EXPECT_NE(text.find("tc's frame(30) > audioFps(25) and fps(25)"), std::string::npos) << text;
}

TEST(LenientHelpers, RemoveTimecodeSeparators)
{
    // Colons and dots are removed, but a semicolon stays.
    EXPECT_EQ(RemoveTimecodeSeparators("12:34.56;78"), "123456;78");
    EXPECT_EQ(RemoveTimecodeSeparators(""), "");
    EXPECT_EQ(RemoveTimecodeSeparators("::.."), "");
}
