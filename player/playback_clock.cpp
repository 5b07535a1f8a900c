/*
 * Counts playback time as an offset plus the span between two readings of one time source.
 */
#include "player/playback_clock.h"

namespace clavory {

PlaybackClock::PlaybackClock(TimeSource time_source) : _time_source(std::move(time_source))
{
    _elapsed.start();
}

double PlaybackClock::now() const
{
    if (_time_source) return _time_source();
    return double(_elapsed.nsecsElapsed()) / 1e9;
}

void PlaybackClock::restart()
{
    const double reading = now();
    // Offset 5, start 10 and current 12 give 7, so elapsed() is unchanged when the marks move.
    offset_time += current_time - start_time;
    start_time = current_time = reading;
}

void PlaybackClock::set_offset(double offset)
{
    const double reading = now();
    offset_time = offset;
    start_time = current_time = reading;
}

}  // namespace clavory
