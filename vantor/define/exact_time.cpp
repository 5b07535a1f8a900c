#include "define/exact_time.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

namespace sync_timecode {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

uint64_t magnitude(int64_t v)
{
    // Well defined for the smallest value too.
    return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

uint64_t gcdUnsigned(uint64_t a, uint64_t b)
{
    while (b != 0) {
        const uint64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Greatest common divisor of |a| and |b|; 0 only when both are 0. Callers pass at
// least one operand that fits in 63 bits, so the result always fits in int64.
int64_t gcd64(int64_t a, int64_t b)
{
    return static_cast<int64_t>(gcdUnsigned(magnitude(a), magnitude(b)));
}

}  // namespace

int64_t checkedAdd(int64_t a, int64_t b)
{
    // For b < 0 the bound -(2^63 - 1) - b is written so that it never overflows, even for b = -2^63.
    if ((b > 0 && a > kMax - b) || (b < 0 && a < -kMax - b)) throw std::overflow_error("time addition");
    return a + b;
}

int64_t checkedMultiply(int64_t a, int64_t b)
{
    if (b <= 0 || a > kMax / b || a < -kMax / b) throw std::overflow_error("time multiplication");
    return a * b;
}

Time::Time(int64_t value, int64_t scale)
{
    if (scale < 1 || value == kMin) throw std::overflow_error("invalid time");
    if (value == 0) return;  // 0/1
    const int64_t g = gcd64(value, scale);
    value_ = value / g;
    scale_ = scale / g;
}

Time::Time(double seconds) : Time(fromSeconds(seconds)) {}

Time Time::fromSeconds(double seconds)
{
    constexpr double kLimit = 9.223372036854776e18;  // 2^63
    const double micro = seconds * 1000000.0;
    if (!std::isfinite(micro) || micro >= kLimit || micro <= -kLimit) throw std::overflow_error("legacy seconds");
    // std::round rounds halves away from zero; the result lies strictly inside ±2^63.
    return Time(static_cast<int64_t>(std::round(micro)), 1000000);
}

Time Time::fromFrames(int64_t frames, const Rate& rate)
{
    if (!rate.isValid()) throw std::invalid_argument("timecode rate");
    const int64_t g = gcd64(frames, rate.num);  // rate.num > 0, so g >= 1
    return Time(checkedMultiply(frames / g, rate.den), rate.num / g);
}

Time Time::operator+(const Time& other) const
{
    const int64_t g = gcd64(scale_, other.scale_);
    const int64_t left = checkedMultiply(value_, other.scale_ / g);
    const int64_t right = checkedMultiply(other.value_, scale_ / g);
    const int64_t scale = checkedMultiply(scale_, other.scale_ / g);
    return Time(checkedAdd(left, right), scale);
}

Time Time::operator-(const Time& other) const
{
    // value is never the smallest 64-bit value, so the negation is safe.
    return *this + Time(-other.value_, other.scale_);
}

bool Time::operator<(const Time& other) const
{
    if (value_ < 0 && other.value_ >= 0) return true;
    if (other.value_ < 0 && value_ >= 0) return false;

    // Same sign: compare the continued-fraction expansions of the magnitudes term by
    // term. No product is formed, so nothing can overflow.
    bool inverted = value_ < 0;
    uint64_t p = magnitude(value_), q = static_cast<uint64_t>(scale_);
    uint64_t r = magnitude(other.value_), s = static_cast<uint64_t>(other.scale_);
    for (;;) {
        const uint64_t a = p / q, b = r / s;
        if (a != b) return inverted ? a > b : a < b;
        p %= q;
        r %= s;
        if (p == 0 && r == 0) return false;
        if (p == 0) return !inverted;
        if (r == 0) return inverted;
        // Continue with the reciprocals of the fractional parts.
        std::swap(p, q);
        std::swap(r, s);
        inverted = !inverted;
    }
}

double Time::toSeconds() const
{
    return static_cast<double>(value_) / static_cast<double>(scale_);
}

int64_t Time::rescale(int64_t newScale) const
{
    if (newScale < 1) throw std::invalid_argument("time scale");
    // value * newScale / scale, nearest with halves away from zero. Both factors are
    // below 2^63, so the product and the rounding addend fit in 128 bits.
    using u128 = unsigned __int128;
    const u128 product = static_cast<u128>(magnitude(value_)) * static_cast<u128>(newScale);
    const u128 quotient = (product + static_cast<u128>(scale_ / 2)) / static_cast<u128>(scale_);
    if (quotient > static_cast<u128>(kMax)) throw std::overflow_error("time rescale");
    const auto result = static_cast<int64_t>(quotient);
    return value_ < 0 ? -result : result;
}

int64_t Time::toTicks(const Rate& rate) const
{
    if (!rate.isValid()) throw std::invalid_argument("timecode rate");
    return rescale(rate.num);
}

int64_t Time::toFrames(const Rate& rate) const
{
    // Ticks are rounded to nearest first; whole frames are then counted (truncating toward zero).
    return toTicks(rate) / rate.den;
}

int64_t Time::toEditUnits(const Rate& editRate) const
{
    if (!editRate.isValid()) throw std::invalid_argument("edit rate");
    const int64_t g = gcd64(value_, editRate.den);
    return Time(value_ / g, checkedMultiply(scale_, editRate.den / g)).rescale(editRate.num);
}

std::string Time::toRationalString() const
{
    return fmt::format("{}/{}s", value_, scale_);
}

bool rangesOverlap(const Time& startA, const Time& lengthA, const Time& startB, const Time& lengthB,
                   const Rate& rate, int32_t tolerance)
{
    if (lengthA.value() < 0 || lengthB.value() < 0 || tolerance < 0) return false;
    const int64_t endB = (startB + lengthB).toEditUnits(rate);
    const int64_t endA = (startA + lengthA).toEditUnits(rate);
    const int64_t beginB = startB.toEditUnits(rate);
    const int64_t beginA = startA.toEditUnits(rate);
    const int64_t lo = std::max(beginA, beginB);
    const int64_t hi = std::min(endA, endB);
    return lo < hi && lo <= kMax - tolerance && lo + tolerance < hi;
}

}  // namespace sync_timecode
