// Platform rules over the platform's facts, the data folder, and the debug wrapper.

#include <gtest/gtest.h>

#include "common_test_support.h"

#include <stdexcept>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "common/utils/platform.h"

using namespace clavory;

// Checks the platform rules by feeding made-up system facts to the functions ending in _for, then
// compares the variants that take no facts with what this Linux machine must report. That way the
// Windows and macOS branches are tested without those systems. The later tests cover the data
// folder, which depends on whether an application object exists, and the debug wrapper, which
// turns exceptions into a report on stderr.
TEST(MachineNumber, EveryPlatformBranch)
{
    struct Row {
        const char* system;
        const char* architecture;
        int machine;
        std::optional<int> update_machine;
    };
    // The architecture matters only under Darwin, and its case counts: arm64 gives 7 while ARM64
    // falls to 8 like x86_64. The other systems here share 6, but only Windows gets an update
    // number with it; Linux and FreeBSD get nullopt.
    const Row rows[] = {
        {"Darwin", "arm64", 7, 7},   {"Darwin", "x86_64", 8, 8},  {"Darwin", "ARM64", 8, 8},
        {"Windows", "AMD64", 6, 6},  {"Windows", "ARM64", 6, 6},  {"Linux", "x86_64", 6, std::nullopt},
        {"Linux", "aarch64", 6, std::nullopt}, {"FreeBSD", "amd64", 6, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.system) + " " + row.architecture);
        EXPECT_EQ(machine_id_for(row.system, row.architecture), row.machine);
        EXPECT_EQ(update_machine_id_for(row.system, row.architecture), row.update_machine);
    }
    EXPECT_EQ(product_id(), 4);
}

TEST(MachineNumber, ThisLinuxNeverAsksForTheWindowsPackage)
{
    ASSERT_TRUE(is_linux());
    EXPECT_FALSE(is_windows());
    EXPECT_FALSE(is_macos());
    EXPECT_EQ(system_name(), "Linux");
    EXPECT_EQ(machine_id(), 6);
    EXPECT_EQ(update_machine_id(), std::nullopt);
}

TEST(UserAgent, EverySystemPart)
{
    struct Row {
        const char* name;
        PlatformFacts facts;
        const char* agent;
    };
    // On a Mac the dots of the product version become underscores (13.0.1 gives 13_0_1), and the
    // kernel release and architecture don't appear. An unreadable version leaves its place empty
    // but keeps the space before the bracket.
    const Row rows[] = {
        {"windows", {"Windows", "AMD64", "10.0.19045", std::nullopt}, "Clavory/1.9 (Windows NT 10.0.19045; AMD64)"},
        {"mac", {"Darwin", "arm64", "23.5.0", QString("14.5")}, "Clavory/1.9 (Macintosh; Intel Mac OS X 14_5)"},
        {"mac three-part", {"Darwin", "x86_64", "22.1.0", QString("13.0.1")},
         "Clavory/1.9 (Macintosh; Intel Mac OS X 13_0_1)"},
        {"mac unreadable version", {"Darwin", "arm64", "23.5.0", std::nullopt},
         "Clavory/1.9 (Macintosh; Intel Mac OS X )"},
        {"linux", {"Linux", "x86_64", "6.1.0", std::nullopt}, "Clavory/1.9 (X11; Linux; x86_64)"},
        {"other", {"FreeBSD", "amd64", "14.0", std::nullopt}, "Clavory/1.9 (FreeBSD; amd64)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(user_agent_for(row.facts, "1.9"), row.agent);
    }
    // The application version and architecture vary by build and machine, so only the shape of the
    // real string is checked.
    const QRegularExpression this_machine(R"(^Clavory/\d+\.\d+ \(X11; Linux; \S+\)$)");
    EXPECT_TRUE(this_machine.match(user_agent()).hasMatch()) << user_agent().toStdString();
}

TEST(DefaultSaveTarget, HomeFolderNamesOnWindowsAndMacOnly)
{
    // The Windows form has backslashes throughout, even though the home folder was given with
    // forward slashes.
    EXPECT_EQ(default_save_target_for("Windows", "C:/Users/ana"), "C:\\Users\\ana\\Desktop");
    EXPECT_EQ(default_save_target_for("Darwin", "/Users/ana"), "/Users/ana/Downloads");
    EXPECT_EQ(default_save_target_for("Linux", "/home/ana"), "");
    EXPECT_EQ(get_default_save_target(), "");
}

TEST(MacAddress, SixLowerCasePairsWithLeadingZeros)
{
    // The address is a 48-bit number written from the highest byte down. Here the two top bytes
    // are zero and must still be printed as 00:00.
    EXPECT_EQ(format_node_address(0x00000A0B0C0Dull), "00:00:0a:0b:0c:0d");
    EXPECT_EQ(format_node_address(0xFFFFFFFFFFFFull), "ff:ff:ff:ff:ff:ff");
    const QString address = mac_address();
    EXPECT_TRUE(QRegularExpression("^([0-9a-f]{2}:){5}[0-9a-f]{2}$").match(address).hasMatch())
        << address.toStdString();
    // Asking again in the same run must give the same address.
    EXPECT_EQ(mac_address(), address);
}

TEST(ApplicationDataPath, FollowsTheApplicationObjectAndCreatesNothing)
{
    // Qt's test mode moves the standard locations away from the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    // The first half needs a process in which no application object has been created yet, so this
    // test can't follow one in the same process that leaves such an object alive.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const QString before = application_data_path();
    EXPECT_EQ(before, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));

    int argc = 1;
    char name[] = "common_test_platform";
    char* argv[] = {name, nullptr};
    // QCoreApplication keeps references to argc and argv, which is why both are locals that
    // outlive it.
    QCoreApplication app(argc, argv);
    const QString after = application_data_path();
    // With an application object the path gains one more folder, named after the executable up to
    // its first dot.
    EXPECT_EQ(after, QDir(before).filePath(QFileInfo(QCoreApplication::applicationFilePath()).baseName()));
    EXPECT_FALSE(QFileInfo::exists(after));
}

// A built program is the deployed build unless it is configured as a development build.
TEST(CompiledCode, ABuildIsTheDeployedBuildByDefault) { EXPECT_TRUE(is_compiled_code()); }

TEST(DebugWrapper, PassesResultsAndSwallowsFailures)
{
    auto add = debug([](int a, int b) { return a + b; });
    EXPECT_EQ(add(2, 3), std::optional<int>(5));

    ::testing::internal::CaptureStderr();
    // The caller gets nullopt instead of the exception, while the type name and the message go to
    // stderr.
    auto failing = debug([](const std::string& text) -> std::string { throw std::invalid_argument("bad " + text); });
    EXPECT_EQ(failing("frame"), std::nullopt);
    // An int carries no what() text, so a handler for std::exception alone would miss it; it is
    // reported as an unknown exception.
    auto throws_anything = debug([] { throw 42; });
    throws_anything();  // returns normally
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("std::invalid_argument: bad frame"), std::string::npos) << report;
    EXPECT_NE(report.find("unknown exception"), std::string::npos) << report;

    int calls = 0;
    // A callable without a result must run exactly once: a second run would make the sum 8.
    auto counted = debug([&calls](int step) { calls += step; });
    counted(4);
    EXPECT_EQ(calls, 4);
}
