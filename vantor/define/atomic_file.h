#pragma once
// The all-or-nothing save of a file that other programs read.

#include <string>
#include <string_view>

// Writes the bytes to path through a temporary file in the same folder, named
// "." + file name + "." + 8 random hex digits + ".part", that replaces the target in
// one rename once it is complete and flushed to disk. On failure the target is
// untouched, the temporary file is removed and error (when given) says why, naming
// `path` and never the temporary file.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);
