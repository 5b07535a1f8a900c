#pragma once
// Whether a segment or a group is to play at a timeline time: the half-open
// interval test, and for a video file the mute and solo settings of the video
// tracks in the bridge's track options, read afresh at every call.

#include "common/track_options.h"
#include "player/group.h"
#include "player/media_file.h"

namespace clavory {

// start <= t < start + duration, exactly.
bool plays_at(double start_time, double duration, double current_time);

bool should_play(const Group& group, double current_time, bool video_only = false);
// With video_only, a file whose path has a video extension must also pass the
// video policy.
bool should_play(const MediaFile& media_file, double current_time, bool video_only = false);
bool should_video_play(const MediaFile& media_file, double current_time);
// The video policy over the given options (the bridge's by default).
bool _should_video_play(const MediaFile& media_file, double current_time);
bool _should_video_play(const MediaFile& media_file, double current_time, const TrackOptions& options);

}  // namespace clavory
