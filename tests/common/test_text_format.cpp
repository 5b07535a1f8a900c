// Timecode, duration, size and date texts, with the half-way rounding cases.

#include <gtest/gtest.h>

#include "common_test_support.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>

#include "common/utils/text_format.h"

using namespace clavory;

namespace {
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
}  // namespace

TEST(Rounding, HalfWayGoesToEven)
{
    struct Row {
        double value;
        double whole;
    };
    for (const Row& row : {Row{12.5, 12}, Row{13.5, 14}, Row{24.5, 24}, Row{23.976, 24}, Row{29.97, 30},
                           Row{-2.5, -2}, Row{-3.5, -4}, Row{0.5, 0}, Row{0.49999999999999994, 0}, Row{7, 7}}) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(round_half_even(row.value), row.whole);
    }
    // Decimals round the exact binary value: 1.0005 is stored just below the tie, 0.0205 just above.
    EXPECT_EQ(round_to_decimals(1.0005, 3), 1.0);
    EXPECT_EQ(round_to_decimals(0.0205, 3), 0.021);
    EXPECT_EQ(round_to_decimals(3599.9996, 3), 3600.0);
    EXPECT_EQ(round_to_decimals(0.125, 2), 0.12);  // an exact tie goes to even
    EXPECT_EQ(round_to_decimals(42.0, 3), 42.0);
}

TEST(FormattedTimecode, Table)
{
    struct Row {
        double seconds;
        double rate;
        const char* text;
    };
    const Row rows[] = {
        {3661.5, 25, "01:01:01:12"},      // 12.5 frames round to 12
        {0.02, 25, "00:00:00:00"},        // half a frame rounds to the even 0
        {0.1, 25, "00:00:00:02"},         // 2.5 frames to 2
        {0.14, 25, "00:00:00:04"},        // 3.5 frames to 4
        {-0.04, 25, "-00:00:00:01"},
        {-0.5, 25, "-00:00:00:12"},
        {-0.0001, 25, "-00:00:00:00"},    // the sign is taken before the rounding
        {59.999, 24, "00:01:00:00"},      // 23.976 frames round to 24 and carry
        {3599.9996, 25, "01:00:00:00"},   // the three-decimal rounding reaches the hour
        {0.0205, 25, "00:00:00:01"},      // 0.021 s after the three-decimal rounding
        {1.0005, 25, "00:00:01:00"},
        {90061.04, 29.97, "25:01:01:01"}, // counted at 30, no wrap at 24 hours
        {10, 119.88, "00:00:10:000"},     // three frame digits from rate 100 on
        {0.0005, 1000, "00:00:00:001"},
        {0.5, 23.976, "00:00:00:12"},
        {7, 0, "00:00:07:00"},            // no frames, no carry
        {0.9, 0, "00:00:00:00"},
        {360000, 25, "100:00:00:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.seconds << " s at " << row.rate);
        EXPECT_EQ(formatted_timecode(row.seconds, row.rate), row.text);
    }
}

TEST(FormattedTimecode, NumbersItCannotShowGiveTheEmptyText)
{
    EXPECT_EQ(formatted_timecode(not_a_number, 25), "");
    EXPECT_EQ(formatted_timecode(infinity, 25), "");
    EXPECT_EQ(formatted_timecode(1, not_a_number), "");
    EXPECT_EQ(formatted_timecode(1e300, 25), "");
}

TEST(TimecodeToSeconds, Table)
{
    struct Row {
        const char* text;
        double fps;
        std::optional<double> seconds;
    };
    const Row rows[] = {
        {"01:00:00:12", 25, 3600.48},
        {"  -01:00:00:12 ", 25, -3600.48},
        {"+01:00:00:00", 25, 3600},
        {"00:00:00:24", 25, 0.96},
        {"00:00:00:25", 25, 0},  // not below the rate
        {"00:00:00:23", 23.976, 23 / 23.976},
        {"00:00:00:24", 23.976, 0},  // 24 is not below the rounded rate 24
        {"00:60:00:00", 25, 0},
        {"00:00:60:00", 25, 0},
        {"00:00:10", 25, 0},
        {"00:00:00:00:00", 25, 0},
        {"", 25, 0},
        {"00:-1:00:00", 25, -60},
        {"--00:00:01:00", 25, -1},  // the second "-" belongs to the hours
        {"100:00:00:00", 25, 360000},
        {"0_1:00:00:00", 25, 3600},
        {" 01 : 00 :00:00", 25, 3600},
        {"\xD9\xA0\xD9\xA1:00:00:\xD9\xA1\xD9\xA2", 25, 3600.48},  // Arabic-Indic digits
        {"00:00:00:-1", 0, 0},    // a rate of 0 is refused rather than divided by
        {"00:00:00:-1", 0.4, 0},  // so is one that rounds to 0
        {"00:00:00:00", not_a_number, 0},
        {"00:00:0a:00", 25, std::nullopt},
        {"00::00:00", 25, std::nullopt},
        {"00:00:00:1.5", 25, std::nullopt},
        {"1__0:00:00:00", 25, std::nullopt},
        {"_1:00:00:00", 25, std::nullopt},
        {"1_:00:00:00", 25, std::nullopt},
        {"\xC2\xB2:00:00:00", 25, std::nullopt},  // a superscript two is no decimal digit
        {"+-1:00:00:00", 25, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto seconds = timecode_to_seconds(QString::fromUtf8(row.text), row.fps);
        ASSERT_EQ(seconds.has_value(), row.seconds.has_value());
        if (seconds) {
            EXPECT_DOUBLE_EQ(*seconds, *row.seconds);
        }
    }
}

TEST(FormattedPlayerDuration, Table)
{
    struct Row {
        double seconds;
        const char* text;
    };
    for (const Row& row : {Row{0, "00:00"}, Row{59.9, "00:59"}, Row{3599, "59:59"}, Row{3600, "01:00:00"},
                           Row{360000, "100:00:00"}, Row{-5, "00:00"}, Row{not_a_number, "00:00"}}) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(formatted_player_duration(row.seconds), row.text);
    }
}

TEST(FormattedFileSize, Table)
{
    struct Row {
        qint64 bytes;
        const char* text;
    };
    const Row rows[] = {
        {0, "0.00 B"},           {999, "999.00 B"},         {1000, "1.00 KB"},
        {1536, "1.54 KB"},       {999999, "1000.00 KB"},    {999995, "1000.00 KB"},
        {123456789, "123.46 MB"}, {5000000000000000, "5000.00 TB"}, {1234567890123, "1.23 TB"},
        {1125, "1.12 KB"},       // an exact tie goes to even
        {1015, "1.01 KB"},       // 1.015 is stored below the tie
        {2675, "2.67 KB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(formatted_file_size(row.bytes), row.text);
    }
}

TEST(ConvertUtcToLocal, SystemZoneAndUnparsableText)
{
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    EXPECT_EQ(convert_utc_to_local("2024-03-07T23:30:00Z"), "2024/3/8");
    EXPECT_EQ(convert_utc_to_local("2024-03-07T23:30:00+08:00"), "2024/3/7");
    EXPECT_EQ(convert_utc_to_local("2024-12-31T16:00:00Z", "yyyy-MM-dd HH:mm"), "2025-01-01 00:00");
    EXPECT_EQ(convert_utc_to_local("2024-03-07T10:00:00", "HH:mm"), "10:00");  // no zone: local time
    EXPECT_EQ(convert_utc_to_local("not a date"), "not a date");
    EXPECT_EQ(convert_utc_to_local(""), "");
}
