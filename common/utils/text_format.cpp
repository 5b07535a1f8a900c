/*
 * Converts times, file sizes and dates between numbers and the text shown to the user. Timecodes
 * go both ways: formatting rounds to milliseconds and then to whole frames, and parsing reads four
 * whole-number fields and adds them up as seconds. Both directions use the same half-to-even
 * rounding of the frame rate to decide how many frames a second holds. Limits are checked before
 * floating-point values are cast to 64-bit integers, because a cast out of range is undefined.
 */
#include "common/utils/text_format.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <fmt/format.h>

namespace clavory {
namespace {

// Beyond this the whole part no longer fits the 64-bit counters.
constexpr double max_whole_seconds = 9.0e18;

// A whole number in its usual written forms: white space around, an optional
// sign, decimal digits of any script with single underscores between them.
std::optional<long long> parse_whole_number(QStringView field)
{
    // Whole code points are needed because some scripts have their digits outside the 16-bit
    // range, where QString stores two units for one.
    const QList<uint> codes = field.trimmed().toUcs4();
    qsizetype i = 0;
    bool negative = false;
    if (i < codes.size() && (codes[i] == '+' || codes[i] == '-')) negative = codes[i++] == '-';
    long long value = 0;
    bool digit_seen = false;
    bool underscore_pending = false;
    for (; i < codes.size(); ++i) {
        const char32_t code = codes[i];
        if (code == '_') {
            // An underscore must follow a digit and be followed by one: "1_000" is 1000, while
            // "_1", "1__0" and "1_" are refused.
            if (!digit_seen || underscore_pending) return std::nullopt;
            underscore_pending = true;
            continue;
        }
        if (QChar::category(code) != QChar::Number_DecimalDigit) return std::nullopt;
        const int digit = QChar::digitValue(code);
        if (digit < 0) return std::nullopt;
        // The builtins report overflow instead of wrapping, so a number too large for 64 bits is
        // refused.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, digit, &value))
            return std::nullopt;
        digit_seen = true;
        underscore_pending = false;
    }
    if (!digit_seen || underscore_pending) return std::nullopt;
    // The value was built up as a positive number, so negating it cannot overflow.
    return negative ? -value : value;
}

}  // namespace

double round_half_even(double value)
{
    if (!std::isfinite(value)) return value;
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1.0;
    // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5, whose floor is -3,
    // gives -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

double round_to_decimals(double value, int decimals)
{
    // A double that still has a fraction is below 2^53, so the text written below has at most 16
    // digits before the point.
    if (!std::isfinite(value) || std::trunc(value) == value) return value;
    // Fixed notation with a precision is correctly rounded from the exact value.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc()) return value;
    double rounded = value;
    std::from_chars(buffer, written.ptr, rounded);
    return rounded;
}

QString formatted_timecode(double duration_seconds, double frames_per_second)
{
    if (!std::isfinite(duration_seconds) || !std::isfinite(frames_per_second)) return {};
    const double rounded_rate = round_half_even(frames_per_second);
    // Also keeps the cast on the next line within range.
    if (std::fabs(rounded_rate) > 1.0e9) return {};
    const auto fps = static_cast<long long>(rounded_rate);
    const char* sign = duration_seconds < 0 ? "-" : "";
    // The sign is printed separately, so the divisions and remainders below work on a value that
    // is not negative.
    const double d = round_to_decimals(std::fabs(duration_seconds), 3);
    if (d >= max_whole_seconds) return {};
    auto total_seconds = static_cast<long long>(d);
    auto frames = static_cast<long long>(round_half_even((d - static_cast<double>(total_seconds)) * fps));
    // Rounding can fill the second: 1.999 s at 25 fps gives 24.975, rounded to 25 frames, which is
    // carried to 00:00:02:00. At a rate of 0 the frames equal the rate every time, and without the
    // second test a second would be added.
    if (frames == fps && fps != 0) {
        frames = 0;
        total_seconds += 1;
    }
    const long long hours = total_seconds / 3600;
    const long long minutes = (total_seconds % 3600) / 60;
    const long long seconds = total_seconds % 60;
    // The unrounded rate picks the width: 99.9 rounds to 100, yet its highest frame number is 99
    // and still fits two digits.
    const std::string text = frames_per_second < 100
                                 ? fmt::format("{}{:02d}:{:02d}:{:02d}:{:02d}", sign, hours, minutes, seconds, frames)
                                 : fmt::format("{}{:02d}:{:02d}:{:02d}:{:03d}", sign, hours, minutes, seconds, frames);
    return QString::fromStdString(text);
}

std::optional<double> timecode_to_seconds(const QString& timecode, double fps)
{
    QString text = timecode.trimmed();
    int sign = 1;
    if (text.startsWith(QLatin1Char('-'))) {
        sign = -1;
        text.remove(0, 1);
    }
    const QStringList fields = text.split(QLatin1Char(':'));
    // A wrong number of fields answers 0.0, while a field that is not a number answers no value at
    // all; callers can tell the two apart.
    if (fields.size() != 4) return 0.0;
    long long numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto number = parse_whole_number(fields[i]);
        if (!number) return std::nullopt;
        numbers[i] = *number;
    }
    const auto [hours, minutes, seconds, frames] = numbers;
    const double rounded_rate = round_half_even(fps);
    // Written as a negated condition so that a NaN rate, which fails the comparison, also answers
    // 0.0.
    if (!(minutes < 60 && seconds < 60 && static_cast<double>(frames) < rounded_rate)) return 0.0;
    // At a rate that rounds to 0 only a negative frame passes, and it would be divided by (nearly) zero.
    if (rounded_rate == 0.0) return 0.0;

    // The whole seconds are summed exactly where they fit, as the reading's integers are.
    long long whole = 0;
    long long minute_seconds = 0;
    double whole_seconds = 0.0;
    // If the integer sum overflows, the same sum is made in doubles, which lose precision but do
    // not wrap.
    if (__builtin_mul_overflow(hours, 3600LL, &whole) || __builtin_mul_overflow(minutes, 60LL, &minute_seconds) ||
        __builtin_add_overflow(whole, minute_seconds, &whole) || __builtin_add_overflow(whole, seconds, &whole))
        whole_seconds = static_cast<double>(hours) * 3600.0 + static_cast<double>(minutes) * 60.0 +
                        static_cast<double>(seconds);
    else
        whole_seconds = static_cast<double>(whole);
    // Frames are divided by the exact rate, not the rounded one: 00:00:01:15 at 29.97 is about
    // 1.5005 s. At 24 fps, -00:01:00:12 gives -60.5.
    return (whole_seconds + static_cast<double>(frames) / fps) * sign;
}

QString formatted_player_duration(double duration_seconds)
{
    double whole = std::trunc(duration_seconds);
    if (!(whole > 0)) whole = 0;  // durations are never negative; NaN shows as zero too
    // Caps huge and infinite durations so that the cast below stays in range.
    if (whole >= max_whole_seconds) whole = max_whole_seconds;
    const auto d = static_cast<long long>(whole);
    const long long hours = d / 3600;
    const long long minutes = (d % 3600) / 60;
    const long long seconds = d % 60;
    // The hours appear from 3600 s on: 3599 shows as 59:59 and 3600 as 01:00:00.
    const std::string text = hours > 0 ? fmt::format("{:02d}:{:02d}:{:02d}", hours, minutes, seconds)
                                       : fmt::format("{:02d}:{:02d}", minutes, seconds);
    return QString::fromStdString(text);
}

QString formatted_file_size(qint64 size_bytes)
{
    static constexpr const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    double size = static_cast<double>(size_bytes);
    int unit = 0;
    // Steps are of 1000, not 1024, and stop at TB: 1500000 is divided twice and shows as "1.50
    // MB".
    while (size >= 1000 && unit < 4) {
        size /= 1000;
        ++unit;
    }
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, size, std::chars_format::fixed, 2);
    return QString::fromLatin1(buffer, written.ptr - buffer) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString convert_utc_to_local(const QString& utc_datetime_str, const QString& format)
{
    const QDateTime parsed = QDateTime::fromString(utc_datetime_str, Qt::ISODate);
    // Text that cannot be read as a date is handed back unchanged, so the caller still has
    // something to show.
    if (!parsed.isValid()) return utc_datetime_str;
    return parsed.toTimeZone(QTimeZone::systemTimeZone()).toString(format);
}

}  // namespace clavory
