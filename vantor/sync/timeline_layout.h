#pragma once
// Placing clip ranges on one timeline: the interval layout shared by the timecode and the
// date layouts, and the two day functions.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "define/exact_time.h"
#include "define/frame_rate.h"

// One distinct clip range handed to the interval layout.
struct SegmentSpan {
    sync_timecode::Time start;     // on the layout's own axis (time of day, or day offset + time of day)
    sync_timecode::Time duration;  // never negative
    bool timed = false;            // untimed spans follow all timed ones
};

// One group of overlapping timed spans (or one untimed span) as placed.
struct LayoutInterval {
    sync_timecode::Time start;     // the group's own start on the input axis; 0 for an untimed span
    sync_timecode::Time position;  // where the group begins on the timeline
    sync_timecode::Time length;
    std::vector<std::size_t> members;  // span indices in joining order
};

struct IntervalLayout {
    sync_timecode::Time start;  // start of the first timed group; 0 without one
    sync_timecode::Time end;    // the total length of the laid-out timeline
    std::vector<sync_timecode::Time> positions;  // per input span
    std::vector<LayoutInterval> groups;          // in timeline order
};

// Groups overlapping (or touching) timed spans and places the groups either at their real
// distances (linearTime, when everything fits into one day) or back to back; untimed spans
// follow. Raises std::invalid_argument("negative media duration").
IntervalLayout buildIntervalLayout(const std::vector<SegmentSpan>& spans, bool linearTime);

// The time of day of t, in [0, 86400) seconds.
sync_timecode::Time timeOfDay(const sync_timecode::Time& t);

// frames modulo the frames of one day at rate (drop-frame days are shorter), never negative.
// Raises std::invalid_argument("invalid daily timecode rate").
int64_t wrapFramesToDay(int64_t frames, const sync_timecode::Rate& rate);
