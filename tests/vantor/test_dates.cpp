// Display normalisation of dates and parsing into an exact instant with its local day
// and time of day. The local zone is set here (central European rules) so the results
// do not depend on the machine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "define/dates.h"

using sync_timecode::Time;

namespace {

// Central European time with its daylight-saving rules, written out so that no zone
// database is needed: summer time from the last Sunday of March 02:00 to the last
// Sunday of October 03:00.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

void setZone(const char* zone)
{
    setenv("TZ", zone, 1);
    tzset();
}

constexpr int64_t kDay20230501 = 19478;  // days from 1970-01-01
constexpr int64_t kUtc20230501T102030 = 1682936430;

}  // namespace

class Dates : public testing::Test {
protected:
    void SetUp() override { setZone(kBerlin); }
    void TearDown() override { setZone(kBerlin); }
};

TEST_F(Dates, ParseDateTimeNormalisesContainerAndExifForms)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"2023-05-01T10:20:30.000000Z", "2023-05-01 10:20:30"},
        {"2023:05:01 10:20:30+02:00", "2023-05-01 10:20:30"},  // zone dropped, time not shifted
        {"2023:05:01 10:20:30-07:00", "2023-05-01 10:20:30"},
        {"2023:05:01 10:20:30", "2023-05-01 10:20:30"},
        {"2023:05:01 10:20:30.123", "2023-05-01 10:20:30"},
        {"2023-05-01T10:20:30x000000Z", "2023-05-01 10:20:30"},  // "." there matches any character
        {"2023-05-01 10:20:30", "2023-05-01 10:20:30"},           // not a listed form: unchanged
        {"2023-05-01T10:20:30Z", "2023-05-01T10:20:30Z"},
        {"2023-05-01T10:20:30.123456Z", "2023-05-01T10:20:30.123456Z"},
        {"x2023:05:01 10:20:30", "x2023:05:01 10:20:30"},  // whole-text match
        {"2023:05:01 10:20:30 ", "2023:05:01 10:20:30 "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDateTime(c.in), c.out) << c.in;
}

TEST_F(Dates, FormatExifDate)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"0000:00:00 00:00:00", ""},
        {"2023:00:01 10:20:30", ""},
        {"2023:05:00 10:20:30+02:00", ""},
        {"2023:05:01 10:20:30", "2023-05-01 10:20:30"},
        {"2023:05:01 10:20:30+02:00", "2023-05-01 10:20:30"},
        {"2023:05:01 10:20:30.250", "2023-05-01 10:20:30"},
        {"n/a", "n/a"},
        {"2023-05-01T10:20:30.000000Z", "2023-05-01T10:20:30.000000Z"},  // not an exiftool form
    };
    for (const auto& c : cases) EXPECT_EQ(formatExifDate(c.in), c.out) << c.in;
}

TEST_F(Dates, ParseIsoDateTimeInstantsWithZones)
{
    const struct {
        const char* in;
        int64_t utc;
        int64_t localDay;
        int64_t localSeconds;
    } cases[] = {
        {"2023-05-01T10:20:30Z", kUtc20230501T102030, kDay20230501, 12 * 3600 + 20 * 60 + 30},
        {"2023-05-01 12:20:30+02:00", kUtc20230501T102030, kDay20230501, 12 * 3600 + 20 * 60 + 30},
        {"2023-05-01 12:20:30+0200", kUtc20230501T102030, kDay20230501, 12 * 3600 + 20 * 60 + 30},
        {"2023-05-01T12:20:30 +02:00", kUtc20230501T102030, kDay20230501, 12 * 3600 + 20 * 60 + 30},
        {"2023-05-01T05:20:30-05:00", kUtc20230501T102030, kDay20230501, 12 * 3600 + 20 * 60 + 30},
        {"2023:05:01 10:20:30Z", kUtc20230501T102030, kDay20230501, 12 * 3600 + 20 * 60 + 30},
        // Late UTC evening is already the next local day.
        {"2023-05-01T23:30:00Z", 1682983800, kDay20230501 + 1, 1 * 3600 + 30 * 60},
        // Winter time is one hour ahead of UTC.
        {"2023-01-15T10:00:00Z", 1673776800, 19372, 11 * 3600},
        // A zone-given instant inside the spring gap exists; locally it is 03:30 summer time.
        {"2023-03-26T02:30:00+01:00", 1679794200, 19442, 3 * 3600 + 30 * 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto parsed = parseIsoDateTime(c.in);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->utcInstant, Time(c.utc, 1));
        EXPECT_EQ(parsed->localDay, c.localDay);
        EXPECT_EQ(parsed->localTimeOfDay, Time(c.localSeconds, 1));
    }
}

TEST_F(Dates, ParseIsoDateTimeLocalTimes)
{
    // Without a zone the fields are local wall-clock time.
    auto midnight = parseIsoDateTime("  2023:05:01  ");
    ASSERT_TRUE(midnight.has_value());
    EXPECT_EQ(midnight->localDay, kDay20230501);
    EXPECT_EQ(midnight->localTimeOfDay, Time(0, 1));
    EXPECT_EQ(midnight->utcInstant, Time(kDay20230501 * 86400 - 2 * 3600, 1));

    auto mixed = parseIsoDateTime("2023-05:01 10:20:30");
    ASSERT_TRUE(mixed.has_value());
    EXPECT_EQ(mixed->utcInstant, Time(kUtc20230501T102030 - 2 * 3600, 1));
    EXPECT_EQ(mixed->localTimeOfDay, Time(10 * 3600 + 20 * 60 + 30, 1));

    // The same text in another zone is another instant on the same local day.
    setZone(kNewYork);
    auto elsewhere = parseIsoDateTime("2023-05-01 10:20:30");
    ASSERT_TRUE(elsewhere.has_value());
    EXPECT_EQ(elsewhere->utcInstant, Time(kUtc20230501T102030 + 4 * 3600, 1));
    EXPECT_EQ(elsewhere->localDay, kDay20230501);
    auto lateUtc = parseIsoDateTime("2023-05-01T23:30:00Z");
    ASSERT_TRUE(lateUtc.has_value());
    EXPECT_EQ(lateUtc->localDay, kDay20230501);
    EXPECT_EQ(lateUtc->localTimeOfDay, Time(19 * 3600 + 30 * 60, 1));
}

TEST_F(Dates, DaylightSavingGapAndOverlap)
{
    // 2023-03-26: clocks jump from 02:00 to 03:00, so 02:00 to 02:59:59 never happen.
    for (const char* skipped : {"2023-03-26 02:30:00", "2023-03-26T02:00:00", "2023:03:26 02:59:59"})
        EXPECT_FALSE(parseIsoDateTime(skipped).has_value()) << skipped;

    auto before = parseIsoDateTime("2023-03-26 01:59:59");
    auto after = parseIsoDateTime("2023-03-26 03:00:00");
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->utcInstant - before->utcInstant, Time(1, 1));
    EXPECT_EQ(after->localTimeOfDay, Time(3 * 3600, 1));

    // 2023-10-29: 02:00 to 02:59:59 happen twice; either instant is accepted.
    auto twice = parseIsoDateTime("2023-10-29 02:30:00");
    ASSERT_TRUE(twice.has_value());
    const Time firstPass(1698539400, 1);  // 00:30 UTC, summer time
    const Time secondPass(1698543000, 1);  // 01:30 UTC, winter time
    EXPECT_TRUE(twice->utcInstant == firstPass || twice->utcInstant == secondPass);
    EXPECT_EQ(twice->localTimeOfDay, Time(2 * 3600 + 30 * 60, 1));
    EXPECT_EQ(twice->localDay, 19659);
}

TEST_F(Dates, ParseIsoDateTimeFractions)
{
    const struct {
        const char* in;
        Time fraction;
    } cases[] = {
        {"2024-02-29T00:00:00.5Z", Time(1, 2)},
        {"2023-05-01T10:20:30.25Z", Time(1, 4)},
        {"2023-05-01T10:20:30.000Z", Time(0, 1)},
        {"2023-05-01T10:20:30.123456789Z", Time(123456789, 1000000000)},
        {"2023-05-01 10:20:30.04", Time(1, 25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto parsed = parseIsoDateTime(c.in);
        ASSERT_TRUE(parsed.has_value());
        const Time whole(parsed->utcInstant.value() / parsed->utcInstant.scale(), 1);
        EXPECT_EQ(parsed->utcInstant - whole, c.fraction);
        const Time localWhole(parsed->localTimeOfDay.value() / parsed->localTimeOfDay.scale(), 1);
        EXPECT_EQ(parsed->localTimeOfDay - localWhole, c.fraction);
    }
    auto leapDay = parseIsoDateTime("2024-02-29T00:00:00.5Z");
    ASSERT_TRUE(leapDay.has_value());
    EXPECT_EQ(leapDay->utcInstant, Time(19782 * 86400, 1) + Time(1, 2));
}

TEST_F(Dates, ParseIsoDateTimeRejects)
{
    for (const char* bad : {
             "2023-02-29", "1900-02-29", "2023-13-01", "2023-00-10", "2023-04-31", "2023-05-00", "0000-01-01",
             "2023-05-01T24:00:00Z", "2023-05-01T10:60:00", "2023-05-01T10:20:60Z", "2023-05-01T10:20:30+24:00",
             "2023-05-01T10:20:30+02:60", "2023-05-01T10:20", "2023-05-01T10:20:30.1234567890Z",
             "2023-05-01T10:20:30.Z", "x2023-05-01", "2023-05-01x", "2023/05/01", "23-05-01", "", "   ",
             "2023-05-01Z", "2023-05-01T10:20:30+2:00",
         })
        EXPECT_FALSE(parseIsoDateTime(bad).has_value()) << bad;
    for (const char* good : {"2000-02-29", "2024-02-29", "2023-12-31T23:59:59Z", "2023-05-01T10:20:30-0000"})
        EXPECT_TRUE(parseIsoDateTime(good).has_value()) << good;
}

// A hostile tag of many kilobytes is no date, and reading it must not exhaust the stack.
TEST_F(Dates, LongTextsAreNoDates)
{
    const std::string blanks(200000, ' ');
    for (const std::string& text : {blanks, "2023-05-01" + blanks + "x", "2023:05:01 10:20:30" + blanks,
                                    blanks + "2023-05-01T10:20:30Z" + blanks}) {
        EXPECT_EQ(ParseDateTime(text), text);
        EXPECT_EQ(formatExifDate(text), text);
        EXPECT_FALSE(parseIsoDateTime(text).has_value());
        EXPECT_FALSE(parseCreationDate(text, text).has_value());
    }
    // Blanks around a date stay allowed within reason.
    EXPECT_TRUE(parseIsoDateTime(std::string(100, ' ') + "2023-05-01T10:20:30Z" + std::string(100, ' ')));
}

TEST_F(Dates, ParseCreationDatePrefersTextThenFallback)
{
    auto fromFallback = parseCreationDate("", "2023-05-01 10:20:30Z");
    ASSERT_TRUE(fromFallback.has_value());
    EXPECT_EQ(fromFallback->utcInstant, Time(kUtc20230501T102030, 1));

    auto fromText = parseCreationDate("2023-05-01T12:20:30+02:00", "2020-01-01T00:00:00Z");
    ASSERT_TRUE(fromText.has_value());
    EXPECT_EQ(fromText->utcInstant, Time(kUtc20230501T102030, 1));

    auto skippedText = parseCreationDate("2023-03-26 02:30:00", "2023-05-01T10:20:30Z");
    ASSERT_TRUE(skippedText.has_value());
    EXPECT_EQ(skippedText->utcInstant, Time(kUtc20230501T102030, 1));

    EXPECT_FALSE(parseCreationDate("n/a", "0000:00:00 00:00:00").has_value());
    EXPECT_FALSE(parseCreationDate("", "").has_value());
}
