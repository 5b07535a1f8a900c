// Sync results of every common shape, in every FCPXML version and the DaVinci
// flavour, at 25, 23.976 and 29.97 drop frame, laid out linearly and packed:
// each document must validate against its DTD and pass the structural checker.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fcpxml_fixtures.h"

namespace {

using namespace fcpxml_test;

// One combination to export. The test hands the same rate, drop-frame flag and layout to
// makeScenario and to ExportParams, so the sync and its export agree.
struct TableCase {
    int32_t version;
    Kind kind;
    float fps;
    bool isDF;
    bool linear;
};

// Builds a label such as V17_TwoStereoCamera_2997DF_Linear. It serves as the test's name and as
// part of the file name, so it must be unique, and it may hold just letters, digits and
// underscores, as googletest requires.
std::string caseName(const TableCase& c)
{
    // Indexed by the value of Kind, so the order must follow the enumerators and a new kind needs
    // an entry here.
    static const char* kinds[] = {"AVGroup", "VideoOnly", "AudioOnly", "TwoStereoCamera", "SubFrameWave", "SoundRoll", "MixedRates"};
    static const char* versions[] = {"V15", "V16", "V17"};
    // kDaVinci is tested first because it has no entry in the table; the other versions serve
    // directly as indexes from 0.
    const std::string version = c.version == kDaVinci ? "DaVinci" : versions[c.version];
    // A rate that is neither 25 nor close to 23.976 is labelled 2997. A fourth rate in allCases
    // needs its own label, or two cases would share a name.
    const std::string fps = c.fps == 25.0f ? "25" : (std::fabs(c.fps - 23.976f) < 0.01f ? "23976" : "2997");
    return version + "_" + kinds[static_cast<int>(c.kind)] + "_" + fps + (c.isDF ? "DF" : "") +
           (c.linear ? "_Linear" : "_Packed");
}

// 4 versions, 7 kinds, 3 rates and 2 layouts give 168 cases.
std::vector<TableCase> allCases()
{
    std::vector<TableCase> cases;
    for (int32_t version : {kV15, kV16, kV17, kDaVinci})
        for (Kind kind : {Kind::AVGroup, Kind::VideoOnly, Kind::AudioOnly, Kind::TwoStereoCamera, Kind::SubFrameWave,
                          Kind::SoundRoll, Kind::MixedRates})
            for (auto [fps, df] : {std::pair{25.0f, false}, std::pair{23.976f, false}, std::pair{29.97f, true}})
                for (bool linear : {false, true}) cases.push_back({version, kind, fps, df, linear});
    return cases;
}

class FcpxmlTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(FcpxmlTable, DocumentValidatesAndHoldsTogether)
{
    const TableCase& c = GetParam();
    // The DaVinci flavour writes the camera's two stereo tracks as MOV files.
    if (c.version == kDaVinci && c.kind == Kind::TwoStereoCamera && !audioMovWriterWorks())
        GTEST_SKIP() << "the audio MOV writer is not available";
    const SyncInfo info = makeScenario(c.kind, c.fps, c.isDF, c.linear);
    ExportParams params;
    params.version = c.version;
    params.fps = c.fps;
    params.isDF = c.isDF;
    params.linear = c.linear;

    // A relative path, so the documents stay in the working directory for inspection; distinct
    // names keep the cases from overwriting one another.
    const std::string path = "table_" + caseName(c) + ".fcpxml";
    std::filesystem::remove_all(path + ".audio");  // left by an earlier run
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(info, params, path, doc));
    for (const std::string& problem : checkDocument(doc, info, params)) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(SyncResults, FcpxmlTable, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return caseName(info.param); });

}  // namespace

namespace {

// Days of generated cameras, each at its own timeline rate.
struct DayRow {
    int32_t version;
    sync_fixtures::Day day;
};

class FcpxmlDays : public ::testing::TestWithParam<DayRow> {};

TEST_P(FcpxmlDays, EveryClipInWholeFramesOfItsMedia)
{
    const auto day = sync_fixtures::makeDay(GetParam().day);
    if (!day) GTEST_SKIP() << "ffmpeg could not make the cameras";
    ExportParams params;
    params.version = GetParam().version;
    // The rate comes from the generated day, not from the table, so the timeline runs at the rate
    // its cameras were made for.
    params.fps = day->fps;
    params.isDF = day->isDF;
    params.linear = true;

    const std::string path = "day_" + std::to_string(params.version) + "_" + day->name + ".fcpxml";
    // A folder from an earlier run would make the export choose another name for its audio.
    // remove_all accepts a path that does not exist.
    std::filesystem::remove_all(path + ".audio");
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(day->info, params, path, doc));
    for (const std::string& problem : checkDocument(doc, day->info, params)) ADD_FAILURE() << problem;
}

std::vector<DayRow> dayRows()
{
    std::vector<DayRow> rows;
    for (int32_t version : {kV15, kV16, kV17, kDaVinci})
        for (sync_fixtures::Day day : sync_fixtures::allDays()) rows.push_back({version, day});
    return rows;
}

std::string dayRowName(const ::testing::TestParamInfo<DayRow>& info)
{
    // As in caseName, the version is the index, and kDaVinci must be caught before the lookup.
    static const char* versions[] = {"V15", "V16", "V17"};
    return std::string(info.param.version == kDaVinci ? "DaVinci" : versions[info.param.version]) + "_" +
           sync_fixtures::dayName(info.param.day);
}

INSTANTIATE_TEST_SUITE_P(GeneratedCameras, FcpxmlDays, ::testing::ValuesIn(dayRows()), dayRowName);

}  // namespace
