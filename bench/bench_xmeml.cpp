// Writing the xmeml timeline of a 1,000-file sync result: 500 takes of a camera
// clip and a two-channel recorder file, four cameras, synced clips included.
// Goal: one document in well under a second.

#include <benchmark/benchmark.h>

#include <string>

#include "export_bench_support.h"
#include "xmeml/xml_timeline_maker.h"

namespace {

void BM_WriteThousandFileTimeline(benchmark::State& state)
{
    const int32_t type = static_cast<int32_t>(state.range(0));
    export_bench::ThousandFileShape shape;
    shape.syncGroups = true;
    export_bench::runThousandFileExport(state, shape, "bench_xmeml", ".xml",
                                        [&](const SyncInfo& info, const std::string& path) {
                                            XmlTimelineMaker maker(type);
                                            return maker.write(path, "Day 1", info, 25, false, 48000, 1920, 1080, true,
                                                               false);
                                        });
}

}  // namespace

BENCHMARK(BM_WriteThousandFileTimeline)->Arg(0)->Arg(1)->ArgNames({"type"})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
