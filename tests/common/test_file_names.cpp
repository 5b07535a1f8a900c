// Free export names and the e-mail rule.

#include <gtest/gtest.h>

#include "common_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/utils/file_names.h"

using namespace clavory;

namespace {

// Creates an empty file, or empties one that exists; the local QFile closes it on return. A failed
// ASSERT_TRUE returns only from this helper: the test is marked as failed, but its caller carries
// on.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

}  // namespace

// In each row base and extension joined give the path back, so the dot belongs to the extension
// and no character is lost. Dots that only lead the file name start no extension, which is why
// "..fcpxml" stays whole while "a..xml" splits at its last dot.
TEST(SplitExtension, WindowsRules)
{
    struct Row {
        const char* path;
        const char* base;
        const char* extension;
    };
    const Row rows[] = {
        {"C:/out/take.aaf", "C:/out/take", ".aaf"},
        {"C:/out/take", "C:/out/take", ""},
        {"C:/out.old/take", "C:/out.old/take", ""},  // the dot lies in a folder name
        {"C:\\out.old\\take", "C:\\out.old\\take", ""},
        {"C:/out/a.b.xml", "C:/out/a.b", ".xml"},
        {"C:/out/.fcpxml", "C:/out/.fcpxml", ""},
        {"C:/out/..fcpxml", "C:/out/..fcpxml", ""},
        {"C:/out/a..xml", "C:/out/a.", ".xml"},
        {"take.", "take", "."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const auto [base, extension] = split_extension(row.path);
        EXPECT_EQ(base, row.base);
        EXPECT_EQ(extension, row.extension);
    }
}

// The steps share one folder and build on the files made before them. The number goes in front of
// the extension, and a taken "take(1).aaf" leads to "take(2).aaf", not to "take(1)(1).aaf".
TEST(UniqueFileName, CountsFromOneWithoutStacking)
{
    QTemporaryDir folder;
    const QString take = folder.filePath("take.aaf");
    EXPECT_EQ(generate_unique_file_name(take), take);

    touch(take);
    EXPECT_EQ(generate_unique_file_name(take), folder.filePath("take(1).aaf"));
    touch(folder.filePath("take(1).aaf"));
    EXPECT_EQ(generate_unique_file_name(take), folder.filePath("take(2).aaf"));

    // "take.aaf" and "take(1).aaf" exist by now, yet "take" still gets the number 1: only the full
    // name with its extension counts as taken.
    const QString plain = folder.filePath("take");
    touch(plain);
    EXPECT_EQ(generate_unique_file_name(plain), folder.filePath("take(1)"));

    const QString dotted = folder.filePath("a.b.xml");
    touch(dotted);
    EXPECT_EQ(generate_unique_file_name(dotted), folder.filePath("a.b(1).xml"));

    // A name that is all leading dot and letters has no extension to split off, so the number
    // lands at its end.
    const QString hidden = folder.filePath(".fcpxml");
    touch(hidden);
    EXPECT_EQ(generate_unique_file_name(hidden), folder.filePath(".fcpxml(1)"));

    ASSERT_TRUE(QDir(folder.path()).mkdir("day1.xml"));  // a folder of the name is taken too
    EXPECT_EQ(generate_unique_file_name(folder.filePath("day1.xml")), folder.filePath("day1(1).xml"));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).contains("take(1).aaf"));
    EXPECT_FALSE(QFile::exists(folder.filePath("take(2).aaf")));  // only looks
}

// The part after the final dot needs at least two letters and nothing else, so "c", "c0" and "c-m"
// fail. Something must also stand between "@" and that dot: "ana@.com" fails where "a@..cc"
// passes.
TEST(EmailRule, Table)
{
    struct Row {
        const char* address;
        bool valid;
    };
    const Row rows[] = {
        {"Ana.Maria+rushes_01%x-y@Post-House.Example.co.UK", true},
        {"a@b.cc", true},
        {"a@..cc", true},           // the first dot fills the part before the final dot
        {"a@b.cc\n", true},         // one final line break is allowed
        {"ana.example.com", false},  // no "@"
        {"@example.com", false},
        {"ana@example", false},
        {"ana@example.c", false},
        {"ana@example.c0", false},
        {"ana@example.c-m", false},
        {"ana @example.com", false},
        {"ana@example.com ", false},
        {"an\xC3\xA4@example.com", false},
        {"ana@ex\xC3\xA4mple.com", false},
        {"ana@.com", false},
        {"a@b.cc\n\n", false},
        {"a@b.cc\nmore", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(validate_email(QString::fromUtf8(row.address)), row.valid);
    }
}
