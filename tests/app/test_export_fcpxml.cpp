// FCPXML publication: the canonical form of asset URLs (worked examples, a
// file name that is not UTF-8), the in-place repair that rewrites only when a
// URL changed and keeps the prefix and permission bits, and the staging that
// leaves nothing behind and the target untouched on every failure.

#include <gtest/gtest.h>

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "app_test_support.h"
#include "export/fcpxml_compat.h"
#include "export/fcpxml_export.h"

using namespace clavory;

namespace {

TEST(CanonicalFileUrl, WorkedExamples)
{
    // Both columns are raw bytes, because two rows hold bytes that no QString could carry
    // unchanged. The rows pin how escapes are read: in "100%.mov" no two hex digits follow the
    // percent sign, so it becomes %25, while %7E is decoded to a plain tilde. A backslash
    // separates folders in a Windows path but is an ordinary character inside a file URL, where it
    // turns into %5C. Relative paths, "C:clip.mov" without a slash after the drive, and other
    // schemes pass through untouched.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {R"(C:\Media\Day 1\A001.mov)", "file:///C:/Media/Day%201/A001.mov"},
        {"d:/media/clip.mov", "file:///d:/media/clip.mov"},
        {R"(\\nas\share\Card 1\B002.wav)", "file://nas/share/Card%201/B002.wav"},
        {"//nas/share/B002.wav", "file://nas/share/B002.wav"},
        {"/Volumes/Card 1/A001.mov", "file:///Volumes/Card%201/A001.mov"},
        {"/Users/me/Movies/Clip#1.mov", "file:///Users/me/Movies/Clip%231.mov"},
        {"FILE:///C:/Media/a b.mov", "file:///C:/Media/a%20b.mov"},
        {"File:/Users/me/a b.mov", "file:///Users/me/a%20b.mov"},
        {"file:///C:/Media/caf%c3%a9.mov", "file:///C:/Media/caf%C3%A9.mov"},
        {"file:///C:/Media/a+b.mov", "file:///C:/Media/a%2Bb.mov"},
        {"file:///C:/Media/100%.mov", "file:///C:/Media/100%25.mov"},
        {"file:///C:/Media/%7Eold.mov", "file:///C:/Media/~old.mov"},
        {R"(file:///C:\Media\x.mov)", "file:///C:%5CMedia%5Cx.mov"},
        {"file:///C:/Media/A%20B.mov", "file:///C:/Media/A%20B.mov"},
        {"file://localhost/Users/me/a.mov", "file://localhost/Users/me/a.mov"},
        {"/m/?&@=;,'()[].mov", "file:///m/%3F%26%40%3D%3B%2C%27%28%29%5B%5D.mov"},
        {"/m/caf\xc3\xa9.mov", "file:///m/caf%C3%A9.mov"},
        {"media/clip.mov", "media/clip.mov"},
        {"C:clip.mov", "C:clip.mov"},
        {"https://host/a b.mov", "https://host/a b.mov"},
        {"", ""},
        // Bytes that are not UTF-8 keep naming their file.
        {"file:///m/%FF.mov", "file:///m/%FF.mov"},
        {"/Volumes/Card/caf\xe9 1.mov", "file:///Volumes/Card/caf%E9%201.mov"},
    };
    for (const auto& [source, canonical] : cases) {
        EXPECT_EQ(canonical_file_url(source), canonical) << source.toStdString();
        // Canonical text stays as it is.
        EXPECT_EQ(canonical_file_url(canonical), canonical) << canonical.toStdString();
    }
}

// Yields empty bytes when the file cannot be opened, so a vanished file fails the comparison with
// its expected text instead of stopping the test.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure here
// ends only this helper; the calling test runs on. The QFile closes as it goes out of scope, so
// the bytes are in place for the code under test.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Names in the folder other than `keep`.
QStringList leftovers(const QString& folder, const QStringList& keep)
{
    // Hidden entries are listed too, since the staging folder's name begins with a dot and would
    // otherwise escape notice on Unix.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : keep) names.removeAll(name);
    return names;
}

// Everything ahead of the root element: byte order mark, declaration, document type and a comment.
// The repair must hand these bytes back exactly, so they are kept apart from the body for the
// startsWith check.
const QByteArray kPrefix = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<!-- kept -->\n";

TEST(RepairFcpxml, RewritesOnlyChangedAssetUrlsAndKeepsEverythingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Day1.fcpxml");
    // Only r1 and r3 need a new URL, which gives the count of 2 below. r2 is canonical already, r4
    // has no src, and the asset named deep lies outside resources, so its plain path must survive.
    const QByteArray body =
        "<fcpxml version=\"1.7\">\n"
        "\t<resources>\n"
        "\t\t<asset id=\"r1\" src=\"/Volumes/Card 1/A001.mov\" start=\"0s\"/>\n"
        "\t\t<asset id=\"r2\" src=\"file:///ok.mov\" duration=\"1001/30000s\"></asset>\n"
        "\t\t<asset id=\"r3\" name=\"R&amp;D\" src=\"FILE:///x y.wav\"/>\n"
        "\t\t<asset id=\"r4\"/>\n"
        "\t</resources>\n"
        "\t<note kind=\"say &quot;hi&quot;&#9;now\">a &gt; b &amp; c<![CDATA[<raw>]]><!-- dropped --></note>\n"
        "\t<library><asset id=\"deep\" src=\"/not touched.mov\"/></library>\n"
        "</fcpxml>\n<!-- after -->";
    write(path, kPrefix + body + "\n");
    // The unusual mode makes a lost permission visible: a replacement file created with default
    // bits would not match it.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    const FcpXmlRepairReport report = repair_fcpxml(path);
    EXPECT_EQ(report.asset_urls_normalized, 2);
    EXPECT_TRUE(report.changed());
    const QByteArray after = read(path);
    EXPECT_TRUE(after.startsWith(kPrefix));
    // The output stops one newline after the root's end tag, so the comment that followed the root
    // is gone.
    EXPECT_TRUE(after.endsWith("</fcpxml>\n"));
    EXPECT_FALSE(after.contains("after"));
    EXPECT_TRUE(after.contains("<asset id=\"r1\" src=\"file:///Volumes/Card%201/A001.mov\" start=\"0s\""));
    EXPECT_TRUE(after.contains("src=\"file:///ok.mov\" duration=\"1001/30000s\""));
    EXPECT_TRUE(after.contains("name=\"R&amp;D\" src=\"file:///x%20y.wav\""));
    EXPECT_TRUE(after.contains("src=\"/not touched.mov\""));
    EXPECT_TRUE(after.contains("\n\t\t<asset id=\"r2\""));
    // Elements without content end in " />", also one written with its end tag.
    EXPECT_TRUE(after.contains("start=\"0s\" />\n"));
    EXPECT_TRUE(after.contains("duration=\"1001/30000s\" />\n"));
    EXPECT_TRUE(after.contains("\t\t<asset id=\"r4\" />\n"));
    // Inside the root the text is written anew rather than copied: the CDATA section becomes
    // escaped text, the comment disappears, and the tab reference &#9; comes back as &#09;.
    EXPECT_TRUE(after.contains("<note kind=\"say &quot;hi&quot;&#09;now\">a &gt; b &amp; c&lt;raw&gt;</note>\n"));
    // The mask covers the four groups of three flags: owner, user, group and other. The User flags
    // are expected although they were never set, because Qt reports the current user's access
    // there and that user owns the file.
    EXPECT_EQ(QFile::permissions(path) & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(leftovers(dir.path(), {"Day1.fcpxml"}), QStringList());

    // Already canonical: nothing is written.
    const QDateTime modified = QFileInfo(path).lastModified();
    // Lets the clock move on, so that a needless rewrite would show up as a later modification
    // time and not only as equal bytes.
    QThread::msleep(20);
    EXPECT_EQ(repair_fcpxml(path).asset_urls_normalized, 0);
    EXPECT_EQ(read(path), after);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

TEST(RepairFcpxml, ADocumentThatBeginsWithItsRootStaysWithoutDeclaration)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bare.fcpxml");
    // The root starts at the first byte, so the kept prefix is empty and the result must not gain
    // a declaration.
    write(path, "<fcpxml><resources><asset src=\"/a b\"/></resources></fcpxml>");
    EXPECT_EQ(repair_fcpxml(path).asset_urls_normalized, 1);
    EXPECT_EQ(read(path), "<fcpxml><resources><asset src=\"file:///a%20b\" /></resources></fcpxml>");
}

TEST(RepairFcpxml, ADocumentWithoutTheBytesOfItsRootGetsTheDefaultDeclaration)
{
    // In UTF-16 the bytes "<fcpxml" never occur: the rewrite is UTF-8 under the default declaration.
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.fcpxml");
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                                        "<fcpxml version=\"1.7\"><resources><asset src=\"/Café 1\"/></resources></fcpxml>");
    QByteArray wide("\xFF\xFE");
    // The length is passed explicitly because every ASCII character in UTF-16 has a zero byte, at
    // which a plain C string would end. Each code unit takes two bytes, hence size() * 2.
    wide.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    write(path, wide);
    EXPECT_EQ(repair_fcpxml(path).asset_urls_normalized, 1);
    EXPECT_EQ(read(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<fcpxml version=\"1.7\"><resources><asset src=\"file:///Caf%C3%A9%201\" /></resources></fcpxml>");
}

TEST(RepairFcpxml, RefusesWhatIsNotFcpxmlAndLeavesItUntouched)
{
    QTemporaryDir dir;
    // The first document is well-formed and holds a URL that would change, so only its root
    // element can be the reason for refusing it. The second never closes its asset. Each message
    // is a fragment looked up in the exception text.
    const std::pair<QByteArray, const char*> cases[] = {
        {"<xmeml><resources><asset src=\"/a b\"/></resources></xmeml>", "Expected an FCPXML document"},
        {"<fcpxml><resources><asset src=\"/a b\"></fcpxml>", "not well-formed"},
    };
    for (const auto& [bytes, message] : cases) {
        const QString path = dir.filePath("x.fcpxml");
        write(path, bytes);
        try {
            repair_fcpxml(path);
            ADD_FAILURE() << "no error for " << bytes.toStdString();
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(std::string(error.what()).find(message) != std::string::npos) << error.what();
        }
        EXPECT_EQ(read(path), bytes);
        EXPECT_EQ(leftovers(dir.path(), {"x.fcpxml"}), QStringList());
    }
    EXPECT_THROW(repair_fcpxml(dir.filePath("missing.fcpxml")), std::runtime_error);
}

// Holds one asset URL with a space, so a successful publication reports exactly one normalized
// URL.
const QByteArray kDocument = "<fcpxml version=\"1.7\"><resources><asset src=\"/m/a b.mov\"/></resources></fcpxml>\n";

TEST(FcpxmlPublication, ARunThatFailsLeavesTheTargetAndNothingElse)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("Day 1.fcpxml");
    write(target, "old contents");
    // save stands in for the exporting library: it receives the staged path and returns a status
    // code, where 0 means success. The first row writes a valid document and still returns -1, so
    // the code alone must stop publication. The last returns 0 without creating a file, which
    // surfaces when the staged document is read.
    struct Case {
        const char* name;
        std::function<int(const QString&)> save;
        const char* message;
    };
    const Case cases[] = {
        {"code", [](const QString& staged) { write(staged, kDocument); return -1; },
         "Final Cut export failed: SDK returned -1"},
        {"throws", [](const QString&) -> int { throw std::runtime_error("library broke"); }, "library broke"},
        {"not fcpxml",
         [](const QString& staged) {
             // Success is reported here, so the refusal has to come from the repair step that runs
             // on the staged file before the target is replaced.
             write(staged, "<xmeml/>");
             return 0;
         },
         "Expected an FCPXML document"},
        {"nothing written", [](const QString&) { return 0; }, "Cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            export_fcpxml_atomically(target, c.save);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(std::string(error.what()).find(c.message) != std::string::npos) << error.what();
        }
        // The target is written once before the loop, so each case also relies on the earlier ones
        // having left it alone.
        EXPECT_EQ(read(target), "old contents");
        EXPECT_EQ(leftovers(dir.path(), {"Day 1.fcpxml"}), QStringList());
    }
}

TEST(FcpxmlPublication, ACompleteRunReplacesTheTargetWithTheRepairedDocumentAlone)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("Day 1.fcpxml");
    QString seen;
    const FcpXmlRepairReport report = export_fcpxml_atomically(target, [&](const QString& staged) {
        seen = staged;
        write(staged, kDocument);
        // An extra file beside the staged document must vanish with the folder and never reach the
        // target's folder. It is made read-only next, so cleanup also has to deal with a file
        // lacking write permission.
        write(QFileInfo(staged).dir().filePath("side file.txt"), "extra");
        QFile::setPermissions(QFileInfo(staged).dir().filePath("side file.txt"), QFile::ReadOwner);
        return 0;
    });
    EXPECT_EQ(report.asset_urls_normalized, 1);
    // The staged file carries the target's own name and is set apart by its folder, whose name
    // starts with ".fcpxml-".
    EXPECT_EQ(QFileInfo(seen).fileName(), "Day 1.fcpxml");
    EXPECT_TRUE(QFileInfo(seen).dir().dirName().startsWith(".fcpxml-"));
    EXPECT_TRUE(read(target).contains("file:///m/a%20b.mov"));
    EXPECT_EQ(leftovers(dir.path(), {"Day 1.fcpxml"}), QStringList());
}

TEST(FcpxmlPublication, AMissingFolderFailsBeforeTheSave)
{
    QTemporaryDir dir;
    bool called = false;
    // The folder "gone" is never created. The flag shows that the failure comes before the
    // callback, so no export work is spent on a target that cannot be written.
    EXPECT_THROW(export_fcpxml_atomically(dir.filePath("gone/x.fcpxml"),
                                          [&](const QString&) {
                                              called = true;
                                              return 0;
                                          }),
                 std::runtime_error);
    EXPECT_FALSE(called);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
