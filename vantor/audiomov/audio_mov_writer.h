#pragma once
// Copies one audio stream of a media file, packet by packet and without
// re-encoding, into a new QuickTime file; and the small MOV box reader it uses.

#include <cstdint>
#include <string>

// audioTrackIndex: 0-based ordinal among the source's audio streams. Raises std::runtime_error on failure.
void AudioMovWriter(const std::string& sourcePath, int32_t audioTrackIndex, const std::string& movPath);
