#pragma once
// How far a playing player strays from the timeline, and what brings it back.
// A sound player's "audio-pts" is where its sound is at the moment libmpv is
// asked; a picture's "time-pos" names the frame queued to be shown next, so the
// picture on screen is the frame before it, and it is in step while the
// timeline lies within that frame. Small strays are made up by a gentle change
// of speed; a large one is placed again by a seek. Pure functions only.

#include <optional>

namespace clavory {

// Seconds of playing between two measurements of every player.
inline constexpr double DRIFT_CHECK_INTERVAL = 0.25;
// Closer to the timeline than this counts as in step (seconds).
inline constexpr double DRIFT_TOLERANCE = 0.010;
// Further than this the player is placed again by a seek (seconds).
inline constexpr double DRIFT_RESEEK_THRESHOLD = 0.300;
// The largest change of speed, and the time in which a stray is made up.
inline constexpr double DRIFT_MAX_SPEED_CHANGE = 0.05;
inline constexpr double DRIFT_CATCH_UP_SECONDS = 1.0;

// The picture's offset from `expected`: none while the frame on screen, from
// `queued_position` - `frame_duration` up to `queued_position`, holds it;
// otherwise the distance to that frame (positive: ahead). A frame duration
// that is not positive and finite counts as one frame at 25 fps.
double picture_drift(double queued_position, double frame_duration, double expected);

struct DriftCorrection {
    double speed = 1.0;   // the speed to play at now
    bool reseek = false;  // place the player again at the timeline instead
    bool operator==(const DriftCorrection&) const = default;
};

// Within the tolerance: normal speed. Up to the re-seek threshold: slower
// while ahead, faster while behind, in proportion to the stray and never by
// more than the largest change. Beyond: a seek. No value for a drift that is
// not finite.
std::optional<DriftCorrection> drift_correction(double drift);

}  // namespace clavory
