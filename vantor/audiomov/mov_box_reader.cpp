/*
 * Walks the nested boxes of a MOV in a seekable stream and returns the chain from the movie box
 * down to one sound track's sample entry. findAudioSampleEntry lists the top level and descends
 * through findChild, which in turn lists a parent's children with readBoxes. Each read seeks to an
 * absolute offset first, so no call depends on where an earlier one left the stream.
 */
#include "audiomov/mov_box_reader.h"

#include <algorithm>
#include <ios>
#include <limits>
#include <stdexcept>

namespace {

// Reads exactly count bytes at offset; false when the stream cannot seek there or ends early.
bool readAt(std::istream& stream, uint64_t offset, char* out, std::streamsize count)
{
    // seekg takes a signed offset; a larger value would not survive the cast.
    if (offset > static_cast<uint64_t>(std::numeric_limits<std::streamoff>::max())) return false;
    // A short read leaves failbit set, and seekg fails for as long as it is.
    stream.clear();
    if (!stream.seekg(static_cast<std::streamoff>(offset), std::ios::beg)) return false;
    return static_cast<bool>(stream.read(out, count)) && stream.gcount() == count;
}

uint32_t bigEndian32(const char* bytes)
{
    uint32_t v = 0;
    // Without the cast, a byte of 0x80 or more would sign-extend where char is signed and spoil
    // the higher bits. The bytes 00 00 01 10 (hex) give 272.
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return v;
}

uint64_t bigEndian64(const char* bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return v;
}

}  // namespace

std::vector<MovBox> MovBoxReader::readBoxes(std::istream& stream, uint64_t begin, uint64_t end)
{
    std::vector<MovBox> boxes;
    while (begin < end) {
        char header[8];
        // Comparing what is left, rather than begin + 8, cannot overflow, since begin < end holds
        // here.
        if (end - begin < 8 || !readAt(stream, begin, header, 8))
            throw std::runtime_error("Invalid MOV box header");
        const uint32_t size = bigEndian32(header);

        if (size == 1) {
            // The 64-bit size follows the type; it must lie inside the range as well.
            char large[8];
            if (end - begin < 16 || !readAt(stream, begin + 8, large, 8))
                throw std::runtime_error("Invalid large MOV box");
            const uint64_t largeSize = bigEndian64(large);
            // The lower bound of 16 covers both size fields and makes the loop advance.
            if (largeSize < 16 || largeSize > end - begin) throw std::runtime_error("Invalid large MOV box size");
            begin += largeSize;
            continue;
        }

        // Size 0 would mean "up to the end of the file"; such a box is never followed.
        if (size < 8 || size > end - begin) throw std::runtime_error("Invalid MOV box size");
        MovBox box;
        box.offset = begin;
        box.size = size;
        std::copy(header + 4, header + 8, box.type.begin());
        boxes.push_back(box);
        begin += size;
    }
    return boxes;
}

MovBox MovBoxReader::findChild(std::istream& stream, const MovBox& box, std::string_view type)
{
    // All children are listed before the first comparison, so a malformed box after the wanted one
    // raises as well.
    for (const MovBox& child : readBoxes(stream, box.offset + 8, box.end()))
        if (child.typeName() == type) return child;
    throw std::runtime_error("Required MOV metadata is missing");
}

MovBoxPath MovBoxReader::findAudioSampleEntry(std::istream& stream, uint64_t fileSize, int32_t ordinal)
{
    const std::vector<MovBox> top = readBoxes(stream, 0, fileSize);
    const auto moov = std::find_if(top.begin(), top.end(), [](const MovBox& b) { return b.typeName() == "moov"; });
    if (moov == top.end()) throw std::runtime_error("Opaque audio requires MOV sample metadata");

    int32_t remaining = ordinal;
    for (const MovBox& trak : readBoxes(stream, moov->offset + 8, moov->end())) {
        if (trak.typeName() != "trak") continue;
        const MovBox mdia = findChild(stream, trak, "mdia");
        const MovBox hdlr = findChild(stream, mdia, "hdlr");
        // Handler type after the header, version and flags, and the pre-defined word.
        char handler[4];
        if (hdlr.size < 20 || !readAt(stream, hdlr.offset + 16, handler, 4))
            throw std::runtime_error("Invalid MOV media handler");
        if (std::string_view(handler, 4) != "soun") continue;
        // Only sound tracks count down: with ordinal 1 and tracks video, sound, sound, the first
        // sound track lowers remaining to 0 and the second is taken. A negative ordinal matches no
        // track and ends in the throw below.
        if (remaining != 0) {
            if (remaining > 0) --remaining;
            continue;
        }

        const MovBox minf = findChild(stream, mdia, "minf");
        const MovBox stbl = findChild(stream, minf, "stbl");
        const MovBox stsd = findChild(stream, stbl, "stsd");
        // Entries follow the header, version and flags, and the entry count.
        const std::vector<MovBox> entries = readBoxes(stream, stsd.offset + 16, stsd.end());
        // An stsd shorter than 16 bytes gives an empty range, hence no entries, and is refused
        // here too.
        if (entries.size() != 1) throw std::runtime_error("Opaque audio requires one sample description");
        return {*moov, trak, mdia, minf, stbl, stsd, entries.front()};
    }
    throw std::runtime_error("Opaque audio sample description is missing");
}
