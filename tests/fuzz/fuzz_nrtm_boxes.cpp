// libFuzzer target: the ISO base media box walk that finds Sony NonRealTimeMeta XML,
// and the LtcChangeTable decoding of whatever XML it finds.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <pugixml.hpp>

#include "define/sony_xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // The first byte picks the container frame rate the table is read at.
    static constexpr float kRates[] = {23.976f, 24, 25, 29.97f, 30, 50, 59.94f, 60};
    const float frameRate = kRates[data[0] % 8];
    media_bytes::MemorySource source(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::string xml = readXavcNrtXml(source);
    if (xml.size() > 8388608) __builtin_trap();
    pugi::xml_document doc;
    if (!xml.empty() && doc.load_buffer(xml.data(), xml.size()))
        if (auto timecode = readNonRealTimeMeta(doc.child("NonRealTimeMeta"), frameRate))
            if (timecode->timecode.size() != 11) __builtin_trap();
    return 0;
}
