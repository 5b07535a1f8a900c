// libFuzzer target: applying exiftool's JSON output to a record.

#include <cstddef>
#include <cstdint>
#include <string>

#include "define/exiftool_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MediaFileInfo info;
    info.file = "clip.mov";
    info.fileCreationDate = "2023-05-01 08:00:00";
    applyExifToolJson("clip.mov", std::string(reinterpret_cast<const char*>(data), size), info);
    return 0;
}
