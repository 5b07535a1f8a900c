/*
 * Walks the boxes of an MP4 file to pull out one XML text, and separately turns a parsed XML
 * element into a start timecode. readXavcNrtXml runs a BoxWalk, which checks each header against
 * the end of its parent before the content is used. Parsing the text lies between the two steps
 * and is left to the caller. readNonRealTimeMeta then cross-checks the table's attributes against
 * the frame rate, and a failed check gives no value rather than a partial one.
 */
#include "define/sony_xml_reader.h"

#include <array>
#include <charconv>
#include <cstring>

#include <fmt/format.h>

#include "define/timecode.h"

namespace {

using media_bytes::be32;
using media_bytes::be64;
using media_bytes::ByteSource;
using media_bytes::ReadResult;

// Packs the first character into the top byte, so "meta" becomes 0x6D657461 and compares directly
// with a big-endian type field. The casts through unsigned char prevent sign extension.
constexpr uint32_t fourCC(const char (&s)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

constexpr uint32_t kMeta = fourCC("meta");
constexpr uint32_t kMoov = fourCC("moov");
constexpr uint32_t kHdlr = fourCC("hdlr");
constexpr uint32_t kXml = fourCC("xml ");
constexpr uint32_t kNrtm = fourCC("nrtm");
constexpr uint64_t kMaxXmlSize = 8388608;  // 8 MiB
constexpr int kBoxBudget = 10000;

// Both positions are absolute offsets in the source: dataStart is the first byte after the header,
// end is one past the last byte.
struct Box {
    uint32_t type = 0;
    uint64_t dataStart = 0;
    uint64_t end = 0;
};

// One walk over one file: the source and the box budget shared by every level.
struct BoxWalk {
    const ByteSource& source;
    int budget = kBoxBudget;

    std::optional<Box> readBoxHeader(uint64_t start, uint64_t end)
    {
        // The order of the tests matters: the subtraction is unsigned, so start > end must be
        // ruled out first. Fewer than 8 bytes cannot hold a header, which is also how a loop over
        // siblings ends.
        if (budget <= 0 || start > end || end - start < 8) return std::nullopt;
        --budget;
        std::array<unsigned char, 16> header{};
        if (source.readAt(start, header.data(), 8) != ReadResult::Ok) return std::nullopt;
        const uint64_t left = end - start;
        uint64_t size = be32(header.data());
        uint64_t headerLength = 8;
        // A size of 1 means the real size follows the type as 64 bits; 0 means the box runs to the
        // end of its parent.
        if (size == 1) {
            if (left < 16 || source.readAt(start + 8, header.data() + 8, 8) != ReadResult::Ok) return std::nullopt;
            size = be64(header.data() + 8);
            headerLength = 16;
        } else if (size == 0) {
            size = left;
        }
        // A size below the header length could stall the walk, and one above left would reach
        // outside the parent. Comparing with left also means start + size cannot overflow.
        if (size < headerLength || size > left) return std::nullopt;
        return Box{be32(header.data() + 4), start + headerLength, start + size};
    }

    std::string readNrtMetaBox(const Box& meta)
    {
        std::array<unsigned char, 12> head{};
        // The content opens with four bytes of version and flags, accepted only as zero; the
        // children start after them.
        if (meta.end - meta.dataStart <= 3 || source.readAt(meta.dataStart, head.data(), 4) != ReadResult::Ok ||
            be32(head.data()) != 0)
            return {};

        bool nrtm = false;
        std::optional<Box> xml;
        uint64_t pos = meta.dataStart + 4;
        // The handler and the XML box may come in either order, so the text is read only after all
        // children have been seen.
        while (pos < meta.end) {
            auto child = readBoxHeader(pos, meta.end);
            if (!child) return {};  // the walk did not reach the end of the meta box cleanly
            if (child->type == kHdlr) {
                if (child->end - child->dataStart < 12 ||
                    source.readAt(child->dataStart, head.data(), 12) != ReadResult::Ok)
                    return {};
                // The handler type sits behind eight bytes of other fields. If there are several
                // hdlr boxes, the last one decides.
                nrtm = be32(head.data() + 8) == kNrtm;
            } else if (child->type == kXml) {
                if (xml) return {};
                xml = child;
            }
            pos = child->end;
        }
        if (!nrtm || !xml) return {};

        const uint64_t length = xml->end - xml->dataStart;
        // The first test guards the unsigned subtraction in the second. A length of exactly 4
        // passes and gives empty text.
        if (length <= 3 || length - 4 > kMaxXmlSize) return {};
        if (source.readAt(xml->dataStart, head.data(), 4) != ReadResult::Ok || be32(head.data()) != 0) return {};
        std::string text(static_cast<size_t>(length - 4), '\0');
        if (!text.empty() && source.readAt(xml->dataStart + 4, text.data(), text.size()) != ReadResult::Ok) return {};
        return text;
    }

    // Meta boxes at the top level and directly inside moov; deeper ones are not looked at.
    std::string findNrtMetaXml(uint64_t start, uint64_t end, bool descend)
    {
        uint64_t pos = start;
        // Ends when no further header can be read, be it at the end of the range or at a malformed
        // box. Each header read moves pos on by at least 8 bytes.
        while (true) {
            auto box = readBoxHeader(pos, end);
            if (!box) return {};
            std::string result;
            if (box->type == kMeta)
                result = readNrtMetaBox(*box);
            else if (box->type == kMoov && descend)
                result = findNrtMetaXml(box->dataStart, box->end, false);
            // An unsuitable meta box does not end the search; the next sibling is tried.
            if (!result.empty()) return result;
            pos = box->end;
        }
    }
};

// pugixml returns an empty string for a missing attribute, so absent and empty look alike to the
// code below.
std::string attributeText(const pugi::xml_node& node, const char* name) { return node.attribute(name).value(); }

}  // namespace

std::optional<uint32_t> parseUnsigned(std::string_view text, int base)
{
    if (text.empty() || (base != 10 && base != 16)) return std::nullopt;
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    // Parsing stops at the first foreign character, so "12a" in base 10 leaves ptr short of the
    // end and is refused. A value beyond 32 bits is reported through ec.
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string readXavcNrtXml(const media_bytes::ByteSource& source)
{
    if (source.size() < 8) return {};
    BoxWalk walk{source};
    return walk.findNrtMetaXml(0, source.size(), true);
}

std::string readXavcNrtXml(const std::string& path)
{
    media_bytes::FileSource file(path);
    if (!file.isOpen()) return {};
    return readXavcNrtXml(file);
}

std::optional<NrtTimecode> readNonRealTimeMeta(const pugi::xml_node& element, float frameRate)
{
    constexpr std::string_view kNamespace = "urn:schemas-professionalDisc:nonRealTimeMeta:";
    if (std::strcmp(element.name(), "NonRealTimeMeta") != 0) return std::nullopt;
    if (std::string_view(element.attribute("xmlns").value()).substr(0, kNamespace.size()) != kNamespace)
        return std::nullopt;

    // A missing table gives a null node whose attributes read as empty, so the test for both
    // attributes being empty covers that case too.
    const pugi::xml_node table = element.child("LtcChangeTable");
    const std::string halfStep = attributeText(table, "halfStep");
    const std::string subFrames = attributeText(table, "subFrames");
    if (halfStep != "" && halfStep != "false" && halfStep != "true") return std::nullopt;
    if (subFrames != "" && subFrames != "1" && subFrames != "2") return std::nullopt;
    if (halfStep.empty() && subFrames.empty()) return std::nullopt;
    // Both attributes express the same choice, so "true" must go with "2"; a contradiction is
    // refused.
    if (!halfStep.empty() && !subFrames.empty() && (halfStep == "true") != (subFrames == "2")) return std::nullopt;
    const int multiplier = (halfStep == "true" || subFrames == "2") ? 2 : 1;
    const bool halfStepMode = multiplier == 2;

    pugi::xml_node first;
    for (pugi::xml_node change : table.children("LtcChange")) {
        auto frameCount = parseUnsigned(change.attribute("frameCount").value(), 10);
        if (!frameCount || *frameCount != 0) continue;
        if (first) return std::nullopt;  // two entries for frame 0
        first = change;
    }
    if (!first) return std::nullopt;
    if (attributeText(first, "status") != "increment") return std::nullopt;
    const std::string value = attributeText(first, "value");
    if (value.size() != 8) return std::nullopt;

    // The text holds the lowest unit first: "10203001" reads as frame 10, second 20, minute 30,
    // hour 1.
    std::array<uint32_t, 4> bytes{};  // frames, seconds, minutes, hours
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto byte = parseUnsigned(std::string_view(value).substr(i * 2, 2), 16);
        if (!byte || (*byte & 0x0F) > 9) return std::nullopt;
        bytes[i] = *byte;
    }
    // The mask strips flag bits that share the tens digit. A frames byte of 0x52 gives (5 & 3) *
    // 10 + 2 = 12, while its 0x40 bit is read apart as drop frame.
    auto bcd = [](uint32_t byte, uint32_t tensMask) { return ((byte >> 4) & tensMask) * 10 + (byte & 0x0F); };
    uint32_t frames = bcd(bytes[0], 3);
    const uint32_t seconds = bcd(bytes[1], 7);
    const uint32_t minutes = bcd(bytes[2], 7);
    const uint32_t hours = bcd(bytes[3], 3);
    const bool dropFrame = (bytes[0] & 0x40) != 0;

    const auto rate = sync_timecode::findRate(frameRate, dropFrame);
    const auto tcFps = parseUnsigned(table.attribute("tcFps").value(), 10);
    if (!rate || !tcFps || *tcFps > 30) return std::nullopt;
    // In half-step mode the table counts at half the container rate, so a nominal 50 needs a tcFps
    // of 25.
    if (static_cast<uint32_t>(rate->nominalFPS) != multiplier * *tcFps) return std::nullopt;
    if (halfStepMode && rate->nominalFPS != 50 && rate->nominalFPS != 60) return std::nullopt;
    if (hours >= 24 || minutes >= 60 || seconds >= 60 || frames >= *tcFps) return std::nullopt;

    if (halfStepMode) {
        // The bit that picks the second frame of a pair is in the hours byte at 50 and in the
        // seconds byte at 60. Frame 12 with the bit set becomes 25.
        const uint32_t field = rate->nominalFPS == 50 ? (bytes[3] >> 7) & 1 : (bytes[1] >> 7) & 1;
        frames = frames * 2 + field;
    }

    NrtTimecode result;
    result.timecode = fmt::format("{:02}:{:02}:{:02}{}{:02}", hours, minutes, seconds, rate->isDF ? ';' : ':', frames);
    result.rate = *rate;
    // This last check refuses labels that drop frame skips, such as 00:01:00;00.
    if (!sync_timecode::parseTimecode(result.timecode, *rate)) return std::nullopt;
    return result;
}
