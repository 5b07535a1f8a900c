// Shared style sheets read once per run, centred cut-outs and rounded thumbnails.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include "common_test_support.h"
#include "common/utils/platform.h"
#include "common/utils/style_sheet.h"

using namespace clavory;

namespace {

// Checks where style sheets are looked up, how their content is cached, and how thumbnails are
// cropped and given rounded corners. The cache is keyed by path and lasts as long as the process,
// so the cache tests put their sheets into temporary folders of their own. Tests that change the
// working directory, which is also shared by the whole process, put it back at the end. This
// helper writes the sheets, and writing the same path again replaces the old content.
void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed assertion returns from this helper only, not from the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile closes when it goes out of scope, so the bytes can be read by the time the helper
    // returns.
    file.write(bytes);
}

}  // namespace

TEST(StyleSheetPath, DevelopmentAndDeployedBuilds)
{
    // With the first flag false, the sheet is taken relative to the working directory and the
    // program folder is ignored. With it true, the second flag chooses between resource/qss below
    // the program folder and ../Resources/qss next to it, as in a macOS bundle.
    EXPECT_EQ(style_sheet_path_for("list.qss", false, true, "C:/App"), "./resource/qss/list.qss");
    EXPECT_EQ(style_sheet_path_for("list.qss", false, false, "/opt/clavory/bin"), "./resource/qss/list.qss");
    EXPECT_EQ(style_sheet_path_for("list.qss", true, true, "C:/App"),
              "C:/App" + QString(QDir::separator()) + "resource/qss/list.qss");
    EXPECT_EQ(style_sheet_path_for("grid.qss", true, false, "/Applications/Clavory.app/Contents/MacOS"),
              "/Applications/Clavory.app/Contents/MacOS/../Resources/qss/grid.qss");
}

TEST(StyleSheetCache, EachFileIsReadOnce)
{
    QTemporaryDir folder;
    const QString sheet = folder.filePath("list.qss");
    write_file(sheet, "QListView { color: #FFFFFF; } /* \xC3\xBC */");
    const QString first = get_style_sheet(sheet);
    EXPECT_EQ(first, QString::fromUtf8("QListView { color: #FFFFFF; } /* \xC3\xBC */"));

    write_file(sheet, "changed");
    // The second read must come from the cache: neither new content nor, below, the removal of the
    // file changes the answer.
    EXPECT_EQ(get_style_sheet(sheet), first);
    QFile::remove(sheet);
    EXPECT_EQ(get_style_sheet(sheet), first);
}

TEST(StyleSheetCache, MissingFileStaysEmptyForTheRun)
{
    QTemporaryDir folder;
    const QString sheet = folder.filePath("grid.qss");
    EXPECT_EQ(get_style_sheet(sheet), "");
    write_file(sheet, "QWidget {}");
    // The empty result of the failed read was cached too, so a file that appears later isn't
    // noticed until the next run.
    EXPECT_EQ(get_style_sheet(sheet), "");
}

TEST(StyleSheetCache, InvalidUtf8IsNotKept)
{
    QTemporaryDir folder;
    const QString sheet = folder.filePath("player.qss");
    // The byte 0xFF can't occur in valid UTF-8. Unlike a missing file, a sheet that fails to
    // decode isn't cached, so the corrected file is read on the next call.
    write_file(sheet, "QWidget { color: \xff; }");
    EXPECT_EQ(get_style_sheet(sheet), "");
    write_file(sheet, "QWidget { color: red; }");
    EXPECT_EQ(get_style_sheet(sheet), "QWidget { color: red; }");
}

TEST(StyleSheetCache, ABuiltProgramReadsTheSheetsBesideItselfWhereverItStarts)
{
    // As `make run` starts it (from the source tree) and as a start from "/" or
    // from a folder of one's own does: the same sheets, those beside the program.
    common_tests::test_app();
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    const QString starts[] = {QStringLiteral("/"), elsewhere.path(), QStringLiteral(CLAVORY_SOURCE_DIR)};
    for (const char* name : {"style.qss", "list.qss"}) {
        SCOPED_TRACE(name);
        QFile source(QStringLiteral(CLAVORY_SOURCE_DIR "/resource/qss/") + name);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QString expected = QString::fromUtf8(source.readAll());
        // A sheet that can't be read comes back empty, so an empty expected text would match a
        // failure.
        ASSERT_FALSE(expected.trimmed().isEmpty());
        for (const QString& start : starts) {
            ASSERT_TRUE(QDir::setCurrent(start));
            EXPECT_EQ(read_style_sheet(QString::fromLatin1(name)), expected) << "started from " << start.toStdString();
        }
    }
    // Later tests that use relative paths need the old working directory.
    QDir::setCurrent(previous);
}

TEST(StyleSheetCache, DevelopmentBuildReadsBelowTheWorkingDirectory)
{
    if (is_compiled_code()) GTEST_SKIP() << "a development build only (CLAVORY_DEPLOYED_BUILD=OFF)";
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("resource/qss"));
    write_file(folder.filePath("resource/qss/menu.qss"), "QMenu {}");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    EXPECT_EQ(read_style_sheet("menu.qss"), "QMenu {}");
    // This sheet doesn't exist in the folder, which gives an empty text and no error.
    EXPECT_EQ(read_style_sheet("offset.qss"), "");
    QDir::setCurrent(previous);
}

TEST(ClippedRect, Table)
{
    struct Row {
        int width;
        int height;
        double ratio;
        QRect rect;
    };
    // In the first row the height is kept and the width becomes 1080 * 1.0 = 1080, centred at
    // (1920 - 1080) / 2 = 420. In the second the width is kept and the height becomes 1080 / 1.35
    // = 800, starting at (1920 - 800) / 2 = 560. Fractions are dropped: 1000 / 1.35 = 740.7 gives
    // 740. Where the cut-out would exceed the picture, such as 1350 wide out of 1200, the whole
    // picture is returned.
    const Row rows[] = {
        {1920, 1080, 1.0, QRect(420, 0, 1080, 1080)},
        {1080, 1920, 1.35, QRect(0, 560, 1080, 800)},
        {1000, 1000, 1.35, QRect(0, 130, 1000, 740)},   // a square takes the portrait branch
        {1200, 1000, 1.35, QRect(0, 0, 1200, 1000)},    // narrower than asked: kept whole
        {1188, 1600, 1.35, QRect(0, 360, 1188, 880)},   // width times the reciprocal, not width / ratio
        {81, 100, 1.35, QRect(0, 20, 81, 60)},
        {1080, 1920, 0.5, QRect(0, 0, 1080, 1920)},     // a portrait wider than asked keeps its height
        {0, 0, 1.35, QRect(0, 0, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << " at " << row.ratio);
        EXPECT_EQ(clipped_rect(row.width, row.height, row.ratio), row.rect);
    }
}

TEST(RoundedPixmap, OnlyTheCornersTurnTransparent)
{
    common_tests::test_app();
    QPixmap square(160, 90);
    square.fill(Qt::red);
    // A radius of 0 must leave even the corner pixels opaque.
    set_pixmap_rounded(square, 0);
    const QImage whole = square.toImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(159, 0), QPoint(0, 89), QPoint(159, 89), QPoint(80, 45)})
        EXPECT_EQ(whole.pixelColor(p).alpha(), 255) << p.x() << "," << p.y();

    QPixmap rounded(160, 90);
    rounded.setDevicePixelRatio(2.0);  // the radius counts device pixels whatever the scale
    rounded.fill(Qt::red);
    set_pixmap_rounded(rounded, 4);
    // The mask has to match the pixmap in device pixels, 160 by 90, and not the 80 by 45 it
    // measures at scale 2.
    EXPECT_EQ(rounded.mask().size(), QSize(160, 90));
    const QImage image = rounded.toImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(159, 0), QPoint(0, 89), QPoint(159, 89)})
        EXPECT_EQ(image.pixelColor(p).alpha(), 0) << p.x() << "," << p.y();
    // The points 4 pixels in from two opposite corners, (4, 4) and (155, 85), are already opaque,
    // as are the edges away from the corners.
    for (const QPoint p : {QPoint(4, 4), QPoint(80, 0), QPoint(0, 45), QPoint(80, 45), QPoint(155, 85)})
        EXPECT_EQ(image.pixelColor(p).alpha(), 255) << p.x() << "," << p.y();
}
