// Timecode text and exact time on the hot paths of import, sync and export:
// parsing and formatting labels (drop frame included), frame conversions and
// the exact comparison. Goal: well under a microsecond per call.

#include <benchmark/benchmark.h>

#include <string>

#include "define/exact_time.h"
#include "define/timecode.h"

namespace {

using sync_timecode::Rate;
using sync_timecode::Time;

const Rate k25{25, 1, 25, false};
const Rate k2997df{30000, 1001, 30, true};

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

void ExactComparison(benchmark::State& state)
{
    const Time a(9223372036854775806, 9223372036854775807), b(9223372036854775805, 9223372036854775806);
    for (auto _ : state) benchmark::DoNotOptimize(a < b);
}
BENCHMARK(ExactComparison);

}  // namespace

BENCHMARK_MAIN();
