#pragma once
// Hand-made sync results for the FCPXML writer tests, the writer driven into a
// file, DTD validation through xmllint and a structural checker of the document.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "define/records.h"
#include "sync_result_fixtures.h"

namespace fcpxml_test {

using sync_fixtures::FilePtr;
using sync_fixtures::Time;

constexpr int32_t kV15 = 0;
constexpr int32_t kV16 = 1;
constexpr int32_t kV17 = 2;
constexpr int32_t kDaVinci = 100;

struct ExportParams {
    int32_t version = kV17;
    float fps = 25;
    bool isDF = false;
    int32_t audioRate = 48000;
    int32_t width = 1920;
    int32_t height = 1080;
    bool interlaced = false;
    bool includeSyncedClips = true;
    bool linear = false;
    std::string name = "Day 1";
};

// A camera clip with a file timecode label at fps, one video track and one audio
// track per entry of audioChannels (sourceTrackIDs 2, 3, ...). Its video stream
// lasts the whole frames of `seconds`, the container `seconds`.
FilePtr makeMovie(const std::string& path, float fps, bool isDF, const std::string& timecode, double seconds,
                  const std::vector<int16_t>& audioChannels = {2}, int32_t width = 1920, int32_t height = 1080);

// A broadcast-wave recording starting at `start` (time of day, sample exact),
// 48 kHz, 24 bit, its timecode rate given by fps and isDF. muteMask marks the
// timecode channel.
FilePtr makeWave(const std::string& path, float fps, bool isDF, const Time& start, double seconds,
                 int16_t channels, int16_t muteMask = 0);

using sync_fixtures::makeAudioFile;
using sync_fixtures::makeSegment;
using sync_fixtures::SyncBuilder;

enum class Kind { AVGroup, VideoOnly, AudioOnly, TwoStereoCamera, SubFrameWave, SoundRoll, MixedRates };

// The table's sync results. TwoStereoCamera refers to a real movie (made with
// ffmpeg in the working folder) so that the DaVinci flavour can write its audio.
SyncInfo makeScenario(Kind kind, float fps, bool isDF, bool linear);

// A real MOV with a 25 fps picture and two stereo PCM tracks of `seconds`, made
// once per path with ffmpeg; empty text when ffmpeg failed.
std::string makeTwoStereoTrackMovie(const std::string& path, double seconds = 2.0);

// True when the audio MOV writer copies a real track (it may still be missing).
bool audioMovWriterWorks();

// Runs writeResource, writeLibrary and save; true when saved.
bool exportDocument(const SyncInfo& info, const ExportParams& params, const std::string& path);

// xmllint's complaints about the file against the DTD of the version (the
// DaVinci flavour against 1.7); empty when it validates (and when the build has no DTD
// folder: see sync_fixtures::formatDtdProblems).
std::string dtdProblems(const std::string& path, int32_t version);

// Every structural fault found in the document written for info with params.
std::vector<std::string> checkDocument(const pugi::xml_document& doc, const SyncInfo& info,
                                       const ExportParams& params);

// Exports, checks the file against the DTD and loads it into doc.
::testing::AssertionResult exportAndLoad(const SyncInfo& info, const ExportParams& params, const std::string& path,
                                         pugi::xml_document& doc);

// The nodes or attribute values the XPath query selects, in document order.
std::vector<pugi::xml_node> nodes(const pugi::xml_node& node, const char* query);
inline std::vector<std::string> values(const pugi::xml_node& node, const char* query)
{
    return sync_fixtures::selectTexts(node, query);
}

// The text of a file, empty when it cannot be read.
std::string readText(const std::string& path);

}  // namespace fcpxml_test
