#pragma once
// Numbers as the media panel, the offset dialog and the player show them, and a
// typed timecode read back. Whole-number rounding goes to the nearest integer
// with ties to the even neighbour; rounding to decimals is correct rounding of
// the exact binary value, ties to even.

#include <optional>

#include <QString>

namespace clavory {

// 12.5 gives 12, 13.5 gives 14, -2.5 gives -2.
double round_half_even(double value);
// The exact value of `value` rounded to `decimals` fraction digits (ties to
// even), read back as a double; whole numbers and non-finite values unchanged.
double round_to_decimals(double value, int decimals);

// "[-]HH:MM:SS:FF" at the rounded rate, frames with three digits from rate 100
// on; hours are not wrapped. The empty text for a value that is not finite or too large.
QString formatted_timecode(double duration_seconds, double frames_per_second);

// The signed seconds of "[-]H:M:S:F" at `fps`; 0 for a rejected form (not four
// fields, minutes or seconds of 60 or more, a frame not below the rounded rate,
// or a rate that rounds to 0). None when a field is not a whole number.
std::optional<double> timecode_to_seconds(const QString& timecode, double fps);

// "MM:SS", or "HH:MM:SS" from one hour on.
QString formatted_player_duration(double duration_seconds);

// Two decimals and a decimal unit: "1.54 KB", "5000.00 TB".
QString formatted_file_size(qint64 size_bytes);

// An ISO 8601 date-time in the system time zone with the Qt pattern `format`;
// text that is no such date-time comes back unchanged.
QString convert_utc_to_local(const QString& utc_datetime_str, const QString& format = QStringLiteral("yyyy/M/d"));

}  // namespace clavory
