// Exact rational time: construction, checked arithmetic, exact comparison,
// rescaling and frame/edit-unit conversions, checked against 128-bit arithmetic
// near the 64-bit limits.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "define/exact_time.h"

using sync_timecode::checkedAdd;
using sync_timecode::checkedMultiply;
using sync_timecode::Rate;
using sync_timecode::rangesOverlap;
using sync_timecode::Time;

namespace {

using i128 = __int128;
// Time accepts values only from -kMax to kMax, so kMin appears below chiefly as an input that must
// be refused. The symmetric range means that negating a stored value cannot overflow.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// The first two numbers give the exact rate as a fraction, 30000/1001 being about 29.97 frames per
// second. The third is the nominal whole-number rate.
const Rate k25{25, 1, 25, false};
const Rate k2997{30000, 1001, 30, false};
const Rate k23976{24000, 1001, 24, false};

// Runs fn and expects an exception of exactly kind E with the given text.
template <typename E>
void expectError(const std::function<void()>& fn, const std::string& text)
{
    // ADD_FAILURE records the failure without throwing, so a call that returns normally is
    // reported once and does not run into the handlers below.
    try {
        fn();
        ADD_FAILURE() << "no exception, expected \"" << text << "\"";
    } catch (const E& e) {
        // The text is a std::string, so this compares characters and not pointers. The exact
        // wording matters because it tells which checked step refused the input.
        EXPECT_EQ(e.what(), text);
    } catch (const std::exception& e) {
        // overflow_error and invalid_argument are not derived from each other, so mixing them up
        // ends here with the actual text shown.
        ADD_FAILURE() << "wrong exception kind: " << e.what();
    }
}

// Checks the stored parts instead of using ==, so that the reduction to lowest terms is tested as
// well: a result kept as 2/4 would fail where 1/2 is wanted.
void expectTime(const Time& t, int64_t value, int64_t scale)
{
    EXPECT_EQ(t.value(), value);
    EXPECT_EQ(t.scale(), scale);
}

// Euclid's algorithm on magnitudes, so a negative numerator gives a positive divisor. For a zero
// numerator it returns the other argument: gcd128(0, 1) is 1, which lets 0/1 pass as lowest terms.
i128 gcd128(i128 a, i128 b)
{
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        const i128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// The lower bound is -kMax and not kMin, matching the range Time accepts. A result of exactly
// -2^63 therefore counts as an overflow here, although int64_t could hold it.
bool fits(i128 v)
{
    return v >= -static_cast<i128>(kMax) && v <= static_cast<i128>(kMax);
}

// Values that stress the 64-bit limits: extremes, powers of two, primes near 2^63, and random ones.
class NearLimitValues {
public:
    // A fixed seed repeats the same draws in every run of a build, so a failing pair can be
    // reproduced.
    explicit NearLimitValues(uint64_t seed) : rng_(seed) {}

    int64_t value()
    {
        static const int64_t special[] = {0,
                                          1,
                                          -1,
                                          2,
                                          -2,
                                          kMax,
                                          -kMax,
                                          kMax - 1,
                                          -(kMax - 1),
                                          kMax / 2,
                                          -(kMax / 2),
                                          kMax / 2 + 1,
                                          int64_t{1} << 62,
                                          -(int64_t{1} << 62),
                                          int64_t{1} << 32,
                                          3037000499,  // floor(sqrt(2^63 - 1))
                                          3037000500,
                                          9223372036854775783,  // largest prime below 2^63
                                          -9223372036854775783,
                                          30000,
                                          1001,
                                          48000};
        switch (rng_() % 4) {
        case 0:
            return special[rng_() % std::size(special)];
        case 1: {  // full range except the smallest value
            int64_t v = static_cast<int64_t>(rng_());
            // The cast can produce any 64-bit pattern, and Time refuses kMin, so that one value is
            // replaced.
            return v == kMin ? kMax : v;
        }
        case 2: {  // close to the limits
            // The distance is at most 99999, which keeps both results inside -kMax to kMax. A
            // further random bit picks the end of the range.
            const int64_t d = static_cast<int64_t>(rng_() % 100000);
            return (rng_() & 1) ? kMax - d : -kMax + d;
        }
        default: {  // mid-sized
            // Uniform 64-bit numbers are almost all huge. Shifting by 0 to 62 bits gives every
            // order of magnitude a share: a shift of 62, for example, leaves only 0 to 3.
            const int64_t v = static_cast<int64_t>(rng_() >> (rng_() % 63));
            return (rng_() & 1) ? v : -v;
        }
        }
    }

    // Draws from value() so that scales reach the same extremes, then drops the sign and turns 0
    // into 1, because Time throws on a scale below 1.
    int64_t scale()
    {
        int64_t v = value();
        if (v < 0) v = -v;
        return v == 0 ? 1 : v;
    }

private:
    std::mt19937_64 rng_;
};

}  // namespace

TEST(ExactTime, ConstructionReducesAndRejectsInvalid)
{
    struct Row {
        int64_t value, scale, wantValue, wantScale;
    };
    // Each fraction must come out divided by its greatest common divisor: 6/4 loses the factor 2
    // and becomes 3/2. The sign stays in the value, and zero takes the scale 1 whatever scale it
    // was given.
    const Row rows[] = {
        {6, 4, 3, 2},
        {-6, 4, -3, 2},
        {0, 7, 0, 1},
        {kMax, kMax, 1, 1},
        {-kMax, kMax, -1, 1},
        {kMax, 1, kMax, 1},
        {1001, 30000, 1001, 30000},
        {48000 * 3600LL, 48000, 3600, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.value) + "/" + std::to_string(r.scale));
        expectTime(Time(r.value, r.scale), r.wantValue, r.wantScale);
    }
    expectTime(Time(), 0, 1);

    // A bad scale is reported as overflow_error too, not as invalid_argument, which rescale uses
    // for a bad target scale.
    expectError<std::overflow_error>([] { Time(1, 0); }, "invalid time");
    expectError<std::overflow_error>([] { Time(1, -5); }, "invalid time");
    expectError<std::overflow_error>([] { Time(kMin, 1); }, "invalid time");
    expectError<std::overflow_error>([] { Time(5, kMin); }, "invalid time");
}

TEST(ExactTime, FromSecondsHasMicrosecondResolution)
{
    struct Row {
        double seconds;
        int64_t value, scale;
    };
    // Seconds are rounded to whole microseconds and then reduced: 1.5 becomes 1500000/1000000,
    // stored as 3/2, while 0.0000004 is 0.4 microseconds and rounds to zero.
    const Row rows[] = {
        {1.5, 3, 2},
        {0.0000005, 1, 1000000},    // the half rounds away from zero
        {-0.0000005, -1, 1000000},
        {0.0000004, 0, 1},
        {0.0, 0, 1},
        {-2.25, -9, 4},
        {1e12, 1000000000000, 1},  // 1e18 microseconds still fits
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.seconds);
        expectTime(Time::fromSeconds(r.seconds), r.value, r.scale);
        // The constructor taking a double must give the same result as the named function,
        // rounding included.
        EXPECT_EQ(Time(r.seconds), Time::fromSeconds(r.seconds));
    }
    const double inf = std::numeric_limits<double>::infinity();
    // 1e13 seconds are 1e19 microseconds, above kMax at about 9.22e18, and the last value lands
    // right at about 2^63. NaN needs its own entry because it compares false with every limit, so
    // a plain "too large" test would miss it.
    for (double bad : {std::nan(""), inf, -inf, 1e13, -1e13, 9.223372036854776e12}) {
        SCOPED_TRACE(bad);
        expectError<std::overflow_error>([bad] { Time::fromSeconds(bad); }, "legacy seconds");
    }
}

TEST(ExactTime, CheckedAddAndMultiplyMatch128BitReference)
{
    NearLimitValues gen(20240601);
    for (int i = 0; i < 20000; ++i) {
        const int64_t a = gen.value(), b = gen.value();
        SCOPED_TRACE(std::to_string(a) + " , " + std::to_string(b));

        const i128 sum = static_cast<i128>(a) + b;
        // The sum is exact in 128 bits. Adding 0 cannot fail, and a positive b can only pass the
        // upper limit, a negative b only the lower one, which is -kMax.
        const bool addFails = (b > 0 && sum > kMax) || (b < 0 && sum < -static_cast<i128>(kMax));
        if (addFails)
            expectError<std::overflow_error>([&] { checkedAdd(a, b); }, "time addition");
        else
            EXPECT_EQ(checkedAdd(a, b), static_cast<int64_t>(sum));

        const i128 product = static_cast<i128>(a) * b;
        // The second operand has to be positive: 5 times -1 is expected to throw although -5 would
        // fit. The first operand may have either sign.
        if (b <= 0 || !fits(product))
            expectError<std::overflow_error>([&] { checkedMultiply(a, b); }, "time multiplication");
        else
            EXPECT_EQ(checkedMultiply(a, b), static_cast<int64_t>(product));
        // Stops at the first bad pair, since one broken rule could otherwise print thousands of
        // messages.
        if (HasFailure()) return;
    }
    // The smallest value as second operand must be handled without overflow of its own.
    EXPECT_EQ(checkedAdd(kMax, kMin), -1);
    expectError<std::overflow_error>([] { checkedAdd(-1, kMin); }, "time addition");
}

TEST(ExactTime, AdditionSubtractionExamples)
{
    expectTime(Time(1, 3) + Time(1, 6), 1, 2);
    expectTime(Time(1, 2) - Time(1, 2), 0, 1);
    expectTime(Time(1001, 30000) + Time(1001, 30000), 1001, 15000);
    expectTime(Time(-1, 25) - Time(1, 25), -2, 25);
    // Both scales are 1, so no multiplication can fail and only the sum of the numerators
    // overflows. Subtraction reports its overflow under the same "time addition" text.
    expectError<std::overflow_error>([] { Time(kMax, 1) + Time(1, 1); }, "time addition");
    expectError<std::overflow_error>([] { Time(-kMax, 1) - Time(1, 1); }, "time addition");
    // Scales whose product does not fit fail even when the sum would be small.
    expectError<std::overflow_error>([] { Time(1, kMax) + Time(1, kMax - 1); }, "time multiplication");

    // Sums that reduce by part or all of the scales' common factor, negative
    // operands, and operands at the 64-bit limits.
    struct Row {
        Time a, b;
        int64_t value, scale;
    };
    // For 1/10 + 1/15 the scales share the factor 5, so the common scale is 30 and the numerators
    // become 3 and 2. The sum 5/30 then reduces to 1/6.
    const Row rows[] = {
        {Time(1, 10), Time(1, 15), 1, 6},           // 5/30: the common factor 5 goes
        {Time(5, 6), Time(1, 6), 1, 1},             // the whole scale goes
        {Time(7, 12), Time(5, 18), 31, 36},         // nothing goes
        {Time(-1, 3), Time(-1, 6), -1, 2},          // negative sum
        {Time(-1, 4), Time(1, 4), 0, 1},            // zero is 0/1
        {Time(-5, 6), Time(1, 3), -1, 2},           // mixed signs
        {Time(kMax - 1, 1), Time(1, 1), kMax, 1},   // the largest value
        {Time(-kMax + 1, 1), Time(-1, 1), -kMax, 1},
        {Time(1, kMax - 1), Time(1, kMax - 1), 1, (kMax - 1) / 2},  // common factor of 2^63 - 2
        {Time(kMax, 2), Time(-kMax, 2), 0, 1},
        {Time(3, kMax), Time(-1, kMax), 2, kMax},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.a.toRationalString() + " + " + r.b.toRationalString());
        // Both orders are checked because the operands are scaled by different factors, so a
        // mistake on one side would show in only one of them.
        expectTime(r.a + r.b, r.value, r.scale);
        expectTime(r.b + r.a, r.value, r.scale);
    }
    // The exact answer, kMax/1, would fit. The numerators are added before the result is reduced,
    // though, and 2 * kMax does not fit, so an exception is expected.
    expectError<std::overflow_error>([] { Time(kMax, 2) + Time(kMax, 2); }, "time addition");
    // The numerators add up to exactly kMin, one below the accepted range.
    expectError<std::overflow_error>([] { Time(-kMax, 3) + Time(-1, 3); }, "time addition");
    // The common scale is 6, so kMax would have to be doubled. That step fails before any
    // addition, hence the multiplication text.
    expectError<std::overflow_error>([] { Time(kMax, 3) + Time(1, 2); }, "time multiplication");
    expectError<std::overflow_error>([] { Time(1, 3) - Time(kMax, 2); }, "time multiplication");
}

TEST(ExactTime, AdditionMatches128BitReference)
{
    NearLimitValues gen(7);
    int exact = 0;
    for (int i = 0; i < 20000; ++i) {
        const Time a(gen.value(), gen.scale()), b(gen.value(), gen.scale());
        SCOPED_TRACE(a.toRationalString() + " + " + b.toRationalString());
        // Brings both operands to the least common scale, as the addition is expected to do.
        // Multiplying by the full scales instead would predict overflows that dividing by the
        // common factor avoids.
        const i128 g = gcd128(a.scale(), b.scale());
        const i128 left = static_cast<i128>(a.value()) * (b.scale() / g);
        const i128 right = static_cast<i128>(b.value()) * (a.scale() / g);
        const i128 scale = static_cast<i128>(a.scale()) * (b.scale() / g);
        // Products are checked before the sum, so this case takes precedence when choosing the
        // expected text. A scale that does not fit counts as well, even if both numerators do.
        const bool multiplyFails = !fits(left) || !fits(right) || !fits(scale);
        if (multiplyFails) {
            expectError<std::overflow_error>([&] { (void)(a + b); }, "time multiplication");
        } else if (!fits(left + right)) {
            expectError<std::overflow_error>([&] { (void)(a + b); }, "time addition");
        } else {
            const Time sum = a + b;
            ++exact;
            // Same rational number, and in lowest terms.
            EXPECT_EQ(static_cast<i128>(sum.value()) * scale, (left + right) * sum.scale());
            // The equality above would also hold for an unreduced sum, so lowest terms need a
            // check of their own.
            EXPECT_EQ(gcd128(sum.value(), sum.scale()), 1);
            EXPECT_GE(sum.scale(), 1);
            // Subtraction undoes the addition (when its own intermediate products fit).
            try {
                EXPECT_EQ(sum - b, a);
            } catch (const std::overflow_error&) {
            }
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(exact, 1000);  // the generator reaches the exact path often enough to mean something
}

TEST(ExactTime, ComparisonExamples)
{
    struct Row {
        Time a, b;
        bool less;
    };
    // The hardest rows differ by almost nothing: for (kMax-1)/kMax against (kMax-2)/(kMax-1) the
    // cross products are (kMax-1)^2 and kMax^2 - 2*kMax, exactly 1 apart. Converted to double,
    // both fractions would be 1.
    const Row rows[] = {
        {Time(-1, 2), Time(1, 3), true},
        {Time(1, 3), Time(1, 3), false},
        {Time(2, 3), Time(3, 5), false},
        {Time(3, 5), Time(2, 3), true},
        {Time(-2, 3), Time(-3, 5), true},
        {Time(-3, 5), Time(-2, 3), false},
        {Time(0, 1), Time(0, 1), false},
        {Time(0, 1), Time(1, kMax), true},
        {Time(-1, kMax), Time(0, 1), true},
        {Time(5, 1), Time(9, 2), false},
        {Time(kMax - 1, kMax), Time(kMax - 2, kMax - 1), false},  // cross products need 126 bits
        {Time(kMax - 2, kMax - 1), Time(kMax - 1, kMax), true},
        {Time(-(kMax - 1), kMax), Time(-(kMax - 2), kMax - 1), true},
        {Time(kMax, kMax - 1), Time(kMax - 1, kMax - 2), true},  // just above 1
        {Time(-kMax, 1), Time(kMax, 1), true},
        {Time(kMax, 1), Time(-kMax, 1), false},
        {Time(kMax - 1, 1), Time(kMax, 1), true},
        {Time(-kMax, 1), Time(-(kMax - 1), 1), true},
        {Time(1, kMax), Time(1, kMax - 1), true},
        {Time(-1, kMax), Time(-1, kMax - 1), false},
        {Time(-1, kMax - 1), Time(-1, kMax), true},
        {Time(-kMax, kMax - 1), Time(-1, 1), true},
        // Equal values written differently compare equal: neither is less.
        {Time(6, 4), Time(3, 2), false},
        {Time(-10, 20), Time(-1, 2), false},
        {Time(kMax - 1, kMax - 1), Time(1, 1), false},
        {Time(0, kMax), Time(0, 1), false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.a.toRationalString() + " < " + r.b.toRationalString());
        EXPECT_EQ(r.a < r.b, r.less);
        if (r.a == r.b) EXPECT_FALSE(r.b < r.a);
    }
}

TEST(ExactTime, ComparisonMatches128BitCrossProducts)
{
    NearLimitValues gen(99);
    for (int i = 0; i < 50000; ++i) {
        const Time a(gen.value(), gen.scale());
        // Half of the pairs are close neighbours, where a naive comparison goes wrong.
        const Time b = (i % 2) ? Time(gen.value(), gen.scale())
                               : Time(a.value() == kMax ? a.value() - 1 : a.value() + 1,
                                      a.scale() == kMax ? a.scale() : a.scale() + 1);
        // Scales are positive, so cross-multiplying keeps the order, and each product stays below
        // 2^126. For a = 3/5 the neighbour is 4/6, stored as 2/3, which gives 3*3 = 9 against 2*5
        // = 10, so a is less.
        const i128 lhs = static_cast<i128>(a.value()) * b.scale();
        const i128 rhs = static_cast<i128>(b.value()) * a.scale();
        SCOPED_TRACE(a.toRationalString() + " vs " + b.toRationalString());
        EXPECT_EQ(a < b, lhs < rhs);
        EXPECT_EQ(b < a, rhs < lhs);
        EXPECT_EQ(a == b, lhs == rhs);
        EXPECT_EQ(a <= b, lhs <= rhs);
        if (HasFailure()) return;
    }
}

TEST(ExactTime, RescaleRoundsHalvesAwayFromZero)
{
    // rescale returns the number of 1/n second units, so a target scale of 1 asks for whole
    // seconds.
    EXPECT_EQ(Time(1, 2).rescale(1), 1);
    EXPECT_EQ(Time(-1, 2).rescale(1), -1);
    EXPECT_EQ(Time(1, 3).rescale(1), 0);
    EXPECT_EQ(Time(2, 3).rescale(1), 1);
    EXPECT_EQ(Time(-2, 3).rescale(1), -1);
    EXPECT_EQ(Time(kMax, 1).rescale(1), kMax);
    // The answer fits, but value times new scale needs about 126 bits on the way, so a 64-bit
    // product would not do.
    EXPECT_EQ(Time(kMax, kMax - 1).rescale(kMax - 1), kMax);
    // A target scale below 1 is a caller's mistake and gives invalid_argument, whereas a valid
    // scale with too large a result gives overflow_error.
    expectError<std::invalid_argument>([] { Time(1, 2).rescale(0); }, "time scale");
    expectError<std::invalid_argument>([] { Time(1, 2).rescale(-3); }, "time scale");
    expectError<std::overflow_error>([] { Time(kMax, 1).rescale(2); }, "time rescale");
    expectError<std::overflow_error>([] { Time(-kMax, 1).rescale(2); }, "time rescale");
}

TEST(ExactTime, RescaleMatches128BitReference)
{
    NearLimitValues gen(4242);
    for (int i = 0; i < 20000; ++i) {
        const Time t(gen.value(), gen.scale());
        const int64_t newScale = gen.scale();
        SCOPED_TRACE(t.toRationalString() + " -> 1/" + std::to_string(newScale));
        const bool negative = t.value() < 0;
        // Rounds the magnitude and restores the sign at the end, which makes halves go away from
        // zero on both sides. For -2/3 at scale 1 the quotient is 0 with rest 2; since 2*2 >= 3 it
        // becomes 1, and the result is -1.
        const i128 magnitude = negative ? -static_cast<i128>(t.value()) : t.value();
        const i128 product = magnitude * newScale;
        i128 q = product / t.scale();
        const i128 rest = product % t.scale();
        if (2 * rest >= t.scale()) ++q;  // halves away from zero
        // Tested after rounding, because the step up can itself push the quotient past kMax.
        if (q > kMax) {
            expectError<std::overflow_error>([&] { t.rescale(newScale); }, "time rescale");
        } else {
            EXPECT_EQ(t.rescale(newScale), static_cast<int64_t>(negative ? -q : q));
        }
        if (HasFailure()) return;
    }
}

TEST(ExactTime, FrameTickAndEditUnitConversions)
{
    // toFrames works in two steps: it rounds to ticks of 1/30000 second, then divides by 1001 and
    // drops the rest. One second is 30000 ticks, or 29.97 frames, which gives 29.
    EXPECT_EQ(Time(1, 1).toTicks(k2997), 30000);
    EXPECT_EQ(Time(1, 1).toFrames(k2997), 29);  // 30000 ticks are 29 whole frames
    EXPECT_EQ(Time(1001, 1000).toFrames(k2997), 30);
    EXPECT_EQ(Time(-1, 1).toFrames(k2997), -29);  // truncates toward zero
    EXPECT_EQ(Time(1, 50).toFrames(k25), 1);       // half a frame rounds up first
    EXPECT_EQ(Time(1, 2).toEditUnits(k25), 13);    // 12.5 rounds away from zero
    EXPECT_EQ(Time(-1, 2).toEditUnits(k25), -13);
    // toEditUnits rounds once, straight to the nearest frame, so the same second gives 30 here but
    // 29 from toFrames. The two are not interchangeable.
    EXPECT_EQ(Time(1, 1).toEditUnits(k2997), 30);  // 29.97 rounds, it does not truncate
    EXPECT_EQ(Time(3600, 1).toEditUnits(k2997), 107892);
    EXPECT_EQ(Time(kMax, 30000).toEditUnits(k2997), kMax / 1001);  // no intermediate overflow
    expectError<std::overflow_error>([] { Time(kMax, 1).toEditUnits(k2997); }, "time rescale");

    // A frame lasts den/num seconds: 30 * 1001 / 30000 is 30030/30000, which reduces to 1001/1000.
    EXPECT_EQ(Time::fromFrames(30, k2997), Time(1001, 1000));
    EXPECT_EQ(Time::fromFrames(-1, k25), Time(-1, 25));
    EXPECT_EQ(Time::fromFrames(0, k2997), Time());
    EXPECT_EQ(Time::fromFrames(1, k23976).toRationalString(), "1001/24000s");
    EXPECT_EQ(Time::fromFrames(kMax, k25), Time(kMax, 25));
    // The frame count is multiplied by the denominator first. By 1001 that overflows, while at
    // 25/1 the factor is 1 and kMax still fits. kMin fails even with a factor of 1, being outside
    // the accepted range.
    expectError<std::overflow_error>([] { Time::fromFrames(kMax, k2997); }, "time multiplication");
    expectError<std::overflow_error>([] { Time::fromFrames(kMin, k25); }, "time multiplication");

    // One rate is missing from the table; the other has a listed 24/1 speed but sets the last
    // flag, which is not accepted there. Both must be refused before any conversion.
    const Rate outsideTable{17, 1, 17, false};
    const Rate dropAt24{24, 1, 24, true};
    expectError<std::invalid_argument>([&] { Time(1, 1).toFrames(outsideTable); }, "timecode rate");
    expectError<std::invalid_argument>([&] { Time(1, 1).toTicks(dropAt24); }, "timecode rate");
    expectError<std::invalid_argument>([&] { Time::fromFrames(1, outsideTable); }, "timecode rate");
    expectError<std::invalid_argument>([&] { Time(1, 1).toEditUnits(outsideTable); }, "edit rate");
}

TEST(ExactTime, FramesRoundTripAtEveryTableRate)
{
    for (const auto& row : sync_timecode::RateTable) {
        const Rate rate{row.num, row.den, row.nominalFPS, false};
        SCOPED_TRACE(std::to_string(row.num) + "/" + std::to_string(row.den));
        for (int64_t frames : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{107892}, int64_t{5178816},
                               int64_t{1} << 40, -(int64_t{1} << 40)}) {
            // Frame n starts at n * den / num seconds, which is exactly n * den ticks, so neither
            // the truncating nor the rounding conversion may change the count. Negative counts
            // would expose a result that slips by one toward zero.
            const Time t = Time::fromFrames(frames, rate);
            EXPECT_EQ(t.toFrames(rate), frames);
            EXPECT_EQ(t.toEditUnits(rate), frames);
        }
    }
}

TEST(ExactTime, RationalText)
{
    // The scale is written even when it is 1, and the sign stands in front of the value.
    EXPECT_EQ(Time(1001, 30000).toRationalString(), "1001/30000s");
    EXPECT_EQ(Time(5, 1).toRationalString(), "5/1s");
    EXPECT_EQ(Time().toRationalString(), "0/1s");
    EXPECT_EQ(Time(-1, 2).toRationalString(), "-1/2s");
    EXPECT_EQ(Time(-kMax, kMax - 1).toRationalString(), "-9223372036854775807/9223372036854775806s");
    EXPECT_DOUBLE_EQ(Time(-3, 2).toSeconds(), -1.5);
}

TEST(ExactTime, RangesOverlapNeedsMoreThanToleranceSharedUnits)
{
    struct Row {
        const char* name;
        Time startA, lengthA, startB, lengthB;
        int32_t tolerance;
        bool overlap;
    };
    // The shared length is counted in whole frames and must exceed the tolerance. At 25 frames per
    // second, A ends at frame 250 and a B starting at 9.96 s starts at frame 249: one shared
    // frame, enough for tolerance 0 but not for 1. A start at 9.999 s is frame 249.975, which
    // rounds to 250 and shares nothing.
    const Row rows[] = {
        {"touching ranges", Time(0, 1), Time(10, 1), Time(10, 1), Time(10, 1), 0, false},
        {"one shared frame", Time(0, 1), Time(10, 1), Time(996, 100), Time(10, 1), 0, true},
        {"one shared frame, tolerance 1", Time(0, 1), Time(10, 1), Time(996, 100), Time(10, 1), 1, false},
        {"two shared frames, tolerance 1", Time(0, 1), Time(10, 1), Time(992, 100), Time(10, 1), 1, true},
        {"contained", Time(0, 1), Time(100, 1), Time(5, 1), Time(1, 1), 0, true},
        {"disjoint", Time(0, 1), Time(1, 1), Time(5, 1), Time(1, 1), 0, false},
        {"B before A", Time(10, 1), Time(10, 1), Time(0, 1), Time(11, 1), 0, true},
        {"negative length A", Time(0, 1), Time(-1, 1), Time(0, 1), Time(10, 1), 0, false},
        {"negative length B", Time(0, 1), Time(10, 1), Time(0, 1), Time(-1, 1), 0, false},
        {"negative tolerance", Time(0, 1), Time(10, 1), Time(0, 1), Time(10, 1), -1, false},
        {"zero lengths", Time(0, 1), Time(), Time(0, 1), Time(), 0, false},
        {"huge tolerance", Time(0, 1), Time(10, 1), Time(0, 1), Time(10, 1),
         std::numeric_limits<int32_t>::max(), false},
        {"less than half a frame apart rounds to touching", Time(0, 1), Time(10, 1), Time(9999, 1000),
         Time(10, 1), 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(rangesOverlap(r.startA, r.lengthA, r.startB, r.lengthB, k25, r.tolerance), r.overlap);
    }
    // These two ranges coincide, so the exception comes from the rate alone. It carries the "edit
    // rate" text, as in toEditUnits.
    expectError<std::invalid_argument>(
        [] { rangesOverlap(Time(), Time(1, 1), Time(), Time(1, 1), Rate{17, 1, 17, false}, 0); }, "edit rate");
}
