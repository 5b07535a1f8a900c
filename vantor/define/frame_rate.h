#pragma once
// Frame rates: the fixed table of rates the library accepts and the ways a
// rate is found from a number or a text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sync_timecode {

struct Rate {
    int32_t num = 0;         // frames per second, numerator
    int32_t den = 1;         // denominator (1 or 1001)
    int32_t nominalFPS = 0;  // whole frames counted per timecode second
    bool isDF = false;       // drop-frame counting

    bool isValid() const;
    bool operator==(const Rate&) const = default;
};

struct RateRow {
    int32_t num;
    int32_t den;
    int32_t nominalFPS;
    bool dropFrameAllowed;
    std::array<const char*, 2> aliases;  // decimal aliases, nullptr = empty slot
};

inline constexpr std::array<RateRow, 21> RateTable{{
    {24, 1, 24, false, {nullptr, nullptr}},
    {25, 1, 25, false, {nullptr, nullptr}},
    {30, 1, 30, false, {nullptr, nullptr}},
    {48, 1, 48, false, {nullptr, nullptr}},
    {50, 1, 50, false, {nullptr, nullptr}},
    {60, 1, 60, false, {nullptr, nullptr}},
    {72, 1, 72, false, {nullptr, nullptr}},
    {90, 1, 90, false, {nullptr, nullptr}},
    {96, 1, 96, false, {nullptr, nullptr}},
    {100, 1, 100, false, {nullptr, nullptr}},
    {120, 1, 120, false, {nullptr, nullptr}},
    {144, 1, 144, false, {nullptr, nullptr}},
    {200, 1, 200, false, {nullptr, nullptr}},
    {240, 1, 240, false, {nullptr, nullptr}},
    {24000, 1001, 24, false, {"23.976", "23.98"}},
    {30000, 1001, 30, true, {"29.97", nullptr}},
    {48000, 1001, 48, false, {"47.95", "47.952"}},
    {60000, 1001, 60, true, {"59.94", nullptr}},
    {96000, 1001, 96, false, {"95.90", "95.904"}},
    {120000, 1001, 120, true, {"119.88", nullptr}},
    {240000, 1001, 240, false, {"239.76", nullptr}},
}};

// The first row within 0.005 (single precision) of fps or of one of its aliases;
// with dropFrame only the rows that allow drop frame. The answer carries dropFrame.
std::optional<Rate> findRate(float fps, bool dropFrame);
// findRate, else the hint when fps is near it, else an integer row within 0.02.
std::optional<Rate> resolveRate(float fps, bool isDF, std::optional<Rate> hint);
// "24000/1001", "23.976", "25": exact fractions, decimals, aliases and longer expansions.
std::optional<Rate> parseRate(std::string_view text, bool dropFrame);
// parseRate after an optional "NDF", "ND" or "DF" suffix ("29.97DF", "25 ND", "29.97-NDF").
std::optional<Rate> parseSpeedRate(std::string_view text);

}  // namespace sync_timecode

using TimecodeRate = sync_timecode::Rate;

// Reads a rate text such as "29.97DF"; sets fps (0 when unknown) and answers drop frame.
bool ParseFpsText(const std::string& text, float& fps);
// A table rate with denominator 1001.
bool IsNtscRate(float fps);
// Whole frames per timecode second: the row's nominal rate, else fps truncated (rounded up above .99).
int32_t GetTimecodeBase(float fps);
// The row's (num, den), else (fps truncated, 1).
std::pair<int32_t, int32_t> GetExportEditRate(float fps);
// "29.97" for NTSC rates, else the whole number ("25").
std::string FpsToString(float fps);
