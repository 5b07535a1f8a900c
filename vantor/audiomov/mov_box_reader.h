#pragma once
// A small reader of QuickTime / ISO base media boxes: enough to find the sound
// sample description of a track and the boxes that enclose it.
//
// Every box it lists lies wholly inside the range it was asked about; sizes that
// run past that range, 0 ("to the end of the file") and other sizes below the
// header are reported as std::runtime_error rather than followed.

#include <array>
#include <cstdint>
#include <istream>
#include <string_view>
#include <vector>

// One box of a MOV or MP4 file.
struct MovBox {
    uint64_t offset = 0;          // from the start of the file
    uint32_t size = 0;            // the whole box, its 8-byte header included
    std::array<char, 4> type{};  // the four type characters

    std::string_view typeName() const { return {type.data(), type.size()}; }
    uint64_t end() const { return offset + size; }
};

// moov, trak, mdia, minf, stbl, stsd and the one sample entry inside stsd, in that order.
using MovBoxPath = std::vector<MovBox>;

class MovBoxReader {
public:
    // The boxes lying one after another in [begin, end). Boxes with a 64-bit size are
    // stepped over and not listed (a MovBox holds 32-bit sizes only).
    static std::vector<MovBox> readBoxes(std::istream& stream, uint64_t begin, uint64_t end);

    // The first child of the given type inside box; raises when there is none.
    static MovBox findChild(std::istream& stream, const MovBox& box, std::string_view type);

    // The path to the single sample entry of the ordinal-th sound track (0-based, in
    // the order of the trak boxes in moov).
    static MovBoxPath findAudioSampleEntry(std::istream& stream, uint64_t fileSize, int32_t ordinal);
};
