#pragma once
// Small helpers of the xmeml writer: file URLs, the file-id hash and the motion
// scale text.

#include <cstdint>
#include <string>
#include <string_view>

namespace xmeml {

// A "file://localhost/..." URL for a local path. Backslashes become "/", a drive
// path "C:/x" becomes "/C:/x", a UNC path "//host/share/x" keeps its host, and a
// relative path is made absolute against the working directory. Every byte
// outside the unreserved and path characters is percent-encoded, so non-ASCII
// names appear as their UTF-8 bytes.
std::string fileUrlFromPath(std::string_view path);

// 64-bit FNV-1a hash of the bytes.
uint64_t fnv1a64(std::string_view bytes);

// The percentage text of a motion scale factor with two decimals: 0.5 gives
// "50.00", 2/3 gives "66.67", 0.001 gives "0.10".
std::string scalePercentText(double scale);

}  // namespace xmeml
