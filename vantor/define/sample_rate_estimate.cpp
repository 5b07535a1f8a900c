/*
 * Gathers per-packet rates and running totals, then judges them together on request.
 * addObservation grows the list and both totals as one step, so evaluate can hold each packet's
 * rate against the rate of the whole. evaluate starts from the declared rate as a fallback and
 * passes through a chain of gates, where the first failure names its reason and returns. Only a
 * match with the declared rate or a usable rounded measurement clears the fallback flag.
 */
#include "define/sample_rate_estimate.h"

#include <cmath>
#include <limits>

namespace {

constexpr size_t kMinObservations = 3;
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 384000.0;
constexpr double kTolerance = 0.01;  // 1 %

}  // namespace

void SampleRateEstimator::addObservation(int64_t samples, double seconds)
{
    if (samples < 1 || !std::isfinite(seconds) || seconds <= 0) return;
    const double rate = static_cast<double>(samples) / seconds;
    // A minute duration can still push the quotient to infinity, which would spoil the later
    // comparison.
    if (!std::isfinite(rate) || rate <= 0) return;
    // The sample total saturates instead of wrapping; a stream that long is out of range anyway.
    if (totalSamples_ > std::numeric_limits<int64_t>::max() - samples) return;
    observedRates_.push_back(rate);
    totalSamples_ += samples;
    totalSeconds_ += seconds;
}

SampleRateEstimate SampleRateEstimator::evaluate() const
{
    SampleRateEstimate estimate;
    estimate.declared = declared_;
    estimate.effective = declared_;
    estimate.observations = observedRates_.size();
    estimate.fallback = true;

    if (observedRates_.size() < kMinObservations) {
        estimate.reason = "insufficient-observations";
        return estimate;
    }
    if (totalSamples_ < 1 || !std::isfinite(totalSeconds_) || totalSeconds_ <= 0) {
        estimate.reason = "invalid-aggregate-duration";
        return estimate;
    }
    // The aggregate rate, not the mean of the per-packet rates; those only decide stability.
    const double candidate = static_cast<double>(totalSamples_) / totalSeconds_;
    if (!std::isfinite(candidate) || candidate < kMinRate || candidate > kMaxRate) {
        estimate.reason = "candidate-out-of-range";
        return estimate;
    }
    for (double rate : observedRates_) {
        // The limit is relative: around 48000 a packet may differ by 480, and a single one beyond
        // that rejects the measurement.
        if (std::fabs(rate - candidate) / candidate > kTolerance) {
            estimate.reason = "unstable-observations";
            return estimate;
        }
    }
    // The first test also keeps a zero out of the divisor. A candidate of 47990 against 48000 is
    // about 0.02 % off, so effective stays at 48000.
    if (declared_ > 0 && std::fabs(candidate - declared_) / declared_ <= kTolerance) {
        estimate.fallback = false;
        estimate.reason = "matches-declared";
        return estimate;
    }
    const double rounded = std::round(candidate);  // halves away from zero
    if (rounded >= 1 && rounded <= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        estimate.effective = static_cast<int32_t>(rounded);
        estimate.fallback = false;
        estimate.reason = "measured";
        return estimate;
    }
    estimate.reason = "rounded-candidate-out-of-range";
    return estimate;
}
