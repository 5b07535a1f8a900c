/*
 * Turns a frame rate given as a float or as text into a Rate that RateTable lists, or into nothing
 * when no row fits. Text is compared as exact integer fractions: parseSpeedRate takes off the
 * drop-frame suffix, then parseRate reads the rest and walks the rows. Floats go through findRate,
 * which allows small deviations, and resolveRate, which widens the search with a hint. The global
 * functions at the end build on these, some with a truncated whole number for unlisted rates.
 */
#include "define/frame_rate.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace sync_timecode {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Indexed by the exponent. 10^18 is the largest power of ten that fits in int64_t, which is why
// readDecimal stops at 18 fraction digits.
constexpr int64_t kPowersOfTen[19] = {
    1LL,
    10LL,
    100LL,
    1000LL,
    10000LL,
    100000LL,
    1000000LL,
    10000000LL,
    100000000LL,
    1000000000LL,
    10000000000LL,
    100000000000LL,
    1000000000000LL,
    10000000000000LL,
    100000000000000LL,
    1000000000000000LL,
    10000000000000000LL,
    100000000000000000LL,
    1000000000000000000LL,
};

bool isBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool allDigits(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A non-negative decimal integer that occupies the whole text: digits only, no sign.
std::optional<int64_t> readUnsigned(std::string_view text)
{
    // std::from_chars would accept a leading minus, so the digit check has to come first; it also
    // turns away empty text.
    if (!allDigits(text)) return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

struct Fraction {
    int64_t num = 0;
    int64_t den = 1;
};

// "I.F" as (I * 10^digits + F) / 10^digits, unreduced; 1 to 18 fraction digits.
std::optional<Fraction> readDecimal(std::string_view integerPart, std::string_view fractionPart)
{
    if (fractionPart.size() < 1 || fractionPart.size() > 18) return std::nullopt;
    const auto fraction = readUnsigned(fractionPart);
    const auto integer = readUnsigned(integerPart);
    if (!fraction || !integer) return std::nullopt;
    const int64_t power = kPowersOfTen[fractionPart.size()];
    // This is the overflow condition of the next line solved for the integer part. It cannot
    // overflow itself, because the fraction is below power and kMax - fraction stays positive.
    if (*integer > (kMax - *fraction) / power) return std::nullopt;
    return Fraction{*integer * power + *fraction, power};
}

int64_t gcd(int64_t a, int64_t b)
{
    while (b != 0) {
        const int64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// parseRate compares num and den directly, so equal rates must end up with equal fields:
// 23976/1000 becomes 2997/125. A zero numerator gives 0/1, as gcd(0, den) is den.
Fraction reduce(Fraction f)
{
    const int64_t g = gcd(f.num, f.den);
    if (g > 1) {
        f.num /= g;
        f.den /= g;
    }
    return f;
}

std::optional<Fraction> readAlias(const char* alias)
{
    const std::string_view text(alias);
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return readDecimal(text.substr(0, dot), text.substr(dot + 1));
}

float aliasValue(const char* alias)
{
    float value = 0;
    std::from_chars(alias, alias + std::strlen(alias), value);
    return value;
}

// Copies the flag without a test, so callers must have checked dropFrameAllowed already.
Rate rateOf(const RateRow& row, bool dropFrame)
{
    return Rate{row.num, row.den, row.nominalFPS, dropFrame};
}

// num/den written with exactly `digits` fraction digits as one integer (truncated),
// and whether the rest rounds it up (half up). Nothing when it would exceed 64 bits.
std::optional<std::pair<int64_t, bool>> expandDecimal(int64_t num, int64_t den, size_t digits)
{
    int64_t value = num / den;
    int64_t rest = num % den;
    // Long division, one digit per turn. 30000/1001 with 5 digits starts at 29 and ends at
    // 2997002; the remainder is more than half of den, so the rounded form is 2997003.
    for (size_t i = 0; i < digits; ++i) {
        const int64_t digit = rest * 10 / den;
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
        rest = rest * 10 % den;
    }
    return std::make_pair(value, rest * 2 >= den);
}

}  // namespace

bool Rate::isValid() const
{
    for (const auto& row : RateTable) {
        if (row.num == num && row.den == den && row.nominalFPS == nominalFPS)
            return !isDF || row.dropFrameAllowed;
    }
    return false;
}

std::optional<Rate> findRate(float fps, bool dropFrame)
{
    if (!std::isfinite(fps) || fps <= 0.0f) return std::nullopt;
    // Narrow enough to keep 23.976 and 24 apart. Aliases stretch a row's reach: 23.984 is 0.008
    // from 24000/1001 but only 0.004 from 23.98.
    constexpr float kWindow = 0.005f;
    for (const auto& row : RateTable) {
        if (dropFrame && !row.dropFrameAllowed) continue;
        const float exact = static_cast<float>(row.num) / static_cast<float>(row.den);
        bool match = std::fabs(fps - exact) < kWindow;
        for (const char* alias : row.aliases) {
            if (match) break;
            if (alias) match = std::fabs(fps - aliasValue(alias)) < kWindow;
        }
        if (match) return rateOf(row, dropFrame);
    }
    return std::nullopt;
}

std::optional<Rate> resolveRate(float fps, bool isDF, std::optional<Rate> hint)
{
    if (auto rate = findRate(fps, isDF)) return rate;
    if (!std::isfinite(fps) || fps <= 0.0f) return std::nullopt;

    // The hint counts only when fps rounds to its nominal rate and lies within 1% of that rate.
    // For 29.9 and a hint of 30000/1001 the distance is 0.07 against a limit of 0.3, so the hint
    // is taken; without it 29.9 has no answer.
    if (hint && fps <= static_cast<float>(std::numeric_limits<int32_t>::max()) && hint->den != 0 &&
        hint->nominalFPS == static_cast<int32_t>(std::lround(fps))) {
        const float hintFps = static_cast<float>(hint->num) / static_cast<float>(hint->den);
        if (std::fabs(fps - hintFps) <= static_cast<float>(hint->nominalFPS) / 100.0f) {
            Rate candidate = *hint;
            // The caller's flag replaces the hint's, so the row has to be checked again.
            candidate.isDF = isDF;
            if (candidate.isValid()) return candidate;
        }
    }

    // 240 is the highest rate in the table; anything above becomes n = 0 and fails the next test.
    // 25.015 misses findRate but gives 25 here. Integer rows do not allow drop frame, so with isDF
    // set this step finds nothing.
    const int32_t n = fps <= 240.0f ? static_cast<int32_t>(std::lround(fps)) : 0;
    if (std::fabs(fps - static_cast<float>(n)) <= 0.02f) {
        const Rate candidate{n, 1, n, isDF};
        if (candidate.isValid()) return candidate;
    }
    return std::nullopt;
}

std::optional<Rate> parseRate(std::string_view input, bool dropFrame)
{
    const std::string_view text = trim(input);
    const bool hasSlash = text.find('/') != std::string_view::npos;
    size_t fractionDigits = 0;
    Fraction value;

    if (hasSlash) {
        const auto slash = text.find('/');
        const auto num = readUnsigned(trim(text.substr(0, slash)));
        const auto den = readUnsigned(trim(text.substr(slash + 1)));
        if (!num || !den || *den == 0) return std::nullopt;
        value = {*num, *den};
    } else if (const auto dot = text.find('.'); dot != std::string_view::npos) {
        const auto decimal = readDecimal(text.substr(0, dot), text.substr(dot + 1));
        if (!decimal) return std::nullopt;
        value = *decimal;
        fractionDigits = text.size() - dot - 1;
    } else {
        const auto whole = readUnsigned(text);
        if (!whole) return std::nullopt;
        value = {*whole, 1};
    }

    // Kept before reducing, because the expansion test at the end compares the digits as written.
    const int64_t unreducedNum = value.num;
    const Fraction reduced = reduce(value);

    for (const auto& row : RateTable) {
        if (dropFrame && !row.dropFrameAllowed) continue;
        if (reduced.num == row.num && reduced.den == row.den) return rateOf(row, dropFrame);
        // A written fraction must equal the rate itself: 2997/100 is refused although 29.97 is an
        // alias.
        if (hasSlash) continue;
        for (const char* alias : row.aliases) {
            if (!alias) continue;
            const auto aliasFraction = readAlias(alias);
            if (!aliasFraction) continue;
            const Fraction a = reduce(*aliasFraction);
            if (a.num == reduced.num && a.den == reduced.den) return rateOf(row, dropFrame);
        }
    }

    // A longer decimal such as 29.97003 names the rate whose expansion it is,
    // truncated or rounded half up, when exactly one row fits.
    if (hasSlash || fractionDigits < 3) return std::nullopt;
    std::optional<Rate> found;
    for (const auto& row : RateTable) {
        if (dropFrame && !row.dropFrameAllowed) continue;
        const auto expansion = expandDecimal(row.num, row.den, fractionDigits);
        if (!expansion) continue;
        const auto [truncated, roundsUp] = *expansion;
        const bool match = unreducedNum == truncated || (roundsUp && truncated < kMax && unreducedNum == truncated + 1);
        if (!match) continue;
        if (found) return std::nullopt;  // ambiguous
        found = rateOf(row, dropFrame);
    }
    return found;
}

std::optional<Rate> parseSpeedRate(std::string_view input)
{
    std::string_view text = trim(input);
    bool dropFrame = false;
    // NDF has to be tried before DF: 25NDF also ends in DF and would otherwise be read as drop
    // frame with 25N left over.
    for (const char* suffix : {"NDF", "ND", "DF"}) {
        const size_t length = std::strlen(suffix);
        if (text.size() < length) continue;
        const std::string_view tail = text.substr(text.size() - length);
        bool equal = true;
        for (size_t i = 0; i < length; ++i) {
            char c = tail[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != suffix[i]) equal = false;
        }
        if (!equal) continue;
        dropFrame = std::strcmp(suffix, "DF") == 0;
        text = trim(text.substr(0, text.size() - length));
        // 29.97-NDF leaves "29.97-" once the suffix is cut, and parseRate accepts no dash.
        if (!text.empty() && text.back() == '-') text = trim(text.substr(0, text.size() - 1));
        break;
    }
    // 25DF gives nothing, since the row for 25 does not allow drop frame.
    return parseRate(text, dropFrame);
}

}  // namespace sync_timecode

namespace {

// Truncation toward zero that stays defined for NaN and out-of-range values.
int32_t truncateToInt32(float value)
{
    if (!std::isfinite(value)) return 0;
    // As a float this constant is rounded to 2^31, one more than int32_t holds, so the comparison
    // has to include equality.
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

// A false result does not tell an unreadable text from a non-drop rate; callers have to look at
// fps for 0.
bool ParseFpsText(const std::string& text, float& fps)
{
    if (const auto rate = sync_timecode::parseSpeedRate(text)) {
        fps = static_cast<float>(rate->num) / static_cast<float>(rate->den);
        return rate->isDF;
    }
    fps = 0;
    return false;
}

bool IsNtscRate(float fps)
{
    const auto rate = sync_timecode::findRate(fps, false);
    return rate && rate->den == 1001;
}

// A listed rate answers from its row, so 29.97 gives 30. An unlisted 14.995 truncates to 14 and is
// raised to 15, while 12.5 stays 12; NaN and infinities give 0.
int32_t GetTimecodeBase(float fps)
{
    if (const auto rate = sync_timecode::findRate(fps, false)) return rate->nominalFPS;
    const int32_t whole = truncateToInt32(fps);
    if (!std::isfinite(fps)) return whole;
    const float rest = fps - std::trunc(fps);
    return rest > 0.99f && whole < std::numeric_limits<int32_t>::max() ? whole + 1 : whole;
}

std::pair<int32_t, int32_t> GetExportEditRate(float fps)
{
    if (const auto rate = sync_timecode::findRate(fps, false)) return {rate->num, rate->den};
    return {truncateToInt32(fps), 1};
}

// 24000/1001 is shown as 23.98. The exact value of every 1001 row yields one of that row's
// aliases, so parseRate can read it back; an unlisted 12.5 loses its fraction and gives 12.
std::string FpsToString(float fps)
{
    if (IsNtscRate(fps)) {
        // Rounded to hundredths; NTSC rates lie between 23.9 and 240, so this is positive.
        const long hundredths = std::lround(fps * 100.0f);
        return fmt::format("{}.{:02}", hundredths / 100, hundredths % 100);
    }
    return fmt::format("{}", truncateToInt32(fps));
}
