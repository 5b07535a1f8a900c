// The brand font built into the program: five weights of one family with the
// characters the interface writes, and the CJK family the font list falls back to.

#include "app_test_support.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include "resources.h"

namespace {

const QString kBrand = QStringLiteral("Orvane Link C Geos");

class Fonts : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The fonts stay registered for the tests that
    // follow, since nothing removes them.
    static void SetUpTestSuite()
    {
        // The font paths start with ":/", so the resources must be registered before the font
        // database can open them.
        clavory::register_resources();
        for (const QString& file : clavory::application_font_files()) ids().push_back(QFontDatabase::addApplicationFont(file));
    }
    // Holds one id per file, in the order of application_font_files(); addApplicationFont gives -1
    // for a file it could not load.
    static std::vector<int>& ids()
    {
        static std::vector<int> registered;
        return registered;
    }
};

TEST_F(Fonts, FilesDeclareTheFamilyInFiveWeights)
{
    // The order matters: the index of a case also picks the file from application_font_files() and
    // its id from ids().
    const struct {
        const char* file;
        const char* style;
        int weight_class;
        QFont::Weight weight;
    } cases[] = {
        {":/fonts/OrvaneLinkCGeos-Light.ttf", "Light", 300, QFont::Light},
        {":/fonts/OrvaneLinkCGeos-Regular.ttf", "Regular", 400, QFont::Normal},
        {":/fonts/OrvaneLinkCGeos-Medium.ttf", "Medium", 500, QFont::Medium},
        {":/fonts/OrvaneLinkCGeos-Bold.ttf", "Bold", 700, QFont::Bold},
        {":/fonts/OrvaneLinkCGeos-Black.ttf", "Black", 900, QFont::Black},
    };
    // Checked with ASSERT because the loop below indexes the list up to 4.
    ASSERT_EQ(clavory::application_font_files().size(), 5);
    for (int i = 0; i < 5; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(clavory::application_font_files()[i], QString::fromLatin1(c.file));
        ASSERT_GE(ids()[i], 0);
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(ids()[i]).contains(kBrand));

        QFile file(QString::fromLatin1(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        // Built from the bytes of the file, the raw font bypasses the font database, so the tables
        // read below belong to this file and not to a substitute.
        const QRawFont raw(data, 12);
        ASSERT_TRUE(raw.isValid());
        EXPECT_FALSE(raw.fontTable("glyf").isEmpty()) << "TrueType outlines";
        // OS/2 weight class (bytes 4-5) and the PostScript name.
        const QByteArray os2 = raw.fontTable("OS/2");
        ASSERT_GE(os2.size(), 6);
        // The value is stored high byte first: 400 is 0x01 0x90, read as 256 + 144. Without the
        // uchar casts 0x90 could be taken as a negative char and spoil the result.
        EXPECT_EQ((uchar(os2[4]) << 8) | uchar(os2[5]), c.weight_class);
        // The name table stores it in UTF-16, big end first.
        QByteArray postscript;
        // Puts a zero byte before each ASCII character, so "O" becomes 00 4F.
        for (char ch : QByteArray("OrvaneLinkCGeos-") + c.style) postscript.append('\0').append(ch);
        EXPECT_TRUE(raw.fontTable("name").contains(postscript));

        QFont font(kBrand);
        font.setWeight(c.weight);
        // QFontInfo describes the font that was matched, not the one asked for, so a silent
        // substitution would show here.
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), kBrand);
        EXPECT_EQ(info.weight(), c.weight);
    }
    const QStringList styles = QFontDatabase::styles(kBrand);
    for (const char* style : {"Light", "Regular", "Medium", "Bold", "Black"}) EXPECT_TRUE(styles.contains(style)) << style;
}

TEST_F(Fonts, BrandFamilyHoldsTheInterfaceCharacters)
{
    // Index 1 is the Regular weight.
    QFile file(clavory::application_font_files()[1]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRawFont raw(file.readAll(), 12);
    ASSERT_TRUE(raw.isValid());
    // Covers the visible ASCII characters from 0x21 to 0x7E. The backquote is skipped because the
    // font lacks it, which the last loop checks.
    for (char32_t c = 0x21; c < 0x7F; ++c) {
        if (c == U'`') continue;
        EXPECT_TRUE(raw.supportsCharacter(c)) << int(c);
    }
    for (char32_t c : {U'\u00A9', U'\u00AE', U'\u00B0', U'\u00B7', U'\u2026', U'\u2122'})
        EXPECT_TRUE(raw.supportsCharacter(c)) << int(c);
    // Everything else falls back to the next family of the list.
    for (char32_t c : {U'`', U'\u00E9', U'\u540C'}) EXPECT_FALSE(raw.supportsCharacter(c)) << int(c);
}

TEST_F(Fonts, ChineseFallsBackToTheInstalledCjkFamily)
{
    const QStringList families = clavory::application_font_families();
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families.first(), kBrand);
    // This family only has to be named in the list; the next one must also be installed.
    EXPECT_TRUE(families.contains("Source Han Sans CN"));
    ASSERT_TRUE(families.contains("Noto Sans CJK SC"));
    EXPECT_TRUE(QFontDatabase::families().contains("Noto Sans CJK SC")) << "fonts-noto-cjk is not installed";

    const QRawFont cjk = QRawFont::fromFont(QFont("Noto Sans CJK SC"), QFontDatabase::SimplifiedChinese);
    EXPECT_TRUE(cjk.isValid());
    EXPECT_TRUE(cjk.supportsCharacter(U'\u540C'));  // 同

    // Drawn with the application's family list, a Chinese text leaves ink.
    QFont font;
    // The brand font comes first and has no Chinese glyphs, so the text is drawn through the later
    // families.
    font.setFamilies(families);
    font.setPixelSize(20);
    QImage image(120, 40, QImage::Format_ARGB32);
    // A new QImage holds uninitialized pixels, so without the fill the count below would mean
    // nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8("同步设置"));
    // Ends the painting before the pixels are read.
    painter.end();
    // Counts pixels darker than mid-grey. Four characters of 20 pixels cover about 80 by 20, or
    // 1600 pixels, so the bound of 80 asks for about a twentieth of them.
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 80);
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
