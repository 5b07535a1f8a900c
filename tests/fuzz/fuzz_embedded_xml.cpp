// libFuzzer target: the head and tail scan for XML blocks inside media files, and the
// readers of the BWFXML, ClipMain and NonRealTimeMeta fields.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "define/file_timecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    const std::string block = scanEmbeddedXml(in);
    if (block.size() > bytes.size()) __builtin_trap();

    MediaFileInfo info;
    info.frameRate = 25;
    info.xmlMateData = block.empty() ? bytes : block;
    getFileXMLMateData("/nonexistent/fuzz.mov", info);
    return 0;
}
