#pragma once
// The 1,000-file sync result the exporter benchmarks write (500 takes of a camera
// clip and a two-channel recorder file, four cameras) and their run loop.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "define/records.h"

namespace export_bench {

// What the sync result holds beyond the bare tracks.
struct ThousandFileShape {
    bool syncGroups = false;        // a sync group per take, and the settings of a timecode sync
    bool cameraSound = false;       // the cameras' own sound on the first audio track, recorders on the second
    bool fullMetadata = false;      // picture duration, timecode track, reel, scene, take, channel names
    bool offFrameRecorders = false; // recorders start 7 ms before the camera's second, between frames
};

// The takes packed back to back, as a non-linear sync lays them out.
SyncInfo thousandFiles(const ThousandFileShape& shape);

// Writes the document of `info` to `path`; false when it failed.
using ExportOnce = std::function<bool(const SyncInfo& info, const std::string& path)>;

// Builds the sync result and runs exportOnce once per iteration into a temporary
// file named <stem>_<pid><extension>, the library's notices on standard output
// silenced. Reports files per second, the file's size and the process's peak memory.
void runThousandFileExport(benchmark::State& state, const ThousandFileShape& shape, const std::string& stem,
                           const std::string& extension, const ExportOnce& exportOnce);

}  // namespace export_bench
