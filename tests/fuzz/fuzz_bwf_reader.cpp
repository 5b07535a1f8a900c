// libFuzzer target: the broadcast-wave chunk walk on arbitrary bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "define/bwf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    media_bytes::MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
    const BwfTimecodeResult result = readBwfTimecode(source);
    // A result is either valid with a label or carries the reason in its status.
    if (result.valid && (result.label.empty() || result.status != "valid")) __builtin_trap();
    if (result.status.empty()) __builtin_trap();
    return 0;
}
