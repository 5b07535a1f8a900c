#pragma once
// File duration through the MediaInfo library, for files whose FFmpeg duration
// is not positive. The library (libmediainfo.so.0) is loaded at run time, once,
// from the application's folder or the system's search path.

#include <optional>
#include <string>

// The General "Duration" of the file in seconds. False (and duration 0) when the
// library is not available, the file does not open or no positive duration is known.
bool getDurationByMediaInfo(const std::string& path, double& duration);

// True when the MediaInfo library could be loaded.
bool isMediaInfoAvailable();

// MediaInfo's duration text (milliseconds, a decimal number) in seconds; none for anything else.
std::optional<double> parseMediaInfoDuration(const std::string& text);
