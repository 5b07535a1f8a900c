// Sync results of every common shape, in both flavours, at 25, 23.976 and
// 29.97 drop frame, laid out linearly and packed: each document must validate
// against the xmeml DTD and pass the structural checker.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xmeml_fixtures.h"

namespace {

using namespace xmeml_test;

// One combination of export flavour, sync shape, rate and layout. The same values build the
// scenario and the export parameters, so the two cannot drift apart.
struct TableCase {
    int32_t type;
    Kind kind;
    float fps;
    bool isDF;
    bool linear;
};

// The result serves as test name and as part of the file name, so it keeps to letters, digits and
// underscores and must differ for each case. A 29.97 drop frame packed case, for example, ends in
// 2997DF_Packed.
std::string caseName(const TableCase& c)
{
    // Indexed by the numeric value of Kind, so the strings must follow the order of that enum.
    static const char* kinds[] = {"AVGroup", "VideoOnly", "AudioOnly", "MultiChannelRecorder"};
    // A rate that is neither 25 nor close to 23.976 is labelled 2997; a further rate in the table
    // needs its own branch here.
    std::string fps = c.fps == 25.0f ? "25" : (std::fabs(c.fps - 23.976f) < 0.01f ? "23976" : "2997");
    return std::string(c.type == 0 ? "Premiere" : "FinalCut7") + "_" + kinds[static_cast<int>(c.kind)] + "_" + fps +
           (c.isDF ? "DF" : "") + (c.linear ? "_Linear" : "_Packed");
}

std::vector<TableCase> allCases()
{
    // Rate and drop frame flag travel as a pair, so drop frame occurs with 29.97 alone. That gives
    // 2 x 4 x 3 x 2 = 48 cases.
    std::vector<TableCase> cases;
    for (int32_t type : {0, 1})
        for (Kind kind : {Kind::AVGroup, Kind::VideoOnly, Kind::AudioOnly, Kind::MultiChannelRecorder})
            for (auto [fps, df] : {std::pair{25.0f, false}, std::pair{23.976f, false}, std::pair{29.97f, true}})
                for (bool linear : {false, true}) cases.push_back({type, kind, fps, df, linear});
    return cases;
}

class XmemlTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(XmemlTable, DocumentValidatesAndHoldsTogether)
{
    const TableCase& c = GetParam();
    const Scenario scenario = makeScenario(c.kind, c.fps, c.isDF, c.linear);
    ExportParams params;
    params.type = c.type;
    params.fps = c.fps;
    params.isDF = c.isDF;
    params.linear = c.linear;
    params.includeSyncedClips = true;

    const std::string path = "table_" + caseName(c) + ".xml";
    // The DTD check reads the saved file, so writing has to succeed first. A path per case keeps
    // parallel runs from overwriting each other.
    ASSERT_TRUE(writeXmeml(scenario.info, params, path));
    EXPECT_EQ(dtdProblems(path), "");

    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    // Each problem becomes its own failure, so one run shows the full list.
    for (const std::string& problem : checkDocument(doc, scenario.info, params, scenario.timecodeFrames))
        ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(SyncResults, XmemlTable, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return caseName(info.param); });

}  // namespace

namespace {

// Days of generated cameras, each at its own timeline rate.
struct DayRow {
    int32_t type;
    sync_fixtures::Day day;
};

class XmemlDays : public ::testing::TestWithParam<DayRow> {};

TEST_P(XmemlDays, EveryClipInWholeFramesOfItsMedia)
{
    const auto day = sync_fixtures::makeDay(GetParam().day);
    // Without generated media there is nothing to measure, so the case is skipped and not failed.
    if (!day) GTEST_SKIP() << "ffmpeg could not make the cameras";
    const Scenario scenario = makeScenario(*day);
    ExportParams params;
    params.type = GetParam().type;
    // Rate and drop frame flag come from the generated day, so the export runs at the rate of its
    // cameras.
    params.fps = day->fps;
    params.isDF = day->isDF;
    params.linear = true;

    // The type is part of the name because the same day is exported once per flavour.
    const std::string path = "day_" + std::to_string(params.type) + "_" + day->name + ".xml";
    pugi::xml_document doc;
    ASSERT_TRUE(writeAndLoad(scenario.info, params, path, doc));
    for (const std::string& problem : checkDocument(doc, scenario.info, params, scenario.timecodeFrames))
        ADD_FAILURE() << problem;
}

std::vector<DayRow> dayRows()
{
    std::vector<DayRow> rows;
    for (int32_t type : {0, 1})
        for (sync_fixtures::Day day : sync_fixtures::allDays()) rows.push_back({type, day});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(GeneratedCameras, XmemlDays, ::testing::ValuesIn(dayRows()),
                         [](const ::testing::TestParamInfo<DayRow>& info) {
                             return std::string(info.param.type == 0 ? "Premiere" : "FinalCut7") + "_" +
                                    sync_fixtures::dayName(info.param.day);
                         });

}  // namespace
