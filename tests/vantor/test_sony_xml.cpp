// Sony NonRealTimeMeta: the LtcChangeTable decoding and the meta box walk of MP4 files.

#include <gtest/gtest.h>

#include "define/sony_xml_reader.h"
#include "media_fixtures.h"

using namespace fixtures;

namespace {

// Builds XML texts and MP4 box trees in memory and checks what the reader makes of them. One half
// parses NonRealTimeMeta documents with pugixml and hands the root to readNonRealTimeMeta, which
// gives a timecode with its rate or nothing. The other half joins boxes as byte strings and
// expects readXavcNrtXml to return the embedded XML unchanged, or an empty string. The halves do
// not meet: the XML placed in the boxes has no timecode table. The last test repeats the box
// search on a file written by ffmpeg.
constexpr const char* kNamespace = "urn:schemas-professionalDisc:nonRealTimeMeta:ver.2.00";

std::string nrtXml(const std::string& tableAttributes, const std::string& changes,
                   const std::string& ns = kNamespace)
{
    return "<NonRealTimeMeta xmlns=\"" + ns + "\"><LtcChangeTable " + tableAttributes + ">" + changes +
           "</LtcChangeTable></NonRealTimeMeta>";
}

// The value is four two-digit bytes in the order frames, seconds, minutes, hours, so 00000010
// reads as 10:00:00:00.
std::string change(const std::string& frameCount, const std::string& value, const std::string& status = "increment")
{
    return "<LtcChange frameCount=\"" + frameCount + "\" value=\"" + value + "\" status=\"" + status + "\"/>";
}

std::optional<NrtTimecode> decode(const std::string& xml, float frameRate)
{
    pugi::xml_document doc;
    // A fatal ASSERT_TRUE returns without a value and would not compile in a function that has a
    // result, hence EXPECT_TRUE.
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    return readNonRealTimeMeta(doc.first_child(), frameRate);
}

struct LtcCase {
    const char* name;
    std::string xml;
    float frameRate;
    const char* timecode;  // nullptr: no result
    int32_t num = 0;
    bool df = false;
};

TEST(SonyXml, LtcChangeTableGivesTheStartTimecode)
{
    // The second entry, at frame 250 with status end, must not disturb the result: the start
    // timecode comes from the frame-0 entry.
    const std::string frame0 = change("0", "00000010") + change("250", "00101010", "end");
    // Flag bits share bytes with the digits. In 40000010 the frames byte 40 holds the drop-frame
    // bit and frame 0. With half step the frame is doubled and the field bit adds one: hours 90 is
    // bit 7 plus 10, so frame 12 becomes 12 * 2 + 1 = 25, and with seconds B4 frame 5 becomes 11.
    // Either halfStep or subFrames is enough, but together they must agree. The frame count 00
    // also parses to zero, which makes that row a duplicate.
    const LtcCase cases[] = {
        {"25p", nrtXml("tcFps=\"25\" halfStep=\"false\"", frame0), 25.0f, "10:00:00:00", 25, false},
        {"29.97 drop frame", nrtXml("tcFps=\"30\" halfStep=\"false\"", change("0", "40000010")), 29.97f,
         "10:00:00;00", 30000, true},
        {"subFrames 1 alone", nrtXml("tcFps=\"25\" subFrames=\"1\"", frame0), 25.0f, "10:00:00:00", 25},
        {"half step 50p, field in hours bit 7", nrtXml("tcFps=\"25\" halfStep=\"true\"", change("0", "12345690")),
         50.0f, "10:56:34:25", 50},
        {"half step 59.94, field in seconds bit 7",
         nrtXml("tcFps=\"30\" halfStep=\"true\" subFrames=\"2\"", change("0", "05B40210")), 59.94f, "10:02:34:11",
         60000},
        {"half step at 25p fails the nominal check", nrtXml("tcFps=\"25\" halfStep=\"true\"", frame0), 25.0f,
         nullptr},
        {"half step disagrees with subFrames", nrtXml("tcFps=\"25\" halfStep=\"true\" subFrames=\"1\"", frame0),
         50.0f, nullptr},
        {"neither attribute", nrtXml("tcFps=\"25\"", frame0), 25.0f, nullptr},
        {"unknown halfStep", nrtXml("tcFps=\"25\" halfStep=\"yes\"", frame0), 25.0f, nullptr},
        {"two frame-0 entries", nrtXml("tcFps=\"25\" halfStep=\"false\"", frame0 + change("00", "00000011")), 25.0f,
         nullptr},
        {"no frame-0 entry", nrtXml("tcFps=\"25\" halfStep=\"false\"", change("1", "00000010")), 25.0f, nullptr},
        {"frame 0 not increment", nrtXml("tcFps=\"25\" halfStep=\"false\"", change("0", "00000010", "end")), 25.0f,
         nullptr},
        {"seven characters", nrtXml("tcFps=\"25\" halfStep=\"false\"", change("0", "0000010")), 25.0f, nullptr},
        {"frames byte 0A", nrtXml("tcFps=\"25\" halfStep=\"false\"", change("0", "0A000010")), 25.0f, nullptr},
        {"not hexadecimal", nrtXml("tcFps=\"25\" halfStep=\"false\"", change("0", "0x000010")), 25.0f, nullptr},
        {"tcFps 31", nrtXml("tcFps=\"31\" halfStep=\"false\"", frame0), 25.0f, nullptr},
        {"tcFps missing", nrtXml("halfStep=\"false\"", frame0), 25.0f, nullptr},
        {"rate does not match tcFps", nrtXml("tcFps=\"30\" halfStep=\"false\"", frame0), 25.0f, nullptr},
        {"frames beyond tcFps", nrtXml("tcFps=\"25\" halfStep=\"false\"", change("0", "25000010")), 25.0f, nullptr},
        {"hours 24", nrtXml("tcFps=\"25\" halfStep=\"false\"", change("0", "00000024")), 25.0f, nullptr},
        {"container rate not in the table", nrtXml("tcFps=\"25\" halfStep=\"false\"", frame0), 17.0f, nullptr},
        {"other namespace", nrtXml("tcFps=\"25\" halfStep=\"false\"", frame0, "urn:example"), 25.0f, nullptr},
    };
    for (const LtcCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = decode(c.xml, c.frameRate);
        if (!c.timecode) {
            // The streamed text is evaluated only when the check fails, which is just when result
            // holds a value to read.
            EXPECT_FALSE(result) << result->timecode;
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->timecode, c.timecode);
        EXPECT_EQ(result->rate.num, c.num);
        EXPECT_EQ(result->rate.isDF, c.df);
    }

    // A root element of another name and a null node both give no result, so a caller may pass
    // first_child() of an empty document.
    pugi::xml_document doc;
    doc.load_string("<Other/>");
    EXPECT_FALSE(readNonRealTimeMeta(doc.first_child(), 25.0f));
    EXPECT_FALSE(readNonRealTimeMeta(pugi::xml_node(), 25.0f));
}

TEST(SonyXml, ParseUnsignedTakesOnlyWholeNumbers)
{
    EXPECT_EQ(parseUnsigned("0", 10), 0u);
    EXPECT_EQ(parseUnsigned("4294967295", 10), 4294967295u);
    EXPECT_EQ(parseUnsigned("fF", 16), 255u);
    // 4294967296 is one more than 32 bits can hold and must be refused, not wrapped to 0. Signs
    // and blanks are refused too, although strtoul would accept them in front of a number.
    for (const char* bad : {"", "+1", "-1", " 1", "1 ", "0x1", "4294967296", "1a"})
        EXPECT_FALSE(parseUnsigned(bad, 10)) << bad;
    EXPECT_FALSE(parseUnsigned("g", 16));
    // 10 is valid octal, so it is the base itself that is refused here.
    EXPECT_FALSE(parseUnsigned("10", 8));
}

const std::string kXml = "<?xml version=\"1.0\"?><NonRealTimeMeta/>";

std::string hdlr(const std::string& handler)
{
    // The handler code follows four zero bytes, and twelve reserved bytes and an empty name follow
    // it. The name's zero byte needs the explicit length, since a plain literal would end before
    // it.
    return fullBox("hdlr", std::string(4, '\0') + handler + std::string(12, '\0') + std::string("\0", 1));
}

std::string nrtmMeta(const std::string& handler = "nrtm", int xmlBoxes = 1)
{
    std::string children = hdlr(handler);
    for (int i = 0; i < xmlBoxes; ++i) children += fullBox("xml ", kXml);
    return fullBox("meta", children);
}

// The length 16 keeps the zero bytes in the middle: major brand, four-byte version, then two
// compatible brands.
std::string ftyp() { return box("ftyp", std::string("XAVC\0\0\0\0XAVCmp42", 16)); }

std::string walk(const std::string& bytes)
{
    media_bytes::MemorySource source(bytes);
    return readXavcNrtXml(source);
}

TEST(SonyXml, MetaBoxIsFoundAtTheTopAndDirectlyInMoov)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool found;
    };
    const std::string mdat = box("mdat", std::string(64, 'x'));
    std::string emptyBoxes;
    // The walk gives up after a limited number of boxes. 9990 empty ones still leave room for the
    // meta box behind them, while the 10010 of tooManyBoxes do not.
    for (int i = 0; i < 9990; ++i) emptyBoxes += box("free", "");
    std::string tooManyBoxes = emptyBoxes;
    for (int i = 0; i < 20; ++i) tooManyBoxes += box("free", "");
    // 8388609 is 8 MiB plus one byte. The handler is right, so size alone decides.
    std::string hugeXml = fullBox("meta", hdlr("nrtm") + fullBox("xml ", std::string(8388609, ' ')));

    // Sizes include the header, so a size of 4, or a 64-bit size of 8 behind a 16-byte header,
    // could not move the walk past its own box, and the valid meta box after it stays unread. Size
    // 0 means up to the end of the data. In the row with three stray bytes, the complete xml box
    // before them does not rescue the meta box. The row with flags sets the first of the four
    // bytes in front of the XML.
    const Case cases[] = {
        {"top level", ftyp() + mdat + nrtmMeta(), true},
        {"inside moov", ftyp() + box("moov", box("mvhd", std::string(100, '\0')) + nrtmMeta()) + mdat, true},
        {"64-bit sizes", ftyp() + box64("mdat", "abc") + box64("meta", std::string(4, '\0') + hdlr("nrtm") +
                                                                         fullBox("xml ", kXml)),
         true},
        {"size 0 runs to the end", ftyp() + std::string("\0\0\0\0meta", 8) + std::string(4, '\0') + hdlr("nrtm") +
                                       fullBox("xml ", kXml),
         true},
        {"empty boxes before it", ftyp() + emptyBoxes + nrtmMeta(), true},
        {"past the box budget", ftyp() + tooManyBoxes + nrtmMeta(), false},
        {"nested in udta", ftyp() + box("moov", box("udta", nrtmMeta())), false},
        {"other handler", ftyp() + nrtmMeta("mdir"), false},
        {"two xml boxes", ftyp() + nrtmMeta("nrtm", 2), false},
        {"meta without version", ftyp() + box("meta", hdlr("nrtm") + fullBox("xml ", kXml)), false},
        {"short hdlr", ftyp() + fullBox("meta", box("hdlr", "12345") + fullBox("xml ", kXml)), false},
        {"xml with flags", ftyp() + fullBox("meta", hdlr("nrtm") + box("xml ", std::string("\1\0\0\0", 4) + kXml)), false},
        {"xml above 8 MiB", ftyp() + hugeXml, false},
        {"box size 4 stops the walk", ftyp() + std::string("\0\0\0\4free", 8) + nrtmMeta(), false},
        {"64-bit size below 16", ftyp() + std::string("\0\0\0\1free\0\0\0\0\0\0\0\x08", 16) + nrtmMeta(), false},
        {"box past the end", ftyp() + std::string("\0\0\x10\0free", 8) + nrtmMeta(), false},
        {"meta child past its end", ftyp() + fullBox("meta", hdlr("nrtm") + fullBox("xml ", kXml) + std::string(3, '\0')),
         false},
        {"seven bytes", std::string("\0\0\0\x07", 4) + "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string xml = walk(c.bytes);
        if (c.found)
            EXPECT_EQ(xml, kXml);
        else
            EXPECT_EQ(xml, "");
    }
}

TEST(SonyXml, ReadsTheMetaBoxOfARealMp4)
{
    if (!haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg not on PATH";
    TempDir dir;
    const std::string path = dir.file("clip.mp4");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=d=0.2:r=25", "-brand", "XAVC", "-c:v", "mpeg4", path}));
    // The empty result before the append proves that the later hit comes from the added box and
    // not from ffmpeg's own metadata.
    EXPECT_EQ(readXavcNrtXml(path), "");
    ASSERT_TRUE(writeFile(path, readFile(path) + nrtmMeta()));
    EXPECT_EQ(readXavcNrtXml(path), kXml);
    // A missing file and a directory give the same empty string as a file without the box, so
    // callers cannot tell these apart by the result.
    EXPECT_EQ(readXavcNrtXml(dir.file("missing.mp4")), "");
    EXPECT_EQ(readXavcNrtXml(dir.path()), "");
}

}  // namespace
