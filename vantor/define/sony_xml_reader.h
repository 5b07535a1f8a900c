#pragma once
// Sony XAVC NonRealTimeMeta: finds the XML in the MP4 meta box whose handler is
// "nrtm", and turns its LtcChangeTable into the clip's start timecode.
// Nothing here raises or logs; every problem gives empty text or no value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "define/byte_source.h"
#include "define/frame_rate.h"

struct NrtTimecode {
    std::string timecode;  // "HH:MM:SS:FF", ";" before the frames for drop frame
    TimecodeRate rate;
};

// The NonRealTimeMeta XML of an XAVC MP4 file (UTF-8 path), or empty.
std::string readXavcNrtXml(const std::string& path);
std::string readXavcNrtXml(const media_bytes::ByteSource& source);

// The start timecode at frame 0 of a parsed NonRealTimeMeta element, read at the
// container frame rate; none when the table is missing, inconsistent or unsupported.
std::optional<NrtTimecode> readNonRealTimeMeta(const pugi::xml_node& element, float frameRate);

// The whole text as an unsigned number in base 10 or 16: no sign, no blanks, nothing else.
std::optional<uint32_t> parseUnsigned(std::string_view text, int base);
