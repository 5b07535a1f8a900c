#pragma once
// Timecode text and frame counts: strict parsing and formatting with drop-frame
// rules, plus the lenient helpers used for keys, displays and audio timecode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "define/exact_time.h"
#include "define/frame_rate.h"

namespace sync_timecode {

// "HH:MM:SS:FF" (any of ':', ';', '.' as separators, optional leading '-') to frames of
// the rate; drop frame follows the rate, never the separator. Nothing when malformed.
std::optional<int64_t> parseTimecode(std::string_view text, const Rate& rate);
// Frames to "HH:MM:SS:FF" (";" before the frames at drop-frame rates, hours not wrapped);
// empty for a rate outside the table.
std::string formatTimecode(int64_t frames, const Rate& rate);
// The label of a sample position, never in drop-frame notation; empty when it cannot be made.
std::string timecodeFromSamples(int64_t samples, int32_t sampleRate, float fps, bool exactNtscCount);

}  // namespace sync_timecode

std::string TimeToTimecodeString(const sync_timecode::Time& time, const sync_timecode::Rate& rate);
int64_t ToExportEditUnits(const sync_timecode::Time& time, float fps);
// Whole units of num/den per second that fit in the time, the last partial unit
// dropped (never rounded up); 0 for a time of 0 or less. Saturates at the 64-bit limit.
int64_t WholeUnitsIn(const sync_timecode::Time& time, int64_t num, int64_t den);
std::string ToExportTimecode(const sync_timecode::Time& time, float fps, bool isDF);

struct TimeCodeData {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
};

bool GetTimeCodeData(const std::string& text, TimeCodeData* fields = nullptr);
double TCToSeconds(const std::string& text, float fps, int64_t offsetMilliseconds);
int64_t SecondsToFrames(double seconds, float fps, bool* roundUp = nullptr);
std::string TCSetFrameOffet(const std::string& text, int32_t frameOffset, float audioFps, float fps);
std::string RemoveTimecodeSeparators(const std::string& text);
