#pragma once
// The timeline clock of playback: it counts on from the time it was put at by
// readings of a monotonic time source taken at each tick and at each start, so
// a change of the system time neither jumps nor freezes playback. Tests hand
// in a time source of their own.

#include <functional>

#include <QElapsedTimer>

namespace clavory {

class PlaybackClock {
public:
    // Seconds of a monotonic count; only differences matter.
    using TimeSource = std::function<double()>;

    // Without a time source the clock reads a QElapsedTimer.
    explicit PlaybackClock(TimeSource time_source = {});

    double now() const;

    // Seconds counted since zero: the offset plus the time from the last start
    // to the last tick, unbounded.
    double elapsed() const { return offset_time + (current_time - start_time); }
    // The same count read now, between ticks, while the clock runs.
    double elapsed_now() const { return offset_time + (now() - start_time); }
    // Folds the counted time into the offset and starts counting from now.
    void restart();
    // The count stands at `offset` from now.
    void set_offset(double offset);
    // A tick: the count reaches now.
    void tick() { current_time = now(); }
    void clear() { start_time = current_time = offset_time = 0.0; }

    double start_time = 0.0;
    double current_time = 0.0;
    double offset_time = 0.0;

private:
    TimeSource _time_source;
    QElapsedTimer _elapsed;
};

}  // namespace clavory
