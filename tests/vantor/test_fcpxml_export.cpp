// The facade's FCPXML entry points: the version they write, the name they take
// from the target path, their log lines and their failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "fcpxml_fixtures.h"
#include "media_fixtures.h"
#include "vantor.h"

namespace {

using namespace fcpxml_test;
namespace fs = std::filesystem;

// The facade with its last sync result in reach.
class ExportVantor : public Vantor {
public:
    using Vantor::syncInfo;
};

TEST(FcpxmlExport, EntryPointsWriteTheirVersionUnderTheFilesName)
{
    fixtures::TempDir dir;
    ExportVantor v;
    v.syncInfo = makeScenario(Kind::AVGroup, 25, false, false);
    fixtures::LogCapture log;

    struct Row {
        bool davinci;
        int version;
        std::string path;
        const char* rootVersion;
        const char* name;
        int32_t dtd;
    };
    fs::create_directories(dir.file("cut.fcpxml.d"));
    const Row rows[] = {
        {false, 0, dir.file("day1.fcpxml"), "1.5", "day1", kV15},
        {false, 1, dir.file("day1.fcpxml"), "1.6", "day1", kV16},
        // The name is the file's own, even when a folder of the path holds the extension too.
        {false, 2, dir.file("cut.fcpxml.d/day2.fcpxml"), "1.7", "day2", kV17},
        {true, 0, dir.file("cut.fcpxml.d/day3.fcpxml"), "1.7", "day3", kDaVinci},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path + " " + row.rootVersion);
        const int result = row.davinci ? v.saveAsDaVinci(row.path) : v.saveAsFcpXML(row.path, 25, 1920, 1080, 48000,
                                                                                     false, false, row.version);
        ASSERT_EQ(result, 0) << log.text();
        pugi::xml_document doc;
        ASSERT_TRUE(sync_fixtures::validAndLoaded(row.path, dtdProblems(row.path, row.dtd), "FCPXML", doc));
        EXPECT_STREQ(doc.child("fcpxml").attribute("version").value(), row.rootVersion);
        EXPECT_EQ(values(doc, "/fcpxml/library/event/@name").at(0), std::string(row.name) + " [Talvik]");
        EXPECT_EQ(values(doc, "//project/@name").at(0), std::string(row.name) + " [Project Overview]");
    }
    // The log lines name the entry point, not a helper behind it.
    EXPECT_TRUE(log.contains("[saveAsFcpXML](vantor_export.cpp:")) << log.text();
    EXPECT_TRUE(log.contains("vesion: 1 includeSyncedClips: true")) << log.text();
    EXPECT_TRUE(log.contains("[saveAsDaVinci](vantor_export.cpp:")) << log.text();
    EXPECT_TRUE(log.contains("vesion: Davinci includeSyncedClips: true")) << log.text();
}

TEST(FcpxmlExport, RejectedAndFailedExportsLeaveTheTargetAlone)
{
    fixtures::TempDir dir;
    ExportVantor v;
    v.syncInfo = makeScenario(Kind::AVGroup, 25, false, false);
    fixtures::LogCapture log;

    EXPECT_EQ(v.saveAsFcpXML(dir.file("a.FCPXML")), -1);
    EXPECT_TRUE(log.contains("[saveAsFcpXML](vantor_export.cpp:")) << log.text();
    EXPECT_TRUE(log.contains("): not fcpxml")) << log.text();
    EXPECT_EQ(v.saveAsDaVinci(dir.file("b.xml")), -1);
    EXPECT_TRUE(log.contains("[saveAsDaVinci](vantor_export.cpp:")) << log.text();
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // A rate outside the table fails inside the writer: the old document stays.
    const std::string target = dir.file("day1.fcpxml");
    ASSERT_TRUE(fixtures::writeFile(target, "old document"));
    EXPECT_EQ(v.saveAsFcpXML(target, 17.0f), -1);
    EXPECT_EQ(v.saveAsDaVinci(target, 17.0f), -1);
    EXPECT_TRUE(log.contains("Exception!!!! ")) << log.text();
    EXPECT_EQ(fixtures::readFile(target), "old document");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
