// What the log says of an import's files that brought no record back, and
// which files those are: the first twenty named with why, the rest counted;
// the files found once each, in the order they were asked for.

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

#include "common/vantor_wrapper.h"

using namespace clavory;

namespace {

QStringList clips(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) paths << QStringLiteral("/nowhere/day/C%1.mov").arg(i, 4, 10, QLatin1Char('0'));
    return paths;
}

std::string named(int count)
{
    std::string text;
    for (const QString& path : clips(count)) text += (text.empty() ? "" : ", ") + path.toStdString() + " (missing)";
    return text;
}

TEST(ImportFailures, TheWarningNamesTheFirstTwentyAndCountsTheRest)
{
    struct Case {
        const char* name;
        int failed;
        int missing;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"one failed file", 1, 1, "import: 1 files could not be imported: " + named(1)},
        {"twenty, all named", 20, 20, "import: 20 files could not be imported: " + named(20)},
        {"twenty-one: one counted", 21, 21, "import: 21 files could not be imported: " + named(20) + " and 1 more"},
        {"a folder renamed during the import", 2876, 2876,
         "import: 2876 files could not be imported: " + named(20) + " and 2856 more"},
        {"cancelled: few failed among many not imported", 3, 9700,
         "import: 3 files could not be imported, among these not imported: " + named(20) + " and 9680 more"},
        {"cancelled, no more than twenty not imported", 2, 5,
         "import: 2 files could not be imported, among these not imported: " + named(5)},
        {"a failed file that came back under another path: none to name", 1, 0,
         "import: 1 files could not be imported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(import_failure_warning(c.failed, clips(c.missing)), c.warning);
    }
}

TEST(ImportFailures, PathsWithoutRecordOfALargeImport)
{
    // 12,000 asked for, some twice and some again at the end; every third came back.
    const QStringList paths = clips(12000);
    QStringList requested;
    for (int i = 0; i < paths.size(); ++i) {
        requested << paths.at(i);
        if (i % 5 == 0) requested << paths.at(i);
    }
    for (int i = 0; i < paths.size(); i += 7) requested << paths.at(i);
    QStringList imported;
    for (int i = paths.size() - 1; i >= 0; --i)
        if (i % 3 == 0) imported << paths.at(i);

    QStringList expected;
    for (int i = 0; i < paths.size(); ++i)
        if (i % 3 != 0) expected << paths.at(i);
    EXPECT_EQ(paths_without_record(requested, imported), expected);
    EXPECT_EQ(paths_without_record(requested, {}), paths);
    EXPECT_TRUE(paths_without_record(requested, paths).isEmpty());
    EXPECT_TRUE(paths_without_record({}, imported).isEmpty());
}

}  // namespace
