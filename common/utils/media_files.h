#pragma once
// Whether the application treats a path as a video, an audio or a media file,
// by its name's suffix alone (the file system is never asked).

#include <QString>

namespace clavory {

// The largest 32-bit signed integer; its negative is the lower bound.
inline constexpr int MaxInt = 2147483647;

// The last component of a path: Windows rules take "\" and "/" as separators and
// never count a drive ("C:") or a UNC share; trailing separators and "." do not count.
QString path_file_name(const QString& path, bool windows_rules);
// From the name's last "." to its end, when that dot is neither first nor last.
QString path_suffix(const QString& file_name);

bool is_video_file(const QString& filepath);
bool is_audio_file(const QString& filepath);
bool is_media_file(const QString& filepath);

}  // namespace clavory
