#pragma once
// Exact time: a reduced rational number of seconds with overflow-checked arithmetic.
// Failures raise std::overflow_error or std::invalid_argument with short texts
// ("invalid time", "time addition", "timecode rate", ...).

#include <compare>
#include <cstdint>
#include <string>

#include "define/frame_rate.h"

namespace sync_timecode {

// a + b within ±(2^63 - 1), else "time addition".
int64_t checkedAdd(int64_t a, int64_t b);
// a × b for b > 0 within ±(2^63 - 1), else (and for b <= 0) "time multiplication".
int64_t checkedMultiply(int64_t a, int64_t b);

class Time {
public:
    constexpr Time() = default;
    // Reduced value/scale; scale < 1 or value = -2^63 raise "invalid time".
    Time(int64_t value, int64_t scale);
    explicit Time(double seconds);  // same as fromSeconds

    // Seconds with microsecond resolution (halves away from zero); "legacy seconds" when out of range.
    static Time fromSeconds(double seconds);
    // Exactly frames × den / num seconds.
    static Time fromFrames(int64_t frames, const Rate& rate);

    int64_t value() const { return value_; }
    int64_t scale() const { return scale_; }

    Time operator+(const Time& other) const;
    Time operator-(const Time& other) const;
    Time& operator+=(const Time& other) { return *this = *this + other; }
    Time& operator-=(const Time& other) { return *this = *this - other; }
    bool operator==(const Time& other) const { return value_ == other.value_ && scale_ == other.scale_; }
    bool operator<(const Time& other) const;  // exact, in constant time, never overflows
    bool operator>(const Time& other) const { return other < *this; }
    bool operator<=(const Time& other) const { return !(other < *this); }
    bool operator>=(const Time& other) const { return !(*this < other); }

    double toSeconds() const;
    // Count of 1/newScale units, nearest with halves away from zero.
    int64_t rescale(int64_t newScale) const;
    // Ticks of 1/num second, rounded to nearest.
    int64_t toTicks(const Rate& rate) const;
    // Whole frames: ticks rounded to nearest first, then divided by den truncating toward zero.
    int64_t toFrames(const Rate& rate) const;
    // Edit units of the rate, rounded to nearest (halves away from zero).
    int64_t toEditUnits(const Rate& editRate) const;
    // "value/scales", e.g. "1001/30000s", for timeline documents.
    std::string toRationalString() const;

private:
    // A fraction known to be in lowest terms, with scale >= 1 and value > -2^63.
    struct Reduced {};
    Time(Reduced, int64_t value, int64_t scale);

    int64_t value_ = 0;
    int64_t scale_ = 1;
};

// True when the ranges, in edit units of the rate, share more than `tolerance` units.
// Ends are exclusive: touching ranges do not overlap.
bool rangesOverlap(const Time& startA, const Time& lengthA, const Time& startB, const Time& lengthB,
                   const Rate& rate, int32_t tolerance);

}  // namespace sync_timecode
