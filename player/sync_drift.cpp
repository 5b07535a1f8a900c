/*
 * Turns a measured position into a signed offset, then that offset into a playing speed or a seek
 * request.
 */
#include "player/sync_drift.h"

#include <algorithm>
#include <cmath>

namespace clavory {

double picture_drift(double queued_position, double frame_duration, double expected)
{
    if (!(frame_duration > 0) || !std::isfinite(frame_duration)) frame_duration = 1.0 / 25;
    const double shown = queued_position - frame_duration;
    if (expected < shown) return shown - expected;
    // Negative means behind: queued 2.00 with 2.03 expected gives -0.03.
    if (expected >= queued_position) return queued_position - expected;
    return 0.0;
}

std::optional<DriftCorrection> drift_correction(double drift)
{
    if (!std::isfinite(drift)) return std::nullopt;
    const double size = std::fabs(drift);
    if (size <= DRIFT_TOLERANCE) return DriftCorrection{};
    if (size > DRIFT_RESEEK_THRESHOLD) return DriftCorrection{1.0, true};
    // An offset of 0.03 gives speed 0.97; 0.2 is clamped to 0.95, so recovery takes about four
    // seconds.
    const double change = std::clamp(drift / DRIFT_CATCH_UP_SECONDS, -DRIFT_MAX_SPEED_CHANGE, DRIFT_MAX_SPEED_CHANGE);
    return DriftCorrection{1.0 - change, false};
}

}  // namespace clavory
