#pragma once
// Exact time: a reduced rational number of seconds with overflow-checked arithmetic.
// Failures raise std::overflow_error or std::invalid_argument with short texts
// ("invalid time", "time addition", "timecode rate", ...).

#include <compare>
#include <cstdint>
#include <string>

#include "define/frame_rate.h"

namespace sync_timecode {

int64_t checkedAdd(int64_t a, int64_t b);
int64_t checkedMultiply(int64_t a, int64_t b);

class Time {
public:
    constexpr Time() = default;
    Time(int64_t value, int64_t scale);
    explicit Time(double seconds);  // same as fromSeconds

    static Time fromSeconds(double seconds);
    static Time fromFrames(int64_t frames, const Rate& rate);

    int64_t value() const { return value_; }
    int64_t scale() const { return scale_; }

    Time operator+(const Time& other) const;
    Time operator-(const Time& other) const;
    Time& operator+=(const Time& other) { return *this = *this + other; }
    Time& operator-=(const Time& other) { return *this = *this - other; }
    bool operator==(const Time& other) const { return value_ == other.value_ && scale_ == other.scale_; }
    bool operator<(const Time& other) const;
    bool operator>(const Time& other) const { return other < *this; }
    bool operator<=(const Time& other) const { return !(other < *this); }
    bool operator>=(const Time& other) const { return !(*this < other); }

    double toSeconds() const;
    int64_t rescale(int64_t newScale) const;
    int64_t toTicks(const Rate& rate) const;
    int64_t toFrames(const Rate& rate) const;
    int64_t toEditUnits(const Rate& editRate) const;
    std::string toRationalString() const;

private:
    int64_t value_ = 0;
    int64_t scale_ = 1;
};

bool rangesOverlap(const Time& startA, const Time& lengthA, const Time& startB, const Time& lengthB,
                   const Rate& rate, int32_t tolerance);

}  // namespace sync_timecode
