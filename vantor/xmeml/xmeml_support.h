#pragma once
// Small helpers of the xmeml writer: text that is always legal XML, file URLs,
// the file-id hash, the motion scale text, the document name of a target path
// and the all-or-nothing save.

#include <cstdint>
#include <string>
#include <string_view>

namespace xmeml {

// The text as well-formed XML character data: every byte sequence that is not
// valid UTF-8 and every character XML 1.0 forbids (control characters other than
// tab, line feed and carriage return, U+FFFE, U+FFFF) becomes U+FFFD.
std::string safeText(std::string_view text);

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

// The name of the document a target path gives: the last path component up to
// the first ".xml" in it (the whole component when it has none). Folders never
// take part, so "/out/cut.xml.d/day1.xml" gives "day1".
std::string documentNameFromPath(std::string_view path);

// Writes the bytes to path through a temporary file beside it that replaces the
// target only once it is complete and flushed to disk. On failure the target is
// untouched, the temporary file is removed and error (when given) says why.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace xmeml
