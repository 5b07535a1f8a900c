// Writing the FCPXML document of a 1,000-file sync result: 500 takes of a camera
// clip and a two-channel recorder file, four cameras, synced clips included, in
// FCPXML 1.5 and 1.7 (with their frame-grid conform pass) and the DaVinci flavour.
// Goal: one document in under a second. Reports the peak memory of the process.

#include <benchmark/benchmark.h>

#include <string>

#include "export_bench_support.h"
#include "fcpxmlmaker/fcpxml_maker.h"

namespace {

void BM_WriteThousandFileFcpxml(benchmark::State& state)
{
    const int32_t version = static_cast<int32_t>(state.range(0));
    export_bench::ThousandFileShape shape;
    shape.syncGroups = true;
    shape.cameraSound = true;
    shape.fullMetadata = true;
    shape.offFrameRecorders = true;
    export_bench::runThousandFileExport(state, shape, "bench_fcpxml", ".fcpxml",
                                        [&](const SyncInfo& info, const std::string& path) {
                                            FcpXMLMaker maker(version);
                                            maker.writeResource(info, "Day 1", 3840, 2160, 25, false, false, false);
                                            maker.writeLibrary(info, "Day 1", 25, 48000, false, true);
                                            return maker.save(path);
                                        });
}

}  // namespace

BENCHMARK(BM_WriteThousandFileFcpxml)->Arg(0)->Arg(2)->Arg(100)->ArgNames({"version"})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
