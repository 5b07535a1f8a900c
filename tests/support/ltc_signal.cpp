/*
 * Turns a Spec into LTC audio together with the label and first sample of each coded frame.
 * generate takes its labels from frames, has frameBits lay each one out as 80 bits and paints
 * those bits as level changes. Both functions compute the lead-in and frame length by the same
 * formulas, which must stay equal or the truth no longer matches the signal. The converters and
 * writeWav then turn the samples into integers and a file.
 */
#include "ltc_signal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace ltc_signal {
namespace {

constexpr const char* kSyncWord = "0011111111111101";

// Writes the lowest bit first, as LTC sends its digits: value 5 in 4 bits becomes "1010". Bits of
// value above count are dropped.
void putBits(std::string& bits, int from, int count, int value)
{
    for (int i = 0; i < count; ++i) bits[from + i] = ((value >> i) & 1) ? '1' : '0';
}

int nominalOf(const Spec& spec)
{
    // Rounds to the label rate: 30000/1001 counts 30 frames to a second.
    return static_cast<int>(std::lround(static_cast<double>(spec.fpsNum) / spec.fpsDen));
}

void putLe(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

int64_t toFrameCount(const Timecode& tc, int nominal, bool df)
{
    const int64_t totalMinutes = int64_t{tc.hours} * 60 + tc.minutes;
    int64_t count = (totalMinutes * 60 + tc.seconds) * nominal + tc.frames;
    // Each minute except every tenth skips nominal / 15 labels, which is 2 at 30. So 01:00:00:00
    // is 108000 - 54 * 2 = 107892.
    if (df) count -= (totalMinutes - totalMinutes / 10) * (nominal / 15);
    return count;
}

// Inverse of toFrameCount for counts from 0 up; hours wrap at 24.
Timecode fromFrameCount(int64_t count, int nominal, bool df)
{
    if (df) {
        const int64_t d = nominal / 15;
        const int64_t tenMinutes = int64_t{nominal} * 600 - 9 * d;
        const int64_t minute = int64_t{nominal} * 60 - d;
        const int64_t q = count / tenMinutes;
        const int64_t r = count % tenMinutes;
        // Puts the skipped labels back so that plain division works below. At 30, ten minutes hold
        // 17982 frames and a shortened minute 1798, while the first minute of each ten keeps all
        // 1800, hence r - d. Count 1799 stays 00:00:59:29, and count 1800 becomes 1802, that is
        // 00:01:00:02.
        count += 9 * d * q + (r < d ? 0 : ((r - d) / minute) * d);
    }
    Timecode tc;
    tc.frames = static_cast<int>(count % nominal);
    const int64_t totalSeconds = count / nominal;
    tc.seconds = static_cast<int>(totalSeconds % 60);
    tc.minutes = static_cast<int>((totalSeconds / 60) % 60);
    tc.hours = static_cast<int>((totalSeconds / 3600) % 24);
    return tc;
}

std::string text(const Timecode& tc)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d:%02d", tc.hours, tc.minutes, tc.seconds, tc.frames);
    return buffer;
}

// Units digits take four bits and tens digits two or three, with user bit groups between them.
// Bits 11, 27, 43, 58 and 59 stay '0', so no polarity correction is made and a frame with an odd
// number of ones ends on the opposite level.
std::string frameBits(const Timecode& tc, const std::array<uint8_t, 8>& ub, bool df)
{
    std::string bits(80, '0');
    putBits(bits, 0, 4, tc.frames % 10);
    putBits(bits, 4, 4, ub[0]);
    putBits(bits, 8, 2, tc.frames / 10);
    bits[10] = df ? '1' : '0';
    putBits(bits, 12, 4, ub[1]);
    putBits(bits, 16, 4, tc.seconds % 10);
    putBits(bits, 20, 4, ub[2]);
    putBits(bits, 24, 3, tc.seconds / 10);
    putBits(bits, 28, 4, ub[3]);
    putBits(bits, 32, 4, tc.minutes % 10);
    putBits(bits, 36, 4, ub[4]);
    putBits(bits, 40, 3, tc.minutes / 10);
    putBits(bits, 44, 4, ub[5]);
    putBits(bits, 48, 4, tc.hours % 10);
    putBits(bits, 52, 4, ub[6]);
    putBits(bits, 56, 2, tc.hours / 10);
    putBits(bits, 60, 4, ub[7]);
    for (int i = 0; i < 16; ++i) bits[64 + i] = kSyncWord[i];
    return bits;
}

std::vector<FrameTruth> frames(const Spec& spec)
{
    std::vector<FrameTruth> out;
    const int nominal = nominalOf(spec);
    const double frameLength = static_cast<double>(spec.sampleRate) * spec.fpsDen / spec.fpsNum;
    const double lead = spec.leadInSeconds * spec.sampleRate;
    // Only whole frames are coded. At 30000/1001 and 48 kHz a frame lasts 1601.6 samples, so 4
    // seconds hold 119 frames and the remainder stays silent.
    const int64_t count = static_cast<int64_t>(spec.seconds * spec.sampleRate / frameLength);
    const int64_t first = toFrameCount(spec.start, nominal, spec.dropFrame);
    for (int64_t k = 0; k < count; ++k) {
        FrameTruth f;
        f.label = fromFrameCount(first + k, nominal, spec.dropFrame);
        // Computed from k each time, so rounding does not add up over the frames. It rounds up as
        // fill does in generate: with no lead-in, a start at 1601.6 gives sample 1602.
        f.firstSample = static_cast<int64_t>(std::ceil(lead + k * frameLength));
        out.push_back(f);
    }
    return out;
}

std::vector<float> generate(const Spec& spec)
{
    const double frameLength = static_cast<double>(spec.sampleRate) * spec.fpsDen / spec.fpsNum;
    const double lead = spec.leadInSeconds * spec.sampleRate;
    const std::size_t total = static_cast<std::size_t>(std::llround(lead + spec.seconds * spec.sampleRate));
    std::vector<float> samples(total, 0.0f);
    const float high = static_cast<float>(spec.amplitude) * (spec.inverted ? -1.0f : 1.0f);
    // The first cell flips this at once, so the signal begins at high. The level then carries over
    // from frame to frame.
    float level = -high;

    // Fills from inclusive to exclusive with both ends rounded up, so ranges that share a boundary
    // neither overlap nor leave a gap.
    const auto fill = [&](double from, double to, float value) {
        const auto a = static_cast<std::size_t>(std::max(0.0, std::ceil(from)));
        const auto b = static_cast<std::size_t>(std::max(0.0, std::ceil(to)));
        for (std::size_t i = a; i < b && i < total; ++i) samples[i] = value;
    };

    const std::vector<FrameTruth> all = frames(spec);
    for (std::size_t k = 0; k < all.size(); ++k) {
        const std::string bits = frameBits(all[k].label, spec.userBits, spec.dropFrame);
        const double start = lead + static_cast<double>(k) * frameLength;
        // 80 cells of two halves each: 12 samples per half at 25 fps and 48 kHz.
        const double half = frameLength / 160.0;
        for (int b = 0; b < 80; ++b) {
            const double cell = start + b * 2 * half;
            level = -level;  // every cell starts with a change
            fill(cell, cell + half, level);
            // A one changes the level again in mid-cell, while a zero holds it for the whole cell.
            if (bits[b] == '1') level = -level;
            fill(cell + half, cell + 2 * half, level);
        }
        // Runs after the frame's cells are filled, because it negates the samples already there.
        // At 25 fps and 48 kHz the spike starts 33 * 24 + 6 = 798 samples into the frame.
        if (static_cast<int>(k) == spec.glitchFrame) {
            // A spike a quarter into bit 33's cell (a minutes-units bit).
            const double at = start + 33 * 2 * half + half / 2;
            const auto i = static_cast<std::size_t>(std::ceil(at));
            for (int g = 0; g < spec.glitchSamples && i + g < total; ++g) samples[i + g] = -samples[i + g];
        }
    }
    return samples;
}

std::vector<int16_t> toInt16(const std::vector<float>& samples)
{
    std::vector<int16_t> out(samples.size());
    // Scaling by 32767 keeps both extremes in range: -1 becomes -32767, and 0.5 becomes 16384.
    std::transform(samples.begin(), samples.end(), out.begin(),
                   [](float s) { return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); });
    return out;
}

std::vector<int32_t> toInt32(const std::vector<float>& samples)
{
    std::vector<int32_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](float s) {
        // Worked out in double because float would round 2147483647 up to 2147483648, which does
        // not fit in int32_t.
        return static_cast<int32_t>(std::llround(std::clamp<double>(s, -1.0, 1.0) * 2147483647.0));
    });
    return out;
}

bool writeWav(const std::string& path, const std::vector<std::vector<int16_t>>& channels, int sampleRate)
{
    // Must come before front(), which needs at least one channel; no file is created in this case.
    if (channels.empty()) return false;
    const std::size_t count = channels.front().size();
    const uint32_t n = static_cast<uint32_t>(channels.size());
    const uint32_t dataBytes = static_cast<uint32_t>(count * n * 2);
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 header bytes follow, then the data.
    putLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, n, 2);
    putLe(out, static_cast<uint32_t>(sampleRate), 4);
    putLe(out, static_cast<uint32_t>(sampleRate) * n * 2, 4);
    putLe(out, n * 2, 2);
    putLe(out, 16, 2);
    out.write("data", 4);
    putLe(out, dataBytes, 4);
    std::vector<char> buffer(count * n * 2);
    for (std::size_t i = 0; i < count; ++i)
        for (uint32_t c = 0; c < n; ++c) {
            // The first channel sets the length: shorter channels are padded with zeros and longer
            // ones cut.
            const int16_t v = i < channels[c].size() ? channels[c][i] : 0;
            buffer[(i * n + c) * 2] = static_cast<char>(v & 0xFF);
            buffer[(i * n + c) * 2 + 1] = static_cast<char>((v >> 8) & 0xFF);
        }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    return static_cast<bool>(out);
}

}  // namespace ltc_signal
