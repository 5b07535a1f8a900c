#include "define/audio_timecode.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include <fmt/format.h>

#include "define/frame_rate.h"
#include "define/log.h"
#include "define/timecode.h"

namespace {

// Biphase-mark: every cell starts with a level change, a "1" has one more in its middle.
template <typename Sample>
bool isPositive(Sample s)
{
    return s > Sample(0);
}

template <typename Sample>
bool isNegative(Sample s)
{
    return s < Sample(0);
}

// Whole frames between two sync-word ends; 80 bits make one frame.
uint64_t framesBetween(uint64_t fromBit, uint64_t toBit)
{
    const uint64_t bits = toBit - fromBit;
    const uint64_t frames = (bits + 40) / 80;
    return frames == 0 ? 1 : frames;
}

uint64_t bitEndAt(const std::vector<uint64_t>& bitEnds, uint64_t position)
{
    // A position past the last bit counts as sample 0.
    return position < bitEnds.size() ? bitEnds[position] : 0;
}

// The frame to read: the first one framed by sync words on both sides, so that a
// damaged frame right after the first sync word does not give a wrong label. Without
// such a frame the one after the first sync word is read.
std::size_t chooseFrameSync(const std::string& bits, std::size_t firstSync)
{
    for (std::size_t p = firstSync; p != std::string::npos; p = bits.find(LtcSyncWord, p + LtcSyncWord.size())) {
        const std::size_t next = p + LtcSyncWord.size() + 64;
        if (next + LtcSyncWord.size() <= bits.size() && bits.compare(next, LtcSyncWord.size(), LtcSyncWord) == 0)
            return p;
    }
    return firstSync;
}

}  // namespace

template <typename Sample>
std::string LtcBitSlicer(const std::vector<Sample>& samples, int32_t longRun, int32_t shortRun,
                         std::vector<uint64_t>& bitEnds)
{
    std::string bits;
    bitEnds.clear();
    if (samples.empty()) return bits;
    // A cell holds at least two runs of shortRun samples, so this bounds the bit count.
    const std::size_t estimate = samples.size() / static_cast<std::size_t>(std::max(2 * shortRun, 1)) + 1;
    bits.reserve(estimate);
    bitEnds.reserve(estimate);

    bool positive = isPositive(samples[0]);
    int64_t run = 0;
    bool halfPending = false;
    const Sample* data = samples.data();
    const std::size_t n = samples.size();
    std::size_t i = 0;
    while (i < n) {
        // The rest of the current level run, then the transition sample that ends it
        // (a zero sample always counts as one).
        std::size_t j = i;
        if (positive) {
            while (j < n && isPositive(data[j])) ++j;
        } else {
            while (j < n && isNegative(data[j])) ++j;
        }
        run += static_cast<int64_t>(j - i);
        if (j == n) break;
        if (run > longRun) {
            bits.push_back('0');
            bitEnds.push_back(j);
            halfPending = false;
        } else if (run < shortRun) {
            // A glitch: nothing is appended.
        } else if (!halfPending) {
            halfPending = true;
        } else {
            bits.push_back('1');
            bitEnds.push_back(j);
            halfPending = false;
        }
        run = 0;
        positive = !positive;
        i = j + 1;
    }
    return bits;
}

int32_t binaryStringToInt(std::string_view bits)
{
    int32_t value = 0;
    int32_t weight = 1;
    for (char c : bits) {
        value += (c - '0') * weight;
        weight *= 2;
    }
    return value;
}

void getAudioTCAndAudioUbits(std::string_view bits, std::string& tc, std::string& ubits, bool& isDF,
                             const std::string& path)
{
    tc.clear();
    if (bits.size() < 64) return;
    const auto field = [&](std::size_t from, std::size_t count) { return binaryStringToInt(bits.substr(from, count)); };

    const int32_t frameUnits = field(0, 4);
    const int32_t frameTens = field(8, 2);
    const int32_t secondUnits = field(16, 4);
    const int32_t secondTens = field(24, 3);
    const int32_t minuteUnits = field(32, 4);
    const int32_t minuteTens = field(40, 3);
    const int32_t hourUnits = field(48, 4);
    const int32_t hourTens = field(56, 2);
    const int32_t groups[8] = {field(4, 4),  field(12, 4), field(20, 4), field(28, 4),
                               field(36, 4), field(44, 4), field(52, 4), field(60, 4)};
    isDF = bits[10] == '1';
    // Bit 11, the colour-frame flag, is not used.

    const auto text = [](int32_t tens, int32_t units) { return fmt::format("{}{}", tens, units); };
    const std::string frames = text(frameTens, frameUnits);
    const std::string secs = text(secondTens, secondUnits);
    const std::string mins = text(minuteTens, minuteUnits);
    const std::string hours = text(hourTens, hourUnits);

    // One upper-case hex digit per group, as recorders write user bits in their metadata:
    // the text is unambiguous and matches the same user bits read from a sound file.
    ubits = fmt::format("{:X}{:X}:{:X}{:X}:{:X}{:X}:{:X}{:X}", groups[7], groups[6], groups[5], groups[4], groups[3],
                        groups[2], groups[1], groups[0]);

    if (frames.size() > 2 || std::atoi(frames.c_str()) >= 30) {
        LOG_WARN("{} error frame({}) >= {}", path, frames, 30);
        return;
    }
    if (secs.size() > 2 || std::atoi(secs.c_str()) >= 60) {
        LOG_WARN("{} error secs({}) >= 60", path, secs);
        return;
    }
    if (mins.size() > 2 || std::atoi(mins.c_str()) >= 60) {
        LOG_WARN("{} error min({}) >= 60", path, mins);
        return;
    }
    if (hours.size() > 2 || std::atoi(hours.c_str()) >= 24) {
        LOG_WARN("{} error hour({}) >= 24", path, hours);
        return;
    }
    tc = hours + ":" + mins + ":" + secs + ":" + frames;
}

bool IsTwiceRate(float a, float b)
{
    if (!(a > 0) || !(b > 0)) return false;
    const double larger = std::max(a, b);
    const double smaller = std::min(a, b);
    const double ratio = std::round(larger / smaller * 10000.0) / 10000.0;
    const double whole = std::floor(ratio);
    return whole == 2.0 && ratio - whole < 0.0001;
}

std::string ShiftAudioTimecode(const std::string& tc, int32_t frames, float fps, bool isDF)
{
    if (isDF) {
        const auto rate = sync_timecode::findRate(fps, true);
        if (rate && rate->isDF) {
            if (const auto count = sync_timecode::parseTimecode(tc, *rate)) {
                int64_t shifted = *count + frames;
                // Wrap into the day as the plain count does at midnight.
                const int64_t day = int64_t{24} * 60 * 60 * rate->nominalFPS -
                                    int64_t{24} * 6 * 9 * (rate->nominalFPS / 15);
                shifted %= day;
                if (shifted < 0) shifted += day;
                std::string text = sync_timecode::formatTimecode(shifted, *rate);
                for (char& c : text)
                    if (c == ';') c = ':';
                return text;
            }
        }
    }
    return TCSetFrameOffet(tc, frames, fps, fps);
}

namespace {

// The label of a timecode counted at a rate twice the timecode's own.
std::string doubleFrameField(const std::string& tc)
{
    const auto pos = tc.rfind(':');
    if (pos == std::string::npos) return tc;
    const int frames = std::atoi(tc.c_str() + pos + 1);
    return tc.substr(0, pos + 1) + fmt::format("{:02}", frames * 2);
}

}  // namespace

template <typename Sample>
std::vector<int32_t> calculteAudioTC(const std::vector<std::vector<Sample>>& samples, MediaFileInfo& info,
                                     int32_t sampleRate, float* fpsOut, int32_t channel, const std::string& path)
{
    std::vector<int32_t> found;
    if (sampleRate <= 0) {
        LOG_WARN("AUDIO_LTC_INVALID_SAMPLE_RATE path: {} effectiveSampleRate: {}", path, sampleRate);
        return found;
    }
    if (samples.empty()) return found;

    // Bits are timed at the picture rate, brought into the LTC range of 23 to 30 fps.
    float f = info.frameRate;
    if (f > 30) {
        f /= 2;
        if (f > 30) f /= 2;
    } else if (f < 23) {
        f = 25;
    }
    const float m = static_cast<float>(sampleRate) / f / 80.0f;
    const int32_t longRun = static_cast<int32_t>(m * 0.6666667f);
    const int32_t shortRun = static_cast<int32_t>(m * 0.33333334f);

    int32_t first = 0;
    int32_t last = static_cast<int32_t>(samples.size());
    if (channel >= 0) {
        first = channel;
        last = channel < last ? channel + 1 : channel;
    }

    std::vector<uint64_t> bitEnds;
    for (int32_t i = first; i < last; ++i) {
        const std::string bits = LtcBitSlicer(samples[i], longRun, shortRun, bitEnds);
        const std::size_t firstSync = bits.find(LtcSyncWord);
        if (firstSync == std::string::npos) continue;

        // Rate observations: one per sync word, over the frames since the previous one.
        std::vector<float> observations;
        uint64_t prev = firstSync + LtcSyncWord.size();
        for (std::size_t p = bits.find(LtcSyncWord, prev); p != std::string::npos;
             p = bits.find(LtcSyncWord, prev)) {
            const uint64_t end = p + LtcSyncWord.size();
            const uint64_t span = bitEndAt(bitEnds, end) - bitEndAt(bitEnds, prev);
            if (span > 0) {
                const double frames = static_cast<double>(framesBetween(prev, end));
                observations.push_back(static_cast<float>(frames / static_cast<double>(span) * sampleRate));
            }
            prev = end;
        }

        const std::size_t sync = chooseFrameSync(bits, firstSync);
        const uint64_t B = sync + LtcSyncWord.size();
        if (B + 64 > bits.size()) continue;
        std::string tc;
        std::string ubits;
        bool df = false;
        getAudioTCAndAudioUbits(std::string_view(bits).substr(B, 64), tc, ubits, df, path);
        if (tc.empty()) continue;

        double sum = 0;
        int count = 0;
        for (float o : observations) {
            if (o >= 2.0f) {
                sum += o;
                ++count;
            }
        }
        if (count == 0) {
            LOG_WARN("{} has not 2 audioTC frame, calcute error!", path);
            continue;
        }
        const float measured = static_cast<float>(sum / count);
        float mean = measured;
        if (mean < 23) {
            LOG_WARN("caculte audio fps({}) is < 23 !", mean);
            continue;
        }
        if (df) {
            if (mean > 23.5f && mean < 24.0f) mean = 23.98f;
            if (mean > 29.5f && mean < 30.0f) mean = 29.97f;
        }
        LOG_INFO("str: {}, index, {} originIndex: {} tmp: {}", bits, B, bitEnds[B], m);

        // Whole frames between the first sample and the decoded frame, at the rate the
        // signal really runs at (the picture rate the bits were timed with may differ).
        const int32_t offsetFrame =
            static_cast<int32_t>(static_cast<double>(bitEnds[B]) * measured / sampleRate / -1.0);
        // The picture counts twice the LTC frames exactly when the stored rate becomes
        // the picture rate below.
        const bool twice = IsTwiceRate(info.frameRate, mean);
        std::string startTC = ShiftAudioTimecode(tc, offsetFrame, mean, df);
        if (twice && !startTC.empty()) startTC = doubleFrameField(startTC);
        LOG_INFO("{}, offsetFrame: {} beforeTC: {} afterTC: {} audioFPS: {} fileFPS: {}", info.sourceURL,
                 offsetFrame, tc, startTC, mean, info.frameRate);

        auto& t = info.timeCode;
        if (fpsOut) {
            *fpsOut = mean;
            t.audioTC = startTC;
            t.audioUbits = ubits;
            t.isDFAudioTC = df;
        } else {
            const float r = twice ? info.frameRate : mean;
            if (t.audioTC.empty()) {
                t.audioTC = startTC;
                t.audioUbits = ubits;
                t.isDFAudioTC = df;
                t.audioTcFPS = r;
            } else {
                AudioTCInfo extra;
                extra.isDF = df;
                extra.audioTcFPS = r;
                extra.audioTC = startTC;
                extra.audioUbits = ubits;
                t.audioTCExpand.push_back(extra);
            }
        }
        found.push_back(i);
    }
    return found;
}

template std::string LtcBitSlicer<int16_t>(const std::vector<int16_t>&, int32_t, int32_t, std::vector<uint64_t>&);
template std::string LtcBitSlicer<int32_t>(const std::vector<int32_t>&, int32_t, int32_t, std::vector<uint64_t>&);
template std::string LtcBitSlicer<float>(const std::vector<float>&, int32_t, int32_t, std::vector<uint64_t>&);
template std::vector<int32_t> calculteAudioTC<int16_t>(const std::vector<std::vector<int16_t>>&, MediaFileInfo&,
                                                       int32_t, float*, int32_t, const std::string&);
template std::vector<int32_t> calculteAudioTC<int32_t>(const std::vector<std::vector<int32_t>>&, MediaFileInfo&,
                                                       int32_t, float*, int32_t, const std::string&);
template std::vector<int32_t> calculteAudioTC<float>(const std::vector<std::vector<float>>&, MediaFileInfo&,
                                                     int32_t, float*, int32_t, const std::string&);
