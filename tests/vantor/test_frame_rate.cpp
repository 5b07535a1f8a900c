// The rate table: validity, the single-precision windows and aliases of findRate,
// resolveRate's snapping, the rate text parsers and the small rate helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "define/frame_rate.h"

using sync_timecode::findRate;
using sync_timecode::parseRate;
using sync_timecode::parseSpeedRate;
using sync_timecode::Rate;
using sync_timecode::RateTable;
using sync_timecode::resolveRate;

namespace {

// Inputs that compare unequal to or beyond every table rate; the lookups must answer them with
// nothing.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

std::string describe(const std::optional<Rate>& r)
{
    if (!r) return "nothing";
    return std::to_string(r->num) + "/" + std::to_string(r->den) + " nominal " + std::to_string(r->nominalFPS) +
           (r->isDF ? " DF" : " NDF");
}

// Expected answer of a lookup: a table rate with its drop-frame flag, or nothing (num 0).
struct Want {
    int32_t num = 0;
    int32_t den = 1;
    bool isDF = false;
};

// Shared check of the lookup and parser tests. A wanted num of 0 means that no rate may come back.
void expectRate(const std::optional<Rate>& got, const Want& want)
{
    if (want.num == 0) {
        EXPECT_FALSE(got.has_value()) << describe(got);
        return;
    }
    // ASSERT leaves this helper but not the calling test, so the caller's loop still goes through
    // its remaining rows.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->num, want.num);
    EXPECT_EQ(got->den, want.den);
    EXPECT_EQ(got->isDF, want.isDF);
    EXPECT_TRUE(got->isValid());
    // nominalFPS always comes from the table row.
    for (const auto& row : RateTable) {
        if (row.num == want.num && row.den == want.den) {
            EXPECT_EQ(got->nominalFPS, row.nominalFPS);
        }
    }
}

const Want kNothing{};

}  // namespace

TEST(RateTable, ValidityFollowsTheTableAndItsDropFrameColumn)
{
    int dropFrameRows = 0;
    for (const auto& row : RateTable) {
        SCOPED_TRACE(std::to_string(row.num) + "/" + std::to_string(row.den));
        // The second pair of parentheses is needed: the preprocessor would otherwise split the
        // macro argument at the commas inside the braces.
        EXPECT_TRUE((Rate{row.num, row.den, row.nominalFPS, false}.isValid()));
        EXPECT_EQ((Rate{row.num, row.den, row.nominalFPS, true}.isValid()), row.dropFrameAllowed);
        // A matching num and den are not enough; the nominal rate has to be that of the row as
        // well.
        EXPECT_FALSE((Rate{row.num, row.den, row.nominalFPS + 1, false}.isValid()));
        if (row.dropFrameAllowed) ++dropFrameRows;
    }
    EXPECT_EQ(RateTable.size(), 21u);
    EXPECT_EQ(dropFrameRows, 3);  // 29.97, 59.94 and 119.88 only
    EXPECT_TRUE((Rate{120000, 1001, 120, true}.isValid()));
    // A default-constructed Rate is not a usable rate, so it must be filled in before use.
    EXPECT_FALSE((Rate{}.isValid()));
    EXPECT_FALSE((Rate{17, 1, 17, false}.isValid()));
    EXPECT_FALSE((Rate{48000, 2002, 24, false}.isValid()));  // not in lowest terms
}

TEST(FindRate, EveryRowMatchesInsideItsWindowsAndNotOutside)
{
    for (const auto& row : RateTable) {
        // Divided in single precision, like the rates passed to findRate, so that the window
        // checks start from the float nearest to the fraction.
        const float exact = static_cast<float>(row.num) / static_cast<float>(row.den);
        SCOPED_TRACE(std::to_string(row.num) + "/" + std::to_string(row.den));
        // A row can be reached around its exact value and around its aliases. The alias array may
        // hold null entries, which are skipped.
        std::vector<float> centres{exact};
        for (const char* alias : row.aliases)
            if (alias) centres.push_back(std::stof(alias));
        // Tracks the outermost centres, because a value just outside one window can lie inside
        // another. For 24000/1001, 23.976 + 0.0055 = 23.9815 is still within reach of the alias
        // "23.98".
        float low = exact, high = exact;
        for (float c : centres) {
            low = std::min(low, c);
            high = std::max(high, c);
            // The half-width being tested is 0.005: offsets of 0.0045 must match and 0.0055 beyond
            // the outermost centre must not.
            for (float delta : {0.0f, 0.0045f, -0.0045f}) {
                expectRate(findRate(c + delta, false), {row.num, row.den, false});
                // Asking for drop frame on a row that does not allow it gives nothing, not the
                // non-drop rate.
                expectRate(findRate(c + delta, true), row.dropFrameAllowed ? Want{row.num, row.den, true} : kNothing);
            }
        }
        // Just beyond the outermost windows nothing matches (the rows lie far apart).
        expectRate(findRate(low - 0.0055f, false), kNothing);
        expectRate(findRate(high + 0.0055f, false), kNothing);
    }
}

TEST(FindRate, Examples)
{
    struct Row {
        float fps;
        bool dropFrame;
        Want want;
    };
    // The alias rows fail against the exact value alone. For instance 96000/1001 is about 95.904,
    // which is 0.008 from 95.896, but "95.90" is only 0.004 away.
    const Row rows[] = {
        {23.976f, false, {24000, 1001, false}},
        {29.97f, true, {30000, 1001, true}},
        {23.976f, true, kNothing},  // 23.976 has no drop frame
        {24.004f, false, {24, 1, false}},
        {24.006f, false, kNothing},
        {23.984f, false, {24000, 1001, false}},  // through the alias "23.98"
        {95.896f, false, {96000, 1001, false}},  // through "95.90"
        {47.947f, false, {48000, 1001, false}},  // through "47.95"
        {59.94f, true, {60000, 1001, true}},
        {119.88f, true, {120000, 1001, true}},
        {25.0f, true, kNothing},
        {0.0f, false, kNothing},
        {-25.0f, false, kNothing},
        {kNaN, false, kNothing},
        {kInf, false, kNothing},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.fps) + (r.dropFrame ? " DF" : ""));
        expectRate(findRate(r.fps, r.dropFrame), r.want);
    }
}

TEST(ResolveRate, SnapsMeasuredRatesToTheTablePreferringTheHint)
{
    // The same rate with and without drop frame, to show that the flag of the answer comes from
    // the isDF argument and not from the hint.
    const Rate ntsc30{30000, 1001, 30, false};
    const Rate ntsc30df{30000, 1001, 30, true};
    const Rate ntsc24{24000, 1001, 24, false};
    struct Row {
        const char* name;
        float fps;
        bool isDF;
        std::optional<Rate> hint;
        Want want;
    };
    // The rows separate three tolerances. 29.985 is 0.015 from 29.97, outside the direct window of
    // 0.005, but also 0.015 from 30, inside the 0.02 allowed for integer rows, so it becomes 30/1.
    // With the 29.97 hint, 29.9 is accepted because the hint reaches much further. 30.01 is nearer
    // to 30, yet the hint is preferred. Zero, NaN and huge values give nothing even with a hint.
    const Row rows[] = {
        {"table rate", 29.97f, false, std::nullopt, {30000, 1001, false}},
        {"near 30 without hint", 29.985f, false, std::nullopt, {30, 1, false}},
        {"near 30, drop frame", 29.985f, true, std::nullopt, kNothing},
        {"29 is no hint nominal", 29.0f, false, ntsc30, kNothing},
        {"within 30/100 of the hint", 29.9f, false, ntsc30, {30000, 1001, false}},
        {"hint takes the requested drop frame", 29.9f, true, ntsc30, {30000, 1001, true}},
        {"drop-frame hint given non-drop", 29.9f, false, ntsc30df, {30000, 1001, false}},
        {"hint without drop frame asked for it", 23.9f, true, ntsc24, kNothing},
        {"hint beats the integer row", 30.01f, false, ntsc30, {30000, 1001, false}},
        {"integer row within 0.02", 25.015f, false, std::nullopt, {25, 1, false}},
        {"integer row beyond 0.02", 25.03f, false, std::nullopt, kNothing},
        {"no integer row", 17.0f, false, std::nullopt, kNothing},
        {"above the table", 300.0f, false, std::nullopt, kNothing},
        {"zero", 0.0f, false, ntsc30, kNothing},
        {"NaN", kNaN, false, ntsc30, kNothing},
        {"huge", 3e38f, false, ntsc30, kNothing},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        expectRate(resolveRate(r.fps, r.isDF, r.hint), r.want);
    }
}

TEST(ParseRate, TextForms)
{
    struct Row {
        const char* text;
        bool dropFrame;
        Want want;
    };
    // Fractions are reduced and must equal a row, as 48/2 does with 24/1. Decimals may be an alias
    // or, from three fraction digits on, the row's value cut or rounded at that length. 30000/1001
    // is 29.9700299..., so at five digits both 29.97002 and 29.97003 pass, while 29.971 fails at
    // three. Digits are also limited by 64-bit arithmetic: 24 * 10^17 fits, 24 * 10^18 exceeds the
    // signed maximum of about 9.22 * 10^18.
    const Row rows[] = {
        {"24000/1001", false, {24000, 1001, false}},
        {" 23.976 ", false, {24000, 1001, false}},
        {"\t23.976\r\n", false, {24000, 1001, false}},
        {"23.98", false, {24000, 1001, false}},
        {"23.976023976", false, {24000, 1001, false}},  // truncated expansion
        {"48/2", false, {24, 1, false}},
        {" 48 / 2 ", false, {24, 1, false}},
        {"25.0", false, {25, 1, false}},
        {"25", false, {25, 1, false}},
        {"0025.000", false, {25, 1, false}},
        {"29.97", true, {30000, 1001, true}},
        {"29.970", false, {30000, 1001, false}},
        {"29.97003", false, {30000, 1001, false}},  // rounded expansion
        {"29.97002", false, {30000, 1001, false}},  // truncated expansion
        {"95.9", false, {96000, 1001, false}},      // through the alias "95.90"
        {"47.952", false, {48000, 1001, false}},
        {"59.94", false, {60000, 1001, false}},
        {"119.880", true, {120000, 1001, true}},
        {"239.76", false, {240000, 1001, false}},
        {"30000/1001", true, {30000, 1001, true}},
        {"25.", false, kNothing},
        {".5", false, kNothing},
        {"-25", false, kNothing},
        {"+25", false, kNothing},
        {"0/0", false, kNothing},
        {"25/0", false, kNothing},
        {"0", false, kNothing},
        {"23.976", true, kNothing},  // no drop frame at 23.976
        {"29.9", false, kNothing},   // fewer than 3 fraction digits
        {"29.96", false, kNothing},
        {"29.971", false, kNothing},  // neither truncation (29.970) nor rounding (29.970)
        {"2997/100", false, kNothing},  // a fraction must be exact; aliases are for decimals only
        {"24000/1001.0", false, kNothing},
        {"25 fps", false, kNothing},
        {"2 5", false, kNothing},
        {"", false, kNothing},
        {"/", false, kNothing},
        {"99999999999999999999", false, kNothing},  // does not fit
        {"9223372036854775807.9", false, kNothing},
        {"24.0000000000000000001", false, kNothing},  // 19 fraction digits
        {"24.00000000000000000", false, {24, 1, false}},  // 17 fraction digits
        {"24.000000000000000000", false, kNothing},       // 18 digits: 24 * 10^18 does not fit
    };
    for (const auto& r : rows) {
        // The text is quoted so that blanks and the empty string can be seen in a failure message.
        SCOPED_TRACE(std::string("\"") + r.text + "\"" + (r.dropFrame ? " DF" : ""));
        expectRate(parseRate(r.text, r.dropFrame), r.want);
    }
}

TEST(ParseRate, EveryRowByFractionAndByAlias)
{
    for (const auto& row : RateTable) {
        const std::string fraction = std::to_string(row.num) + "/" + std::to_string(row.den);
        SCOPED_TRACE(fraction);
        expectRate(parseRate(fraction, false), {row.num, row.den, false});
        expectRate(parseRate(fraction, true), row.dropFrameAllowed ? Want{row.num, row.den, true} : kNothing);
        for (const char* alias : row.aliases) {
            // Unused alias slots are null, and building a std::string from a null pointer is
            // undefined.
            if (!alias) continue;
            expectRate(parseRate(alias, false), {row.num, row.den, false});
            // A trailing zero must not change the match: "23.98" becomes "23.980". This holds for
            // aliases with a decimal point; "25" would turn into "250".
            expectRate(parseRate(std::string(alias) + "0", false), {row.num, row.den, false});
        }
    }
}

TEST(ParseSpeedRate, DropFrameSuffixes)
{
    struct Row {
        const char* text;
        Want want;
    };
    // The drop-frame flag is read from the text here instead of being passed in. The suffix may be
    // in either case and may follow blanks and a single dash. Without a suffix the rate is
    // non-drop, and a suffix without a rate is refused.
    const Row rows[] = {
        {"29.97DF", {30000, 1001, true}},
        {"29.97 ndf", {30000, 1001, false}},
        {"29.97-NDF", {30000, 1001, false}},
        {"29.97 - df", {30000, 1001, true}},
        {"25 ND", {25, 1, false}},
        {"59.94Df", {60000, 1001, true}},
        {"30000/1001 DF", {30000, 1001, true}},
        {" 23.976 ", {24000, 1001, false}},
        {"25DF", kNothing},  // 25 has no drop frame
        {"DF", kNothing},
        {"29.97--DF", kNothing},
        {"", kNothing},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        expectRate(parseSpeedRate(r.text), r.want);
    }
}

TEST(RateHelpers, ParseFpsText)
{
    // Starts at a value no parse produces, so that an output left unwritten would show.
    float fps = -1;
    EXPECT_TRUE(ParseFpsText("29.97DF", fps));
    // The result is the exact table rate, not the typed decimal: 29.97f is further from 30000/1001
    // than EXPECT_FLOAT_EQ's four units in the last place.
    EXPECT_FLOAT_EQ(fps, 30000.0f / 1001.0f);
    // The return value is the drop-frame flag, not success. It is false for a valid 23.976 as well
    // as for unreadable text, and the two differ in fps, which is 0 after a failure.
    EXPECT_FALSE(ParseFpsText("23.976", fps));
    EXPECT_FLOAT_EQ(fps, 24000.0f / 1001.0f);
    EXPECT_FALSE(ParseFpsText("fast", fps));
    EXPECT_EQ(fps, 0.0f);
}

TEST(RateHelpers, NtscBaseEditRateAndText)
{
    struct Row {
        float fps;
        bool ntsc;
        int32_t base;
        std::pair<int32_t, int32_t> editRate;
        const char* text;
    };
    // The helpers treat rates outside the table differently. 17.995 has timecode base 18, but its
    // edit rate and text are cut to 17, while 17.5 gives 17 throughout. 1e20 does not fit an
    // int32_t and is held at its maximum.
    const Row rows[] = {
        {23.976f, true, 24, {24000, 1001}, "23.98"},
        {29.97f, true, 30, {30000, 1001}, "29.97"},
        {47.952f, true, 48, {48000, 1001}, "47.95"},
        {59.94f, true, 60, {60000, 1001}, "59.94"},
        {95.904f, true, 96, {96000, 1001}, "95.90"},
        {119.88f, true, 120, {120000, 1001}, "119.88"},
        {239.76f, true, 240, {240000, 1001}, "239.76"},
        {25.0f, false, 25, {25, 1}, "25"},
        {24.5f, false, 24, {24, 1}, "24"},
        {17.995f, false, 18, {17, 1}, "17"},
        {17.5f, false, 17, {17, 1}, "17"},
        {0.0f, false, 0, {0, 1}, "0"},
        {kNaN, false, 0, {0, 1}, "0"},  // defined answers for garbage, never undefined behaviour
        {1e20f, false, std::numeric_limits<int32_t>::max(), {std::numeric_limits<int32_t>::max(), 1}, "2147483647"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fps);
        EXPECT_EQ(IsNtscRate(r.fps), r.ntsc);
        EXPECT_EQ(GetTimecodeBase(r.fps), r.base);
        // Compares numerator and denominator together, so an NTSC rate must keep its 1001.
        EXPECT_EQ(GetExportEditRate(r.fps), r.editRate);
        EXPECT_EQ(FpsToString(r.fps), r.text);
    }
}
