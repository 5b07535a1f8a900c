// Unpacking update packages built in the test: members, modes and progress,
// the allow-list, hostile names and links, the caps, and the installation's
// swap that keeps the old bundle on failure.

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app_test_support.h"
#include "update/macos_updater.h"
#include "update/package_archive.h"

namespace {

using namespace clavory;

// One entry to be written. The defaults give an ordinary file with mode 0644.
struct Member {
    QByteArray name;
    mode_t type = AE_IFREG;
    int perm = 0644;
    QByteArray content;  // a link's text for a link
};

Member folder(const QByteArray& name) { return {name, AE_IFDIR, 0755, {}}; }
Member file(const QByteArray& name, const QByteArray& content, int perm = 0644) { return {name, AE_IFREG, perm, content}; }
Member link(const QByteArray& name, const QByteArray& target) { return {name, AE_IFLNK, 0777, target}; }

// Writes the archive anew, replacing one already at the path. Given hard_link_to, the member named
// "hard" becomes a hard link to that name. The function returns void because the ASSERT macros
// need it, and a failed one ends only this helper, not the calling test.
void write_zip(const QString& path, const QList<Member>& members, const QByteArray& hard_link_to = {})
{
    struct archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    ASSERT_EQ(archive_write_open_filename(writer, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const Member& m : members) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, m.name.constData());
        archive_entry_set_filetype(entry, m.type);
        archive_entry_set_perm(entry, m.perm);
        if (m.type == AE_IFLNK) archive_entry_set_symlink(entry, m.content.constData());
        // Folders and links carry no data, so their size is 0; a link's text travels in the
        // header.
        archive_entry_set_size(entry, m.type == AE_IFREG ? m.content.size() : 0);
        if (!hard_link_to.isEmpty() && m.name == "hard") archive_entry_set_hardlink(entry, hard_link_to.constData());
        ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
        if (m.type == AE_IFREG && !m.content.isEmpty()) archive_write_data(writer, m.content.constData(), m.content.size());
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, so the file is complete only after this.
    archive_write_close(writer);
    archive_write_free(writer);
}

// A missing file and an empty one both give an empty array, so the tests compare with contents
// that are not empty.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The archive, the target and the outside folder lie side by side in one temporary folder. A
// member that climbs one level out of the target therefore lands where the test can look for it,
// and all of it is removed with the fixture.
class Unpacking : public ::testing::Test {
protected:
    QString zip() const { return work.filePath("package.zip"); }
    QString target() const { return work.filePath("target"); }
    QString outside() const { return work.filePath("outside"); }
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(target()));
        ASSERT_TRUE(QDir().mkpath(outside()));
    }
    // An empty allow-list lets every member through. The reports are cleared first, so they hold
    // the percentages of the latest run only.
    bool unpack(const QStringList& allow = {}, const UnpackLimits& limits = {})
    {
        reports.clear();
        return unpack_package(zip(), target(), allow, [this](int p, const QString&) { reports.append(p); }, limits);
    }
    QTemporaryDir work;
    QList<int> reports;
};

TEST_F(Unpacking, MembersModesAndProgress)
{
    write_zip(zip(), {folder("a/"), file("a/x", "tool", 0755), link("a/l", "x"), file("b/y", "setuid", 04755)});
    ASSERT_TRUE(unpack());
    // The values fit an upper half shared by the members: 50 + 50 * i / 4 gives 62.5, 75, 87.5 and
    // 100, with the halves rounded to the even number, 62 and 88.
    EXPECT_EQ(reports, QList<int>({62, 75, 88, 100}));
    EXPECT_EQ(read(target() + "/a/x"), "tool");
    EXPECT_EQ(QFileInfo(target() + "/a/x").permissions() & QFile::ExeOwner, QFile::ExeOwner);
    // Qt gives the link's target as an absolute path, although the text stored in the link is just
    // "x".
    EXPECT_EQ(QFileInfo(target() + "/a/l").symLinkTarget(), QFileInfo(target() + "/a/x").absoluteFilePath());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target() + "/b/y").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);  // no set-id bit

    // The target still holds the first run's files. A changed a/x shows that unpacking overwrites,
    // and an unchanged b/y shows that the allow-list held.
    write_zip(zip(), {folder("a/"), file("a/x", "new"), folder("b/"), file("b/y", "skipped")});
    ASSERT_TRUE(unpack({"a/"}));
    EXPECT_EQ(reports, QList<int>({62, 75}));  // the count still holds all four
    EXPECT_EQ(read(target() + "/a/x"), "new");
    EXPECT_EQ(read(target() + "/b/y"), "setuid");
}

TEST_F(Unpacking, HostileMembersAreRefusedAndTheRestUnpacked)
{
    // Links already standing in the target lead outside; neither is followed.
    ASSERT_TRUE(QFile::link(outside(), target() + "/pre"));
    QFile victim(outside() + "/victim");
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("untouched");
    victim.close();
    // Opening this path for writing would follow the link and change the file outside. The member
    // "victim" has to replace the link itself.
    ASSERT_TRUE(QFile::link(outside() + "/victim", target() + "/victim"));

    // The names climb out directly, from an absolute path, or from inside a folder:
    // a/../../escape2 goes into a, back to the target and then above it. "hard" is made a hard
    // link to "good" by the last argument.
    write_zip(zip(), {file("../escape", "x"), file("/abs", "x"), file("a/../../escape2", "x"), link("out", "/etc"),
                      link("up", "../.."), file("pre/file", "x"), file("victim", "inside"), file("hard", "x"),
                      file("good", "kept")},
              "good");
    // A refused member does not fail the run; the result is still true and "good" is unpacked.
    ASSERT_TRUE(unpack());
    // Had pre/file been written through the standing link, "file" would be listed here beside
    // "victim".
    EXPECT_TRUE(QDir(outside()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries) == QStringList({"victim"}));
    EXPECT_EQ(read(outside() + "/victim"), "untouched");
    EXPECT_EQ(read(target() + "/victim"), "inside");
    EXPECT_FALSE(QFileInfo(target() + "/victim").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(work.filePath("escape")));
    EXPECT_FALSE(QFileInfo::exists(work.filePath("escape2")));
    EXPECT_FALSE(QFileInfo(target() + "/out").isSymLink());
    EXPECT_FALSE(QFileInfo(target() + "/up").isSymLink());
    EXPECT_EQ(read(target() + "/good"), "kept");
}

// A link's text counts from the folder the link really lands in, through the
// links unpacked before it, and no later member can turn it outwards.
TEST_F(Unpacking, LinksAreResolvedFromWhereTheyReallyStand)
{
    // Read by its name alone, d1/l with "../outside" would stay inside the target. But d1 is the
    // target, so the link would stand there and its text would lead to the folder beside it. In
    // the same way a/up/a/up/m stands in the target as m. The link r looks harmless until "later"
    // exists, so it has to be refused before that.
    write_zip(zip(), {link("d1", "."), link("d1/l", "../outside"),                       // d1/l lands in the target itself
                      folder("a/"), link("a/up", ".."), link("a/up/a/up/m", "../outside"),  // two links deep
                      link("n", "d1/../outside"),                                        // climbs out of a link
                      link("r", "later/../outside"), link("later", "."),                 // made outward afterwards
                      link("a/sibling", "../a"), link("a/up/fine", "a")});
    ASSERT_TRUE(unpack());
    EXPECT_EQ(reports.size(), 6);  // the four refused are counted, not reported
    // All four would stand directly in the target. isSymLink() also sees a link whose destination
    // is missing, which exists() would report as absent.
    for (const char* refused : {"l", "m", "n", "r"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(QFileInfo(target() + "/" + refused).isSymLink());
    }
    EXPECT_EQ(QFileInfo(target() + "/d1").symLinkTarget(), QFileInfo(target()).canonicalFilePath());
    EXPECT_EQ(QFileInfo(target() + "/a/sibling").canonicalFilePath(), QFileInfo(target() + "/a").canonicalFilePath());
    EXPECT_EQ(QFileInfo(target() + "/fine").canonicalFilePath(), QFileInfo(target() + "/a").canonicalFilePath());
}

TEST_F(Unpacking, CapsAndBrokenArchives)
{
    write_zip(zip(), {file("a", "1"), file("b", "2"), file("c", "3")});
    // The first limit counts members, the second bytes: three files exceed 2 here, and 100 bytes
    // exceed 50 below.
    EXPECT_FALSE(unpack({}, UnpackLimits{2, 1 << 20}));
    write_zip(zip(), {file("big", QByteArray(100, 'x'))});
    EXPECT_FALSE(unpack({}, UnpackLimits{10, 50}));
    QFile junk(zip());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("this is no archive");
    junk.close();
    EXPECT_FALSE(unpack());
    // This speaks for the junk file alone, since each unpack() clears the list.
    EXPECT_TRUE(reports.isEmpty());
}

// Installs into a bundle folder of the test.
class TestBundleUpdater : public MacOSUpdater {
public:
    explicit TestBundleUpdater(QString bundle) : _bundle(std::move(bundle)) {}
    // install() asks this for the place to replace, so the test works on its temporary bundle and
    // not on the running program's.
    QString _get_target() const override { return _bundle; }

private:
    QString _bundle;
};

TEST_F(Unpacking, InstallationSwapsTheBundleAndKeepsTheOldOnFailure)
{
    const QString bundle = work.filePath("Clavory.app");
    ASSERT_TRUE(QDir().mkpath(bundle + "/Contents/MacOS"));
    QFile old(bundle + "/Contents/MacOS/Clavory");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old program");
    old.close();
    TestBundleUpdater updater(bundle);

    write_zip(zip(), {folder("Contents/"), file("Contents/MacOS/Clavory", QByteArray(5000, 'p'), 0755), file("x", "x")});
    QFile broken_zip(zip());
    ASSERT_TRUE(broken_zip.open(QIODevice::ReadWrite));
    // A zip's end record takes 22 bytes when it has no comment, so cutting 30 removes it and part
    // of the last directory entry too.
    broken_zip.resize(broken_zip.size() - 30);  // the directory's end is lost
    EXPECT_FALSE(updater.install({}, broken_zip, {}));
    broken_zip.close();
    // The broken package holds the same program path with other bytes, so even a partly finished
    // swap would show here.
    EXPECT_EQ(read(bundle + "/Contents/MacOS/Clavory"), "old program");

    write_zip(zip(), {folder("Contents/"), file("Contents/MacOS/Clavory", "new program", 0755)});
    QFile package(zip());
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    QList<int> progress;
    EXPECT_TRUE(updater.install({}, package, [&](int p, const QString&) { progress.append(p); }));
    EXPECT_EQ(read(bundle + "/Contents/MacOS/Clavory"), "new program");
    EXPECT_EQ(progress.back(), 100);
    // The pattern also matches names that go on after "Clavory.app", so a staging folder or a
    // set-aside old bundle left beside it by either installation would appear in the list.
    EXPECT_EQ(QDir(work.path()).entryList({"Clavory.app*"}, QDir::AllEntries), QStringList({"Clavory.app"}));
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
