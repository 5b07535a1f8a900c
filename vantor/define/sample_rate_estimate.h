#pragma once
// Measures the real sample rate of a decoded audio stream from its packets and
// decides whether the declared rate stands or the measured one replaces it.
// A pure computation: no input, output or logging.

#include <cstdint>
#include <string>
#include <vector>

struct SampleRateEstimate {
    int32_t declared = 0;
    int32_t effective = 0;
    uint64_t observations = 0;
    bool fallback = true;  // the declared rate was kept for want of a trustworthy measurement
    // "insufficient-observations", "invalid-aggregate-duration", "candidate-out-of-range",
    // "unstable-observations", "matches-declared", "measured", "rounded-candidate-out-of-range"
    std::string reason;
};

class SampleRateEstimator {
public:
    explicit SampleRateEstimator(int32_t declaredRate) : declared_(declaredRate) {}

    // One decoded packet: the samples decoded from it and its duration in seconds.
    // Observations without samples or without a finite positive duration are ignored.
    void addObservation(int64_t samples, double seconds);

    // May be called at any time; does not change the estimator.
    SampleRateEstimate evaluate() const;

    int32_t declaredRate() const { return declared_; }

private:
    int32_t declared_;
    std::vector<double> observedRates_;
    int64_t totalSamples_ = 0;
    double totalSeconds_ = 0;
};
