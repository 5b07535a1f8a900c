// The compiled-in pictures and icons: every entry loads (SVG ones too, through
// Qt's SVG plug-in), has the size its users expect, and the pictures whose shape
// other code relies on have that shape. Leaves a contact sheet of every picture.

#include "app_test_support.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

#include "resources.h"

namespace {

// Tests the picture, icon, font and translation trees that the fixture registers once for the
// suite. The table of pictures drives the folder listing, the size test and the contact sheet, so
// a new picture needs a line there. Pictures are read straight through Qt's image reader, which
// answers failure with a null image; the tests then compare sizes, single pixels or whole images.
// The style sheet test goes through a widget instead, to cover the way the interface draws an SVG.
// The sheet is drawn in memory and saved through a label, for a person to look at.
struct Picture {
    const char* name;
    int width;   // 0: any size
    // Compared only when width is above 0; an entry with width 0 has its height ignored.
    int height;
};

// Every image of the tree, with the sizes that the widgets showing them rely on.
const Picture kPictures[] = {
    {"audio_default.png", 328, 244}, {"audio_wave_pic.png", 1160, 270},
    {"banner_ch.png", 1000, 94}, {"banner_en.png", 1000, 94},
    {"export_detail_fold.png", 0, 0}, {"export_detail_more.png", 0, 0},
    {"general_check_box_n.png", 0, 0}, {"general_check_box_p.png", 0, 0},
    {"general_export_popup_more.png", 80, 80}, {"general_list_select_n.png", 40, 40},
    {"general_page_back.svg", 48, 48}, {"general_page_close.svg", 48, 48},
    {"general_parameter_more_n.png", 0, 0}, {"general_parameter_more_p.png", 0, 0},
    {"general_switch_off.svg", 0, 0}, {"general_switch_on.svg", 0, 0}, {"general_tips_n.png", 0, 0},
    {"homepage_export_aaf.png", 60, 60}, {"homepage_export_aaf_n.png", 60, 60},
    {"homepage_export_waiting_n.png", 80, 82}, {"homepage_export_xml.png", 60, 60},
    {"homepage_play_backward_n.png", 32, 32}, {"homepage_play_speed_n.png", 32, 32},
    {"homepage_readaudiotc.png", 60, 60}, {"homepage_readaudiotc_n.png", 0, 0},
    {"homepage_setting.png", 60, 60}, {"homepage_smart_sync.png", 60, 60},
    {"homepage_sync_info.png", 60, 60}, {"homepage_sync_info_p.png", 60, 60},
    {"homepage_userbit.png", 60, 60},
    {"logo.png", 512, 512},
    {"menu_remove_file.png", 40, 40},
    {"page_input_n.png", 52, 52}, {"page_material_cell_n.png", 44, 44},
    {"page_material_input_n.png", 48, 48}, {"page_material_list_n.png", 44, 44},
    {"personal_avatar_change.svg", 0, 0}, {"personal_avatar_default.svg", 0, 0},
    {"personal_feedback_picture_add.svg", 60, 60}, {"personal_feedback_picture_delete.svg", 20, 20},
    {"personal_support.svg", 0, 0},
    {"play_full_n.png", 32, 32}, {"play_play_n.png", 32, 32}, {"play_stop_n.png", 32, 32},
    {"play_voice_n.png", 32, 32}, {"play_voice_no_n.png", 32, 32},
    {"setting_codec_support_expand.svg", 0, 0}, {"setting_codec_support_fold.svg", 0, 0},
    {"spindown_hover.png", 0, 0}, {"spindown_pressed.png", 0, 0},
    {"spinup_hover.png", 0, 0}, {"spinup_pressed.png", 0, 0},
    {"sync_conflict.png", 52, 52}, {"sync_fail_n.png", 96, 98},
    {"sync_files_more_off.png", 60, 62}, {"sync_files_more_symbol.png", 40, 40},
    {"sync_kca_invisible.png", 0, 0}, {"sync_kca_invisible_n.png", 0, 0},
    {"sync_kca_visible.png", 0, 0}, {"sync_kca_visible_n.png", 0, 0},
    {"sync_remove_files_n.png", 0, 0}, {"sync_succeed_n.png", 96, 98},
    {"sync_version_updating.png", 480, 696}, {"sync_version_updating_delete.svg", 40, 40},
    {"track_audio_default.png", 70, 40}, {"track_frame_defaut_head.png", 18, 24},
    {"track_frame_defaut_line.png", 2, 380}, {"track_frame_play_head.png", 18, 24},
    {"track_frame_play_line.png", 2, 380}, {"track_video_default.png", 70, 40},
    {"video_default.png", 328, 244},
};

// The table holds bare names because the folder listing gives bare names; the resource prefix is
// added only here, for loading.
QString image_path(const char* name) { return QStringLiteral(":/images/") + QString::fromLatin1(name); }

// Gives a null image when the path does not open or no plug-in can decode it, so callers test
// isNull() where the difference matters.
QImage load(const QString& path)
{
    // For a path without a suffix the reader tries the suffixes of the formats it supports, which
    // is what the suffixless case of the style sheet paths needs.
    QImageReader reader(path);
    return reader.read();
}

class Resources : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; every test below reads paths that exist only
    // after this registration.
    static void SetUpTestSuite() { clavory::register_resources(); }
};

TEST_F(Resources, TreesHoldExactlyTheirEntries)
{
    // The comparison works both ways: a file missing from the tree fails, and so does a file in
    // the tree that the table lacks. Both sides are sorted by name, so the order of the table
    // itself is free.
    QStringList expected;
    for (const Picture& picture : kPictures) expected << QString::fromLatin1(picture.name);
    expected.sort();
    EXPECT_EQ(QDir(":/images").entryList(QDir::Files, QDir::Name), expected);
    // The dot sorts before the underscore, hence logo.ico ahead of logo_debug.ico.
    EXPECT_EQ(QDir(":/icons").entryList(QDir::Files, QDir::Name), QStringList({"logo.ico", "logo_debug.ico"}));
    EXPECT_EQ(QDir(":/i18n").entryList(QDir::Files, QDir::Name),
              QStringList({"language.en-US.qm", "language.zh-CN.qm"}));
    // The expected fonts come from the program's own list of font files, cut down to bare names,
    // so the list and the tree cannot drift apart unnoticed.
    QStringList fonts;
    for (const QString& file : clavory::application_font_files()) fonts << QFileInfo(file).fileName();
    fonts.sort();
    EXPECT_EQ(QDir(":/fonts").entryList(QDir::Files, QDir::Name), fonts);
}

TEST_F(Resources, EveryPictureLoadsAtItsSize)
{
    for (const Picture& picture : kPictures) {
        SCOPED_TRACE(picture.name);
        const QImage image = load(image_path(picture.name));
        // An unreadable picture ends the whole test here, since its pixels cannot be looked at; a
        // wrong size below is only noted and the loop goes on.
        ASSERT_FALSE(image.isNull()) << "no image plug-in read it";
        if (picture.width > 0) {
            EXPECT_EQ(image.size(), QSize(picture.width, picture.height));
        }
        // Something is drawn: not every pixel is transparent.
        bool drawn = false;
        // Both loop conditions look at drawn, so the scan stops at the first pixel with any alpha.
        // A picture without an alpha channel passes at its first pixel.
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn);
    }
}

// The forms in which code and style sheets name some of the pictures.
TEST_F(Resources, PathsAsStyleSheetsWriteThem)
{
    // The first two forms lack the slash after the colon, the third lacks the suffix. Each must
    // lead to the same picture as the full path beside it.
    const struct {
        const char* path;
        const char* same_as;
    } cases[] = {
        {":images/general_switch_on.svg", ":/images/general_switch_on.svg"},
        {":images/general_switch_off.svg", ":/images/general_switch_off.svg"},
        {":/images/personal_feedback_picture_add", ":/images/personal_feedback_picture_add.svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QImage image = load(QString::fromLatin1(c.path));
        ASSERT_FALSE(image.isNull());
        // Equal pixels are asked for, not just a successful load, so a path that resolves to some
        // other picture fails.
        EXPECT_EQ(image, load(QString::fromLatin1(c.same_as)));
    }
}

TEST_F(Resources, SvgInAStyleSheetIsDrawn)
{
    // The button is never shown; grab() renders it off screen, style sheet included.
    QPushButton button;
    button.setFixedSize(48, 48);
    // The plain black ground without a border means that any light pixel in the shot comes from
    // the SVG.
    button.setStyleSheet("QPushButton { border: none; background: #000000;"
                         " image: url(:/images/general_page_close.svg); }");
    const QImage shot = button.grab().toImage();
    // The grey cross lies around the centre; without the SVG plug-in the button stays black.
    int lit = 0;
    // Looks at the middle 16 by 16 pixels, 256 in all, and counts those with a grey value above
    // 100. More than 10 are enough, which leaves room for differences in smoothing.
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 32; ++x) lit += qGray(shot.pixel(x, y)) > 100 ? 1 : 0;
    EXPECT_GT(lit, 10);
}

TEST_F(Resources, IconsCarryTheSevenSizes)
{
    const QList<QSize> sizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    // Filled by i in the order of the paths: 0 is logo.ico, 1 is logo_debug.ico. The comparisons
    // after the loop need both.
    QImage largest[2];
    int i = 0;
    for (const char* path : {":/icons/logo.ico", ":/icons/logo_debug.ico"}) {
        SCOPED_TRACE(path);
        QImageReader reader(QString::fromLatin1(path));
        ASSERT_EQ(reader.imageCount(), 7);
        QList<QSize> found;
        for (int n = 0; n < reader.imageCount(); ++n) {
            // Picks frame n explicitly, so that each read() gives the frame being counted.
            ASSERT_TRUE(reader.jumpToImage(n));
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(image.hasAlphaChannel());
            found << image.size();
            if (image.width() == 256) largest[i] = image;
        }
        // The order of the frames inside the file does not matter. After sorting by width the
        // whole list must match, which also catches a size held twice or one that is not square.
        std::sort(found.begin(), found.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        EXPECT_EQ(found, sizes);
        EXPECT_FALSE(QIcon(QString::fromLatin1(path)).isNull());
        ++i;
    }
    EXPECT_NE(largest[0], largest[1]) << "the development icon must look different";
    // Transparent corners: the icon is a rounded tile.
    EXPECT_EQ(qAlpha(largest[0].pixel(0, 0)), 0);
    // The centre of the 256-pixel frame is fully opaque, so the transparent corner is not just an
    // empty picture.
    EXPECT_EQ(qAlpha(largest[0].pixel(128, 128)), 255);
}

TEST_F(Resources, PairsOfNamesShowOnePicture)
{
    // Both names of a pair must decode to equal pixels; the files themselves may be encoded
    // differently.
    const std::pair<const char*, const char*> pairs[] = {
        {"homepage_export_aaf.png", "homepage_export_aaf_n.png"},
        {"sync_kca_visible.png", "sync_kca_visible_n.png"},
        {"sync_kca_invisible.png", "sync_kca_invisible_n.png"},
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first);
        EXPECT_EQ(load(image_path(first)), load(image_path(second)));
    }
    // The opposite case: here the _p name has to show a picture of its own.
    EXPECT_NE(load(image_path("homepage_sync_info.png")), load(image_path("homepage_sync_info_p.png")));
}

// The sync badge is a band at 45 degrees: opaque where x + y lies between 95 and 144.
TEST_F(Resources, SyncBadgesAreBandsAcrossTheCorner)
{
    const struct {
        const char* name;
        QRgb colour;
    } badges[] = {{"sync_succeed_n.png", qRgb(10, 204, 107)}, {"sync_fail_n.png", qRgb(254, 69, 64)}};
    for (const auto& badge : badges) {
        SCOPED_TRACE(badge.name);
        // Brings every badge to one pixel format with alpha, however its file was decoded.
        const QImage image = load(image_path(badge.name)).convertToFormat(QImage::Format_ARGB32);
        // The sums x + y show which side of the band a point is on: 47 + 40 = 87 and 40 + 50 = 90
        // fall short of it, 10 + 90 = 100, 60 + 60 = 120 and 95 + 30 = 125 lie inside, 95 + 90 =
        // 185 is past it. The points keep clear of the smoothed edges.
        const struct {
            int x, y, alpha;
        } points[] = {{0, 0, 0}, {47, 40, 0}, {60, 60, 255}, {95, 30, 255}, {30, 95, 255},
                      {95, 90, 0}, {10, 90, 255}, {40, 50, 0}};
        for (const auto& p : points) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            EXPECT_EQ(qAlpha(image.pixel(p.x, p.y)), p.alpha);
        }
        // The mask drops the alpha byte, which the points above have already checked, and leaves
        // only red, green and blue.
        EXPECT_EQ(image.pixel(60, 60) & 0xFFFFFF, badge.colour & 0xFFFFFF);
    }
}

TEST_F(Resources, TimelinePointerColours)
{
    const struct {
        const char* name;
        QRgb colour;
    } parts[] = {{"track_frame_play_head.png", qRgb(255, 191, 0)},
                 {"track_frame_play_line.png", qRgb(255, 191, 0)},
                 {"track_frame_defaut_head.png", qRgb(89, 89, 89)},
                 {"track_frame_defaut_line.png", qRgb(89, 89, 89)}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.name);
        const QImage image = load(image_path(part.name)).convertToFormat(QImage::Format_ARGB32);
        // For an 18 x 24 head this is (9, 12), for a 2 x 380 line (1, 190).
        const QPoint middle(image.width() / 2, image.height() / 2);
        // The full alpha byte is part of the comparison, so a half-transparent pixel of the right
        // colour fails.
        EXPECT_EQ(image.pixel(middle), part.colour | 0xFF000000);
    }
    // The head narrows to a blunt tip in its last rows.
    const QImage head = load(image_path("track_frame_play_head.png")).convertToFormat(QImage::Format_ARGB32);
    // The head is 18 x 24, so row 23 is its last. Row 10 still reaches the left edge, while in row
    // 23 column 1 is clear and column 9, in the middle, is filled.
    EXPECT_EQ(qAlpha(head.pixel(0, 10)), 255);
    EXPECT_EQ(qAlpha(head.pixel(1, 23)), 0);
    EXPECT_EQ(qAlpha(head.pixel(9, 23)), 255);
}

// Every picture the program ships on one sheet, named, on the panels' dark ground.
TEST_F(Resources, ContactSheet)
{
    struct Entry {
        QString name;
        QImage image;
    };
    QList<Entry> entries;
    for (const Picture& picture : kPictures) entries.push_back({picture.name, load(image_path(picture.name))});
    for (const char* icon : {"logo.ico", "logo_debug.ico"}) {
        QImageReader reader(QStringLiteral(":/icons/") + icon);
        // Each size inside an icon file gets a cell of its own, with its width added to the name.
        for (int n = 0; n < reader.imageCount(); ++n) {
            reader.jumpToImage(n);
            const QImage image = reader.read();
            entries.push_back({QStringLiteral("%1 %2").arg(icon).arg(image.width()), image});
        }
    }

    const int cell_w = 250;
    const int cell_h = 170;
    const int columns = 8;
    // Rounds up: 8 entries give 15 / 8 = 1 row, 9 give 16 / 8 = 2.
    const int rows = int((entries.size() + columns - 1) / columns);
    QImage sheet(columns * cell_w, rows * cell_h, QImage::Format_ARGB32);
    sheet.fill(QColor(0x1F, 0x1F, 0x1F));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < entries.size(); ++i) {
        // Fills row by row: entry 10 goes to column 2 of row 1, at (500, 170).
        const QRect cell((i % columns) * cell_w, (i / columns) * cell_h, cell_w, cell_h);
        painter.fillRect(cell.adjusted(4, 4, -4, -4), QColor(0x2A, 0x2A, 0x2A));
        // Leaves 226 x 126 for the picture; the 34 pixels cut from the bottom hold the caption.
        const QRect frame = cell.adjusted(12, 10, -12, -34);
        const QImage& image = entries[i].image;
        QSize shown = image.size();
        if (shown.width() > frame.width() || shown.height() > frame.height()) {
            // Only shrinks: 1160 x 270 becomes 226 x 52. A 2 x 380 line comes out 0 pixels wide by
            // whole-number division, which is why a least size is applied below.
            shown.scale(frame.size(), Qt::KeepAspectRatio);
        } else if (shown.width() < 24 && shown.height() < 24) {
            // Both sides must be under 24, so a 16 x 16 icon is drawn at 32 x 32 but an 18 x 24
            // head keeps its size.
            shown *= 2;  // tiny ones twice as large
        }
        shown = shown.expandedTo(QSize(2, 2));  // the 2-pixel pointer lines stay visible
        const QRect target(frame.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
        painter.drawImage(target, image);
        painter.setPen(QColor(0xB0, 0xB0, 0xB0));
        // The caption gives the picture's own size, not the size it is drawn at here.
        painter.drawText(QRect(cell.left() + 6, cell.bottom() - 32, cell_w - 12, 26), Qt::AlignCenter,
                         QStringLiteral("%1\n%2 x %3").arg(entries[i].name).arg(image.width()).arg(image.height()));
    }
    // Ends the painting before the sheet is copied into a pixmap.
    painter.end();

    QLabel label;
    label.setPixmap(QPixmap::fromImage(sheet));
    label.resize(sheet.size());
    app_tests::save_screen(&label, "resources_contact_sheet");
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
