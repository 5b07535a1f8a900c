// Shoots of generated cameras and sound whose times fall between the frames of the
// timeline, in every timeline flavour at the rates where they go wrong: each document
// must validate against its DTD and pass the flavour's timeline checker (frame grid,
// contiguous spines and multicam angles, every item inside its media).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fcpxml_fixtures.h"
#include "xmeml_fixtures.h"

namespace {

// The first four are written as FCPXML and the last two as xmeml; the test below branches on this.
enum class Flavour { V15, V16, V17, DaVinci, Premiere, FinalCut7 };

struct Rate {
    float fps;
    bool isDF;
    // Becomes part of a test name, where GoogleTest allows only letters, digits and underscores,
    // hence "23976" without the point.
    const char* name;
};

constexpr Rate k25{25.0f, false, "25"};
constexpr Rate k23976{23.976f, false, "23976"};
constexpr Rate k2997DF{29.97f, true, "2997DF"};

struct Row {
    Flavour flavour;
    sync_fixtures::Shoot shoot;
    Rate rate;
};

std::string flavourName(Flavour flavour)
{
    switch (flavour) {
    case Flavour::V15: return "V15";
    case Flavour::V16: return "V16";
    case Flavour::V17: return "V17";
    case Flavour::DaVinci: return "DaVinci";
    case Flavour::Premiere: return "Premiere";
    case Flavour::FinalCut7: return "FinalCut7";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new flavour is missing.
    return "Flavour";
}

void PrintTo(const Row& row, std::ostream* os)
{
    *os << flavourName(row.flavour) << " " << sync_fixtures::shootName(row.shoot) << " at " << row.rate.name;
}

// Each flavour with the shoots that went wrong in it and the rates where they did.
std::vector<Row> rows()
{
    using sync_fixtures::Shoot;
    // One group is expanded into each pairing of its shoots with its rates.
    struct Flavoured {
        Flavour flavour;
        std::vector<Shoot> shoots;
        std::vector<Rate> rates;
    };
    const std::vector<Shoot> davinci{Shoot::EventBetweenFrames, Shoot::FilmCutToWholeFrames, Shoot::DefaultRateDay};
    const std::vector<Shoot> finalCut{Shoot::SubFrameStart};
    const std::vector<Shoot> xmeml{Shoot::DefaultRateDay, Shoot::SubFrameStart};
    const Flavoured flavours[] = {
        {Flavour::DaVinci, davinci, {k25, k23976, k2997DF}}, {Flavour::V15, finalCut, {k25, k23976}},
        {Flavour::V16, finalCut, {k25, k23976}},             {Flavour::V17, finalCut, {k25, k23976}},
        {Flavour::Premiere, xmeml, {k23976, k2997DF}},       {Flavour::FinalCut7, xmeml, {k23976, k2997DF}},
    };
    // The table gives 23 rows: 3 x 3 for DaVinci, 1 x 2 for each of V15, V16 and V17, and 2 x 2
    // for each of Premiere and FinalCut7.
    std::vector<Row> out;
    for (const Flavoured& f : flavours)
        for (const Rate& rate : f.rates)
            for (Shoot shoot : f.shoots) out.push_back({f.flavour, shoot, rate});
    return out;
}

// Names must be unique within the suite; they are, because no flavour lists a shoot or a rate
// twice.
std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    return flavourName(info.param.flavour) + "_" + sync_fixtures::shootName(info.param.shoot) + "_" +
           info.param.rate.name;
}

class ExportFrames : public ::testing::TestWithParam<Row> {};

TEST_P(ExportFrames, EveryItemOnTheGridContiguousAndInsideItsMedia)
{
    const Row& row = GetParam();
    const auto info = sync_fixtures::makeShoot(row.shoot);
    if (!info) GTEST_SKIP() << "ffmpeg could not make the media";
    // The index 0 only completes the parameter info, as rowName does not use it. Each row thus
    // writes files of its own, relative to the working directory.
    const std::string path = "frames_" + rowName({row, 0});

    if (row.flavour == Flavour::Premiere || row.flavour == Flavour::FinalCut7) {
        xmeml_test::ExportParams params;
        // The xmeml exporter takes a number here: 0 for Premiere and 1 for FinalCut7.
        params.type = row.flavour == Flavour::Premiere ? 0 : 1;
        params.fps = row.rate.fps;
        params.isDF = row.rate.isDF;
        // The document is written from the scenario's info and must be checked against that same
        // info and its timecode frames, not against the shoot itself.
        const xmeml_test::Scenario scenario =
            xmeml_test::makeScenario(sync_fixtures::DayCase{path, *info, row.rate.fps, row.rate.isDF});
        pugi::xml_document doc;
        ASSERT_TRUE(xmeml_test::writeAndLoad(scenario.info, params, path + ".xml", doc));
        // Each problem becomes a failure of its own, so one run lists them all.
        for (const std::string& problem :
             xmeml_test::checkDocument(doc, scenario.info, params, scenario.timecodeFrames))
            ADD_FAILURE() << problem;
        return;
    }

    fcpxml_test::ExportParams params;
    // xmeml flavours have returned above, so the last branch means DaVinci. A flavour added to the
    // enum would also end up there unless it gets its own branch.
    params.version = row.flavour == Flavour::V15   ? fcpxml_test::kV15
                     : row.flavour == Flavour::V16 ? fcpxml_test::kV16
                     : row.flavour == Flavour::V17 ? fcpxml_test::kV17
                                                   : fcpxml_test::kDaVinci;
    params.fps = row.rate.fps;
    params.isDF = row.rate.isDF;
    // A folder that does not exist is no error for remove_all, so a first run passes here too.
    std::filesystem::remove_all(path + ".fcpxml.audio");  // left by an earlier run
    pugi::xml_document doc;
    ASSERT_TRUE(fcpxml_test::exportAndLoad(*info, params, path + ".fcpxml", doc));
    for (const std::string& problem : fcpxml_test::checkDocument(doc, *info, params)) ADD_FAILURE() << problem;
}

// rows() supplies the parameters, and rowName turns each into the last part of its test's name, so
// a single row can be chosen with a filter.
INSTANTIATE_TEST_SUITE_P(Shoots, ExportFrames, ::testing::ValuesIn(rows()), rowName);

}  // namespace
