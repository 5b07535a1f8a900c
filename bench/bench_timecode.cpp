// Timecode text and exact time on the hot paths of import, sync and export:
// parsing and formatting labels (drop frame included), frame conversions, the
// exact comparison and the exact sum. Goal: well under a microsecond per call.
// The comparison and the sum run beside the library's previous ways of doing
// them (continued fractions; Euclid's gcd, division-checked products and a
// reduction by the whole scale), kept here as the reference.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "define/exact_time.h"
#include "define/timecode.h"

namespace {

using sync_timecode::Rate;
using sync_timecode::Time;

const Rate k25{25, 1, 25, false};
const Rate k2997df{30000, 1001, 30, true};

constexpr int64_t kMax = INT64_MAX;

uint64_t magnitude(int64_t v) { return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// The previous comparison: continued-fraction expansions compared term by term.
bool previousLess(const Time& a, const Time& b)
{
    if (a.value() < 0 && b.value() >= 0) return true;
    if (b.value() < 0 && a.value() >= 0) return false;
    bool inverted = a.value() < 0;
    uint64_t p = magnitude(a.value()), q = static_cast<uint64_t>(a.scale());
    uint64_t r = magnitude(b.value()), s = static_cast<uint64_t>(b.scale());
    for (;;) {
        const uint64_t x = p / q, y = r / s;
        if (x != y) return inverted ? x > y : x < y;
        p %= q;
        r %= s;
        if (p == 0 && r == 0) return false;
        if (p == 0) return !inverted;
        if (r == 0) return inverted;
        std::swap(p, q);
        std::swap(r, s);
        inverted = !inverted;
    }
}

uint64_t euclid(uint64_t a, uint64_t b) { return b == 0 ? a : euclid(b, a % b); }

int64_t previousMultiply(int64_t a, int64_t b)
{
    if (b <= 0 || a > kMax / b || a < -kMax / b) throw std::overflow_error("time multiplication");
    return a * b;
}

// The previous sum: products checked by division, then reduced by the gcd of the
// sum and the whole new scale. Answers the reduced value and scale.
std::pair<int64_t, int64_t> previousAdd(const Time& a, const Time& b)
{
    const auto g = static_cast<int64_t>(euclid(static_cast<uint64_t>(a.scale()), static_cast<uint64_t>(b.scale())));
    const int64_t left = previousMultiply(a.value(), b.scale() / g);
    const int64_t right = previousMultiply(b.value(), a.scale() / g);
    const int64_t scale = previousMultiply(a.scale(), b.scale() / g);
    const int64_t sum = sync_timecode::checkedAdd(left, right);
    if (sum == 0) return {0, 1};
    const auto common = static_cast<int64_t>(euclid(magnitude(sum), static_cast<uint64_t>(scale)));
    return {sum / common, scale / common};
}

void ParseTimecode25(benchmark::State& state)
{
    const std::string text = "10:23:45:12";
    for (auto _ : state) benchmark::DoNotOptimize(sync_timecode::parseTimecode(text, k25));
}
BENCHMARK(ParseTimecode25);

void ParseTimecodeDropFrame(benchmark::State& state)
{
    const std::string text = "10:23:45;12";
    for (auto _ : state) benchmark::DoNotOptimize(sync_timecode::parseTimecode(text, k2997df));
}
BENCHMARK(ParseTimecodeDropFrame);

void FormatTimecodeDropFrame(benchmark::State& state)
{
    int64_t frames = 1121000;
    for (auto _ : state) benchmark::DoNotOptimize(sync_timecode::formatTimecode(frames++, k2997df));
}
BENCHMARK(FormatTimecodeDropFrame);

void FramesFromExactTime(benchmark::State& state)
{
    const Time t(1234567891, 48000);
    for (auto _ : state) benchmark::DoNotOptimize(t.toFrames(k2997df));
}
BENCHMARK(FramesFromExactTime);

void ExactAddition(benchmark::State& state)
{
    const Time a(1001, 30000), b(1, 48000);
    Time sum;
    for (auto _ : state) {
        sum = a + b;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ExactAddition);

void ExactAdditionPrevious(benchmark::State& state)
{
    const Time a(1001, 30000), b(1, 48000);
    for (auto _ : state) benchmark::DoNotOptimize(previousAdd(a, b));
}
BENCHMARK(ExactAdditionPrevious);

// Operands of 63 bits whose continued fractions agree for many terms.
const Time kWideA(9223372036854775806, 9223372036854775807), kWideB(9223372036854775805, 9223372036854775806);

void ExactComparison(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(kWideA < kWideB);
}
BENCHMARK(ExactComparison);

void ExactComparisonPrevious(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(previousLess(kWideA, kWideB));
}
BENCHMARK(ExactComparisonPrevious);

}  // namespace

BENCHMARK_MAIN();
