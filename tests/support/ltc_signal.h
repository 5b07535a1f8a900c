#pragma once
// A linear timecode (SMPTE 12M LTC) signal generator for tests: 80-bit frames
// (BCD timecode, user bits, drop-frame flag, sync word), biphase-mark coded at a
// chosen sample rate, with the truth of every frame: its label and first sample.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ltc_signal {

struct Timecode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
};

struct Spec {
    int fpsNum = 25;  // 25/1, 30/1, 30000/1001 ...
    int fpsDen = 1;
    bool dropFrame = false;
    Timecode start{1, 0, 0, 0};
    std::array<uint8_t, 8> userBits{};  // groups 1 to 8, each 0 to 15
    int sampleRate = 48000;
    double seconds = 4.0;        // length of the coded part
    double leadInSeconds = 0.0;  // silence before the first frame
    double amplitude = 0.5;      // of full scale
    bool inverted = false;
    // A spike of the opposite level, glitchSamples long, in the middle of a bit cell
    // of frame glitchFrame (-1: none).
    int glitchFrame = -1;
    int glitchSamples = 2;
};

struct FrameTruth {
    Timecode label;
    int64_t firstSample = 0;  // sample at which the frame's first bit starts
};

// The signal as samples in -1 .. 1, leadIn + seconds long.
std::vector<float> generate(const Spec& spec);
// The frames of the signal in order.
std::vector<FrameTruth> frames(const Spec& spec);

std::vector<int16_t> toInt16(const std::vector<float>& samples);
std::vector<int32_t> toInt32(const std::vector<float>& samples);

// Frames since 00:00:00:00 at the nominal rate, drop-frame labels skipped when df.
int64_t toFrameCount(const Timecode& tc, int nominal, bool df);
Timecode fromFrameCount(int64_t count, int nominal, bool df);
// "HH:MM:SS:FF".
std::string text(const Timecode& tc);

// The 80 bits of one frame in transmission order ('0' / '1').
std::string frameBits(const Timecode& tc, const std::array<uint8_t, 8>& userBits, bool df);

// A 16-bit PCM WAVE file of the given channels (all of equal length).
bool writeWav(const std::string& path, const std::vector<std::vector<int16_t>>& channels, int sampleRate);

}  // namespace ltc_signal
