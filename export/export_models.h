#pragma once
// The fixed choice lists of the export, offset and audio timecode dialogs, and
// the colour tags of the export forms. Each factory builds a new parentless
// model with rows of its own; labels are fixed when the model is built.

#include <memory>
#include <optional>

#include <QList>

#include "common/models/tag.h"
#include "export/audio_format_list_model.h"
#include "export/frame_rate_list_model.h"
#include "export/video_format_list_model.h"

namespace clavory {

// "23.98 FPS" to "60.00 FPS": ten project rates, each drop-frame row after the
// non-drop row of the same rate.
std::unique_ptr<FrameRateListModel> project_frame_rates_model();
// "framerate not set" (rate 0), then the ten project rates.
std::unique_ptr<FrameRateListModel> offset_frame_rates_model();
// "32.0 kHz" to "96.0 kHz": five sample rates.
std::unique_ptr<AudioFormatListModel> audio_formats_model();
// Auto (rate 0, its label translated now), then 23.98 to 30 FPS.
std::unique_ptr<FrameRateListModel> audio_frame_rates_model();
// Over `formats`, or over the presets when none are given (an empty list is
// not "none": it gives an empty model).
std::unique_ptr<VideoFormatListModel> video_formats_model(std::optional<QList<ResolutionOption>> formats = std::nullopt);

// The first row, from the top, whose rate lies within `tolerance` of `rate`; -1
// when none does.
int frame_rate_row_for(const QList<FrameRateRow>& rows, double rate, double tolerance);
// The smallest positive frame rate among the records; none without one.
std::optional<double> smallest_frame_rate(const QList<MediaFileInfoPtr>& records);
// The smallest positive audio sample rate (Hz) among the records' audio tracks.
std::optional<int> smallest_sample_rate(const QList<MediaFileInfoPtr>& records);
// The first row whose kHz x 1000 equals `hertz`; -1 when none does.
int audio_format_row_for(const QList<AudioFormatRow>& rows, int hertz);

// The Finder colour numbers of the tag colours.
namespace FinderColor {
inline constexpr int None = 0;
inline constexpr int Gray = 1;
inline constexpr int Green = 2;
inline constexpr int Purple = 3;
inline constexpr int Blue = 4;
inline constexpr int Yellow = 5;
inline constexpr int Red = 6;
inline constexpr int Orange = 7;
}  // namespace FinderColor

// Eight new tags: none, blue, orange, purple, grey, yellow, green, red, named in
// the current language.
QList<Tag> tags();

}  // namespace clavory
