/*
 * Reports the end of a media record on stdout and turns a wave's sample reference into its exact
 * start time.
 */
#include "define/records.h"

#include <cstdio>
#include <stdexcept>

MediaFileInfo::~MediaFileInfo()
{
    std::fputs("~MediaFileInfo()\n", stdout);
}

namespace sync_timecode {

std::optional<Time> BwfResult::startTime() const
{
    // The bound keeps the unsigned reference within int64_t. 96000 samples at 48000 Hz give 2 s.
    if (isWave && (valid || status == "invalid_or_missing_rate") && sampleRate > 0 &&
        timeReference <= static_cast<uint64_t>(INT64_MAX - 1))
        return Time(static_cast<int64_t>(timeReference), sampleRate);
    return std::nullopt;
}

Time BwfResult::requireStartTime() const
{
    if (valid) {
        if (auto t = startTime()) return *t;
    }
    throw std::runtime_error("no valid BWF timecode: " + status);
}

}  // namespace sync_timecode
