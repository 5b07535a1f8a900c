#pragma once
// Hand-made media records and sync results for the AAF writer tests, and the
// export sequence the facade runs (newFile, writeData, close).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aaf_reader.h"
#include "aafwriter/aaf_writer.h"
#include "define/records.h"
#include "sync_result_fixtures.h"

namespace aaf_test {

using sync_fixtures::AudioSpec;
using sync_fixtures::FilePtr;
using sync_fixtures::Time;

// A camera clip: file timecode `timecode` at fps (empty: none), one video track per
// entry of videoTrackIDs and the audio tracks given.
FilePtr makeMovie(const std::string& path, float fps, bool isDF, const std::string& timecode, double seconds,
                  const std::vector<AudioSpec>& audio = {AudioSpec{}}, int32_t width = 1920, int32_t height = 1080,
                  const std::vector<int16_t>& videoTrackIDs = {1});

// A broadcast-wave recording starting at `start` (time of day) with one track.
using sync_fixtures::makeWave;

// An audio file that is not WAVE and has no timecode (frame rate 0).
FilePtr makeAudioFile(const std::string& path, double seconds, const AudioSpec& audio = {});

SyncFileInfo makeSegment(const FilePtr& file, const Time& position, const Time& length, int16_t audioTrackId = 0,
                         const Time& sourceIn = {});

// A sync result of the given tracks: its file map holds every segment's file,
// its length ends at the last segment end and its start is `start`.
SyncInfo makeSyncInfo(const std::vector<VectorSyncFileInfo>& videoTracks,
                      const std::vector<VectorSyncFileInfo>& audioTracks, const Time& start = {});

// The AAF export as the facade drives it; the code of the first failing call.
int32_t exportAAF(AAFWriter& writer, const SyncInfo& info, const std::string& path, float rate = 25,
                  bool isDF = false, int32_t type = 0, bool linear = false);

// Every frame fault of an export of info at rate read back: a file's picture (its
// descriptor and the picture slots of its master, file and physical source mobs)
// lasting other than its media's whole frames, and composition source clips that
// reach past the master slot they reference.
std::vector<std::string> checkTimeline(const AafFile& file, const SyncInfo& info, float rate);

// A fresh folder under the test's working directory.
std::string scratchFolder(const std::string& name);

}  // namespace aaf_test
