#include "define/exact_time.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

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

// Binary (Stein's) algorithm: shifts and subtractions, no division.
uint64_t gcdUnsigned(uint64_t a, uint64_t b)
{
    if (a == 0) return b;
    if (b == 0) return a;
    const int shift = std::countr_zero(a | b);
    a >>= std::countr_zero(a);
    do {
        b >>= std::countr_zero(b);
        // Smaller and larger without a branch: the comparison is unpredictable.
        const uint64_t low = std::min(a, b);
        b = std::max(a, b) - low;
        a = low;
    } while (b != 0);
    return a << shift;
}

// The bodies of checkedAdd and checkedMultiply, inlined where sums are made.
inline int64_t sumWithin(int64_t a, int64_t b)
{
    // For b < 0 the bound -(2^63 - 1) - b is written so that it never overflows, even for b = -2^63.
    if ((b > 0 && a > kMax - b) || (b < 0 && a < -kMax - b)) throw std::overflow_error("time addition");
    return a + b;
}

inline int64_t productWithin(int64_t a, int64_t b)
{
    // For b > 0, a <= kMax / b and a >= -kMax / b (integer division) say exactly that
    // |a * b| <= kMax; the product of two 64-bit values always fits in 128 bits.
    const __int128 product = static_cast<__int128>(a) * b;
    if (b <= 0 || product > kMax || product < -kMax) throw std::overflow_error("time multiplication");
    return static_cast<int64_t>(product);
}

// Greatest common divisor of |a| and |b|; 0 only when both are 0. Callers pass at
// least one operand that fits in 63 bits, so the result always fits in int64.
int64_t gcd64(int64_t a, int64_t b)
{
    return static_cast<int64_t>(gcdUnsigned(magnitude(a), magnitude(b)));
}

}  // namespace

int64_t checkedAdd(int64_t a, int64_t b) { return sumWithin(a, b); }

int64_t checkedMultiply(int64_t a, int64_t b) { return productWithin(a, b); }

Time::Time(Reduced, int64_t value, int64_t scale) : value_(value), scale_(scale) {}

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
    const int64_t left = productWithin(value_, other.scale_ / g);
    const int64_t right = productWithin(other.value_, scale_ / g);
    const int64_t scale = productWithin(scale_, other.scale_ / g);
    const int64_t sum = sumWithin(left, right);
    if (sum == 0) return Time();
    // Both operands are reduced, so the sum has no factor in common with
    // scale_ / g or other.scale_ / g: whatever it shares with the new scale
    // divides g. One small gcd instead of one with the whole scale.
    const int64_t common = g == 1 ? 1 : gcd64(sum, g);
    if (common == 1) return Time(Reduced{}, sum, scale);
    return Time(Reduced{}, sum / common, scale / common);
}

Time Time::operator-(const Time& other) const
{
    // value is never the smallest 64-bit value, so the negation is safe, and it
    // leaves the fraction in lowest terms.
    return *this + Time(Reduced{}, -other.value_, other.scale_);
}

bool Time::operator<(const Time& other) const
{
    // a/b < c/d exactly when a*d < c*b, the scales being positive. Values and
    // scales lie within ±(2^63 - 1), so each product fits in 127 bits.
    return static_cast<__int128>(value_) * other.scale_ < static_cast<__int128>(other.value_) * scale_;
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
