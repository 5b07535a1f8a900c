/*
 * Converts between timecode text and frame counts, strictly in one group and leniently in another.
 * parseTimecode and formatTimecode mirror each other: parsing subtracts the labels that drop frame
 * skips, formatting puts them back. TimeToTimecodeString and ToExportTimecode turn a Time into
 * frames and hand them to formatTimecode. GetTimeCodeData and the helpers after it work on the
 * separate fields of a text without drop-frame rules. No state is kept between calls.
 */
#include "define/timecode.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "define/log.h"
#include "define/records.h"
#include "define/utils.h"

namespace sync_timecode {

namespace {

// This value has no positive counterpart in 64 bits, so formatTimecode refuses it before negating.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

bool isSeparator(char c)
{
    return c == ':' || c == ';' || c == '.';
}

// A field of a strict timecode: digits only, not empty, fitting in 64 bits.
std::optional<int64_t> readField(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    // The digits are checked first because from_chars would accept a leading '-' for a signed
    // type.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Frames dropped from the labels per minute at a drop-frame rate: 2 at 29.97, 4 at 59.94, 8 at 119.88.
int64_t droppedPerMinute(const Rate& rate)
{
    return rate.nominalFPS / 15;
}

// Writes a non-negative number with at least two digits, zero-filled.
char* appendPadded(char* at, int64_t value)
{
    // Digits come out lowest first and are copied in reverse: 7 is stored as '7', '0' and written
    // as "07". The caller provides the room and continues at the returned position.
    char digits[20];
    int count = 0;
    auto v = static_cast<uint64_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (count < 2) digits[count++] = '0';
    while (count > 0) *at++ = digits[--count];
    return at;
}

}  // namespace

std::optional<int64_t> parseTimecode(std::string_view text, const Rate& rate)
{
    if (!rate.isValid()) return std::nullopt;

    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }

    // Four fields; ':', ';' and '.' are interchangeable in every position.
    std::string_view parts[4];
    // Each pass takes the text up to the next separator. Fewer than three separators fail here,
    // and a fourth is caught by the loop that follows.
    for (int i = 0; i < 3; ++i) {
        size_t at = 0;
        while (at < text.size() && !isSeparator(text[at])) ++at;
        if (at == text.size()) return std::nullopt;
        parts[i] = text.substr(0, at);
        text.remove_prefix(at + 1);
    }
    for (char c : text)
        if (isSeparator(c)) return std::nullopt;
    parts[3] = text;

    int64_t fields[4];
    for (int i = 0; i < 4; ++i) {
        const auto value = readField(parts[i]);
        if (!value) return std::nullopt;
        fields[i] = *value;
    }
    const int64_t hours = fields[0], minutes = fields[1], seconds = fields[2], frameField = fields[3];
    const int64_t nominal = rate.nominalFPS;
    // Hours have no upper limit here; they are bounded only by the overflow checks below.
    if (minutes > 59 || seconds > 59 || frameField >= nominal) return std::nullopt;

    const int64_t dropped = rate.isDF ? droppedPerMinute(rate) : 0;
    // Drop frame skips the first labels of every minute that is not a multiple of ten.
    if (rate.isDF && minutes % 10 != 0 && seconds == 0 && frameField < dropped) return std::nullopt;

    try {
        // Hours may have up to 19 digits, so these products can exceed 64 bits. The resulting
        // std::overflow_error becomes no value in the handler below.
        const int64_t totalMinutes = checkedAdd(checkedMultiply(hours, 60), minutes);
        const int64_t totalSeconds = checkedAdd(checkedMultiply(totalMinutes, 60), seconds);
        int64_t frames = checkedAdd(checkedMultiply(totalSeconds, nominal), frameField);
        if (rate.isDF) {
            // Every tenth minute keeps its labels. At 29.97, 00:10:00;00 counts 18000 labels and
            // 10 - 1 = 9 shortened minutes, so 18000 - 9 * 2 = 17982 frames.
            const int64_t droppedMinutes = totalMinutes - totalMinutes / 10;
            frames = checkedAdd(frames, -checkedMultiply(droppedMinutes, dropped));
        }
        // The sign is applied last, so the range and drop-frame rules above work on the magnitude.
        return negative ? -frames : frames;
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

std::string formatTimecode(int64_t frames, const Rate& rate)
{
    if (!rate.isValid() || frames == kMin) return {};

    int64_t n = frames < 0 ? -frames : frames;
    const int64_t nominal = rate.nominalFPS;

    if (rate.isDF) {
        // Turn the frame count into a label count by putting back the skipped labels.
        const int64_t d = droppedPerMinute(rate);
        // The real frames in ten minutes and in one shortened minute: 17982 and 1798 at 29.97.
        const int64_t tenMinutes = nominal * 600 - 9 * d;
        const int64_t droppedMinute = nominal * 60 - d;
        const int64_t q = n / tenMinutes;
        const int64_t r = n % tenMinutes;
        // The first minute of a block is full, d frames longer than the others, hence the shift by
        // d. At 29.97, frame 1799 gives 1797 / 1798 = 0 and stays 00:00:59;29, while frame 1800
        // gives 1 and gains 2 labels, becoming 00:01:00;02.
        const int64_t inBlock = r < d ? 0 : ((r - d) / droppedMinute) * d;
        n = checkedAdd(checkedAdd(n, checkedMultiply(q, 9 * d)), inBlock);
    }

    const int64_t totalSeconds = n / nominal;
    const int64_t frameField = n % nominal;
    const int64_t hours = totalSeconds / 3600;
    const int64_t minutes = (totalSeconds / 60) % 60;
    const int64_t seconds = totalSeconds % 60;
    // Formatted by hand: this runs for every frame of long spans (layouts, round trips).
    char buffer[48];
    char* at = buffer;
    if (frames < 0) *at++ = '-';
    at = appendPadded(at, hours);
    *at++ = ':';
    at = appendPadded(at, minutes);
    *at++ = ':';
    at = appendPadded(at, seconds);
    *at++ = rate.isDF ? ';' : ':';
    at = appendPadded(at, frameField);
    return std::string(buffer, at);
}

std::string timecodeFromSamples(int64_t samples, int32_t sampleRate, float fps, bool exactNtscCount)
{
    if (samples < 0 || sampleRate < 1) return {};
    auto rate = findRate(fps, false);
    if (!rate) return {};
    // Labels from samples never use drop-frame notation. Without the exact NTSC count
    // the position is counted at the whole nominal rate (30 labels per real second at 29.97).
    if (!exactNtscCount) rate = Rate{rate->nominalFPS, 1, rate->nominalFPS, false};
    // Whatever the time arithmetic or the checked additions raise turns into empty text, so
    // callers test for emptiness instead of catching.
    try {
        return formatTimecode(Time(samples, sampleRate).toFrames(*rate), *rate);
    } catch (...) {
        return {};
    }
}

}  // namespace sync_timecode

using sync_timecode::Rate;
using sync_timecode::Time;

std::string TimeToTimecodeString(const Time& time, const Rate& rate)
{
    std::string text = sync_timecode::formatTimecode(time.toFrames(rate), rate);
    if (rate.nominalFPS > 99 && !text.empty()) {
        // Rates above 99 fps count three-digit frames.
        const size_t at = text.find_last_of(":;") + 1;
        // formatTimecode writes at least two digits, so a frame field of "05" gains one zero and
        // becomes "005", while three digits are left alone.
        const size_t digits = text.size() - at;
        if (digits < 3) text.insert(at, 3 - digits, '0');
    }
    return text;
}

int64_t ToExportEditUnits(const Time& time, float fps)
{
    // Drop frame changes labels and not the count of frames, so the plain rate is looked up. An
    // unsupported rate raises, unlike in timecodeFromSamples, which returns empty text.
    const auto rate = sync_timecode::findRate(fps, false);
    if (!rate) throw std::invalid_argument("unsupported export edit rate");
    return time.toEditUnits(*rate);
}

int64_t WholeUnitsIn(const Time& time, int64_t num, int64_t den)
{
    if (time.value() <= 0 || num <= 0 || den <= 0) return 0;
    // The product is formed in 128 bits before dividing, so no precision is lost and 64 bits
    // cannot overflow. A value of 1001 at scale 1000 with 24/1 gives 24024 / 1000 = 24.
    const __int128 units = static_cast<__int128>(time.value()) * num / (static_cast<__int128>(time.scale()) * den);
    return units > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                       : static_cast<int64_t>(units);
}

std::string ToExportTimecode(const Time& time, float fps, bool isDF)
{
    const auto rate = sync_timecode::findRate(fps, isDF);
    if (!rate) throw std::invalid_argument("unsupported export timecode rate");
    return sync_timecode::formatTimecode(time.toFrames(*rate), *rate);
}

bool GetTimeCodeData(const std::string& text, TimeCodeData* fields)
{
    if (text.empty()) return false;
    try {
        const std::vector<std::string> parts = Split(text, ":");
        TimeCodeData data;
        // Four parts come from "01:02:03:04". With ';' or '.' before the frames, the split leaves
        // three, and the last one holds both seconds and frames.
        if (parts.size() == 4) {
            data.hours = std::stoi(parts[0]);
            data.minutes = std::stoi(parts[1]);
            data.seconds = std::stoi(parts[2]);
            data.frames = std::stoi(parts[3]);
        } else if (parts.size() == 3) {
            data.hours = std::stoi(parts[0]);
            data.minutes = std::stoi(parts[1]);
            const std::string& last = parts[2];
            size_t at = last.find(';');
            if (at == std::string::npos) at = last.find('.');
            if (at == std::string::npos) throw SyncException("timecode format error");
            data.seconds = std::stoi(last.substr(0, at));
            data.frames = std::stoi(last.substr(at + 1));
        } else {
            return false;
        }
        if (data.hours < 0 || data.minutes < 0 || data.seconds < 0 || data.frames < 0) return false;
        // Written only once all fields have passed, so a failed call leaves the caller's struct
        // untouched. With a null pointer the call is a plain validity test.
        if (fields) *fields = data;
        return true;
    } catch (const std::invalid_argument& e) {
        std::cerr << "invalid time code" << std::endl;
        LOG_ERROR("timeCode: {} msg: {}", text, e.what());
    } catch (const SyncException& e) {
        std::cerr << "invalid time code" << std::endl;
        LOG_ERROR("timeCode: {} msg: {}", text, e.what());
    } catch (...) {
        // A number too large for int raises std::out_of_range, which ends here.
        LOG_ERROR("unknow exception timeCode: {}", text);
    }
    return false;
}

double TCToSeconds(const std::string& text, float fps, int64_t offsetMilliseconds)
{
    TimeCodeData data;
    // Unreadable text gives 0 without the offset, the same value as a true zero position.
    if (!GetTimeCodeData(text, &data)) return 0;
    // A rate of 0.01 or less drops the frames instead of dividing by it. For "00:01:00:12" at 24
    // with an offset of 500, the sum is 0.5 + 60 + 0.5 = 61.
    const float frameSeconds = fps > 0.01f ? static_cast<float>(data.frames) / fps : 0.0f;
    const double wholeSeconds = static_cast<double>(data.hours) * 3600.0 + static_cast<double>(data.minutes) * 60.0 +
                                static_cast<double>(data.seconds);
    return static_cast<double>(frameSeconds) + wholeSeconds + static_cast<double>(offsetMilliseconds) / 1000.0;
}

int64_t SecondsToFrames(double seconds, float fps, bool* roundUp)
{
    const double product = seconds * static_cast<double>(fps);
    if (!std::isfinite(product)) return 0;
    const double whole = std::trunc(product);
    // The returned count stays truncated; the flag only reports a large remainder. 1.99 seconds at
    // 25 is 49.75, so 49 is returned and the flag set. It is never cleared here, so the caller
    // must initialise it.
    if (roundUp && product - whole >= 0.7) *roundUp = true;
    // Saturate instead of converting an out-of-range double (undefined behaviour).
    if (whole >= 9.223372036854775807e18) return std::numeric_limits<int64_t>::max();
    if (whole <= -9.223372036854775807e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(whole);
}

std::string TCSetFrameOffet(const std::string& text, int32_t frameOffset, float audioFps, float fps)
{
    // A rate that is not a number counts as unusable, like one below 23.
    if (!(audioFps >= 23.0f) || !std::isfinite(audioFps)) {
        LOG_WARN("tc: {}, frameOffset: {} audioFps: {} fps: {}", text, frameOffset, audioFps, fps);
        return text;
    }
    const std::vector<std::string> parts = Split(text, ":");
    // Only ':' separates here, so "01:02:03;04" has three parts and comes back unchanged.
    if (parts.size() < 4) return text;
    // A part that is not a number raises the conversion error to the caller.
    int64_t hours = std::stoi(parts[0]);
    int64_t minutes = std::stoi(parts[1]);
    int64_t seconds = std::stoi(parts[2]);
    int64_t frames = std::stoi(parts[3]);

    // Refused only when the frame number reaches both rates, since the label may be counted at
    // either one. The result is empty, whereas an unusable audio rate returns the text unchanged.
    if (static_cast<float>(frames) >= audioFps && static_cast<float>(frames) >= fps) {
        LOG_WARN("tc's frame({}) > audioFps({}) and fps({})", frames, audioFps, fps);
        return {};
    }

    // Labels count whole frames, so 29.97 carries and borrows at 30.
    const int64_t base = std::lround(audioFps);
    frames += frameOffset;
    // Borrowing: the smallest whole number of units that brings the lower field into range.
    const auto borrow = [](int64_t& lower, int64_t& upper, int64_t unit) {
        if (lower >= 0) return;
        // Rounds the division up. With lower at -30 and a unit of 25, k is 54 / 25 = 2, so lower
        // becomes 20 and upper loses 2.
        const int64_t k = (-lower + unit - 1) / unit;
        lower += k * unit;
        upper -= k;
    };
    if (frames < 0) {
        // The order is fixed, as each step may push the next field below zero.
        borrow(frames, seconds, base);
        borrow(seconds, minutes, 60);
        borrow(minutes, hours, 60);
        // Shifting back past midnight wraps to the previous day, as the forward shift wraps at 24.
        if (hours < 0) hours = (hours % 24 + 24) % 24;
    } else if (frames >= base) {
        // Carries several seconds at once: 60 frames at base 25 add 2 seconds and leave 10.
        seconds += frames / base;
        frames %= base;
        if (seconds > 59) {
            minutes += seconds / 60;
            seconds %= 60;
            if (minutes > 59) {
                hours += minutes / 60;
                if (hours >= 24) hours = 0;
                minutes %= 60;
            }
        }
    }

    // Label in frames of a video rate twice the audio timecode rate (50p picture, 25 fps LTC).
    if (IsNtscRate(audioFps) == IsNtscRate(fps)) {
        // Doubling comes last because the carries above count at the audio rate. The narrow range
        // absorbs float error; frame 12 becomes 24.
        const float ratio = fps / audioFps;
        if (ratio > 1.999f && ratio < 2.001f) frames *= 2;
    }
    return fmt::format("{:02}:{:02}:{:02}:{:02}", hours, minutes, seconds, frames);
}

// Semicolons are kept: "01:02:03;04" becomes "010203;04".
std::string RemoveTimecodeSeparators(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != ':' && c != '.') result.push_back(c);
    return result;
}
