// Audio sample-rate estimate: when the measured rate replaces the declared one.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "define/sample_rate_estimate.h"

namespace {

// Feeds observations to an estimator and checks which rate it settles on. An observation is a
// sample count with the seconds it covers; evaluate then gives the chosen rate, a reason text and
// a flag for falling back to the declared rate. A table runs the whole decision, and two further
// tests call the estimator directly for ignored observations and for scattered ones. Each case
// builds a fresh estimator, because observations add up inside it.
SampleRateEstimate estimate(int32_t declared, int packets, int64_t samples, double seconds)
{
    SampleRateEstimator estimator(declared);
    for (int i = 0; i < packets; ++i) estimator.addObservation(samples, seconds);
    return estimator.evaluate();
}

struct Case {
    const char* name;
    int32_t declared;
    int packets;
    int64_t samples;
    double seconds;
    const char* reason;
    int32_t effective;
    bool fallback;
};

TEST(SampleRateEstimate, DecidesBetweenDeclaredAndMeasured)
{
    // This packet length measures 47952 Hz, which is 0.1 percent off 48000 but 8.7 percent off
    // 44100, so one value serves both outcomes.
    const double packet = 1024.0 / 47952.0;
    // 15999 samples in 2 s are 7999.5 Hz, within one percent of the declared 8000 and 8000 once
    // rounded, yet the row is refused: the range test sees the unrounded rate and wins over the
    // match. In the last row 44000.5 becomes 44001.
    const Case cases[] = {
        {"no observation", 48000, 0, 1024, packet, "insufficient-observations", 48000, true},
        {"two observations", 48000, 2, 1024, packet, "insufficient-observations", 48000, true},
        {"within one percent", 48000, 10, 1024, packet, "matches-declared", 48000, false},
        {"wrong declared rate", 44100, 10, 1024, packet, "measured", 47952, false},
        {"no declared rate", 0, 10, 1024, packet, "measured", 47952, false},
        {"below 8000", 8000, 10, 15999, 2.0, "candidate-out-of-range", 8000, true},
        {"above 384000", 48000, 10, 384001, 1.0, "candidate-out-of-range", 48000, true},
        {"exactly 8000", 44100, 10, 8000, 1.0, "measured", 8000, false},
        {"exactly 384000", 44100, 10, 384000, 1.0, "measured", 384000, false},
        {"halves round away from zero", 0, 4, 88001, 2.0, "measured", 44001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SampleRateEstimate e = estimate(c.declared, c.packets, c.samples, c.seconds);
        EXPECT_EQ(e.reason, c.reason);
        EXPECT_EQ(e.effective, c.effective);
        EXPECT_EQ(e.fallback, c.fallback);
        EXPECT_EQ(e.declared, c.declared);
        EXPECT_EQ(e.observations, static_cast<uint64_t>(c.packets));
    }
}

TEST(SampleRateEstimate, UselessObservationsAreNotCounted)
{
    SampleRateEstimator estimator(48000);
    estimator.addObservation(0, 0.02);
    estimator.addObservation(-5, 0.02);
    estimator.addObservation(1024, 0.0);
    estimator.addObservation(1024, -0.02);
    estimator.addObservation(1024, std::numeric_limits<double>::infinity());
    estimator.addObservation(1024, std::nan(""));
    estimator.addObservation(1024, std::numeric_limits<double>::denorm_min());  // rate not finite
    EXPECT_EQ(estimator.evaluate().observations, 0u);
    EXPECT_EQ(estimator.evaluate().reason, "insufficient-observations");
}

TEST(SampleRateEstimate, OneLongPacketMakesTheMeasurementUnstable)
{
    const double packet = 1024.0 / 47952.0;
    SampleRateEstimator estimator(44100);
    for (int i = 0; i < 9; ++i) estimator.addObservation(1024, packet);
    // This packet measures 23976 Hz against 47952 for the other nine, and one such outlier is
    // enough to keep the declared rate.
    estimator.addObservation(1024, packet * 2);
    const SampleRateEstimate e = estimator.evaluate();
    EXPECT_EQ(e.reason, "unstable-observations");
    EXPECT_TRUE(e.fallback);
    EXPECT_EQ(e.effective, 44100);
    // evaluate leaves the estimator as it was
    EXPECT_EQ(estimator.evaluate().reason, "unstable-observations");
}

}  // namespace
