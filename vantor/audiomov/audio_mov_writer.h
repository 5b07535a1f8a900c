#pragma once
// Copies one audio stream of a media file, packet by packet and without
// re-encoding, into a new QuickTime (MOV) file. A stream whose codec FFmpeg does
// not know is copied as well, and the MOV then gets the source's own sample
// description in place of the generic one the muxer wrote.
//
// Paths are UTF-8 text. Failures raise std::runtime_error (FFmpeg steps read
// "<step>: <FFmpeg error text>"), std::bad_alloc or std::filesystem::filesystem_error.

#include <cstdint>
#include <string>

// audioTrackIndex: 0-based ordinal among the source's audio streams. The MOV is
// written beside movPath under a temporary name and renamed onto movPath only when
// it is complete, so a failure leaves movPath as it was and no partial file behind.
void AudioMovWriter(const std::string& sourcePath, int32_t audioTrackIndex, const std::string& movPath);

// Raises "<step>: <FFmpeg error text>" for a negative FFmpeg result; returns otherwise.
void checkAv(int32_t result, const std::string& step);

// Replaces the sample entry of the MOV's (only) sound track by the one of the
// audioTrackIndex-th sound track of the source file, byte for byte, and corrects
// the sizes of the boxes that enclose it. The MOV's movie box must be its last box.
void copyOpaqueSampleDescription(const std::string& sourcePath, int32_t audioTrackIndex, const std::string& movPath);
