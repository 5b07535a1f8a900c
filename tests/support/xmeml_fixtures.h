#pragma once
// Hand-made sync results for the xmeml writer tests, the writer driven into a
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

namespace xmeml_test {

using sync_fixtures::FilePtr;
using sync_fixtures::Time;

struct ExportParams {
    int32_t type = 0;  // 0 Premiere Pro, 1 Final Cut Pro 7
    float fps = 25;
    bool isDF = false;
    int32_t audioRate = 48000;
    int32_t width = 1920;
    int32_t height = 1080;
    bool includeSyncedClips = true;
    bool linear = false;
    std::string name = "Day 1";
};

// A camera clip with a file timecode label at fps, one video track and one audio
// track per entry of audioChannels (sourceTrackIDs 2, 3, ...).
FilePtr makeMovie(const std::string& path, float fps, bool isDF, const std::string& timecode, double seconds,
                  const std::vector<int16_t>& audioChannels = {2}, int32_t width = 1920, int32_t height = 1080);

// A broadcast-wave recording starting at `start` (time of day), 48 kHz, 24 bit,
// its timecode rate given by fps and isDF. muteMask marks the timecode channel.
FilePtr makeWave(const std::string& path, float fps, bool isDF, const Time& start, double seconds,
                 int16_t channels, int16_t muteMask = 0);

using sync_fixtures::makeAudioFile;
using sync_fixtures::makeSegment;
using sync_fixtures::SyncBuilder;

enum class Kind { AVGroup, VideoOnly, AudioOnly, MultiChannelRecorder };

struct Scenario {
    SyncInfo info;
    // Expected "frame" of each file's timecode, by file name (files without timecode absent).
    std::map<std::string, int64_t> timecodeFrames;
};

Scenario makeScenario(Kind kind, float fps, bool isDF, bool linear);
// A day of generated cameras with the timecode frames its files show.
Scenario makeScenario(const sync_fixtures::DayCase& day);

// Writes the document with XmlTimelineMaker; true when it was saved.
bool writeXmeml(const SyncInfo& info, const ExportParams& params, const std::string& path);

// xmllint's complaints about the file against the xmeml v4 DTD; empty when it validates
// (and when the build has no DTD folder: see sync_fixtures::formatDtdProblems).
std::string dtdProblems(const std::string& path);

// Every structural fault found in the document written for info with params.
std::vector<std::string> checkDocument(const pugi::xml_document& doc, const SyncInfo& info, const ExportParams& params,
                                       const std::map<std::string, int64_t>& timecodeFrames);

// Writes the document, checks it against the DTD and loads it into doc.
::testing::AssertionResult writeAndLoad(const SyncInfo& info, const ExportParams& params, const std::string& path,
                                        pugi::xml_document& doc);

// A clip item id without the "scope_<k>_" prefix every sequence or clip gives its items.
std::string unscoped(const std::string& id);

// The texts of all nodes the XPath query selects, in document order.
inline std::vector<std::string> texts(const pugi::xml_node& node, const char* query)
{
    return sync_fixtures::selectTexts(node, query);
}

}  // namespace xmeml_test
