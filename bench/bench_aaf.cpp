// Exporting the AAF composition of a 1,000-file sync result: 500 takes of a camera
// clip (one picture, one two-channel track) and a two-channel broadcast-wave file,
// four cameras. Reports the time of one export and the process's peak memory.
// Goal: under 2 seconds per export.

#include <benchmark/benchmark.h>

#include <string>

#include "aafwriter/aaf_writer.h"
#include "export_bench_support.h"

namespace {

void BM_ExportThousandFileAAF(benchmark::State& state)
{
    const int32_t type = static_cast<int32_t>(state.range(0));
    AAFWriter writer;
    export_bench::runThousandFileExport(state, {}, "bench_aaf", ".aaf",
                                        [&](const SyncInfo& info, const std::string& path) {
                                            int32_t code = writer.newFile(path);
                                            if (code >= 0) code = writer.writeData(info, "Day 1", 25, false, false, type);
                                            if (code >= 0) code = writer.close();
                                            return code >= 0;
                                        });
}

}  // namespace

BENCHMARK(BM_ExportThousandFileAAF)->Arg(0)->Arg(1)->ArgNames({"type"})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
