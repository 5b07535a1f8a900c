/*
 * Decides whether timeline items play at a given moment. Both should_play() forms end in
 * plays_at(), and video files can first pass through _should_video_play(), which checks the
 * tracks' solo and mute records before the time. Without explicit options those records come from
 * sdk() at each call, so nothing is cached here.
 */
#include "player/play_policies.h"

#include <QSet>

#include "common/utils/media_files.h"
#include "common/vantor_wrapper.h"

namespace clavory {

bool plays_at(double start_time, double duration, double current_time)
{
    // Start 2 with duration 3 plays at 2 but not at 5, so adjoining segments never overlap; a zero
    // duration never plays.
    const double end = start_time + duration;
    return start_time <= current_time && current_time < end;
}

bool should_play(const Group& group, double current_time, bool)
{
    return plays_at(group.start_time, group.duration, current_time);
}

bool should_play(const MediaFile& media_file, double current_time, bool video_only)
{
    if (video_only && is_video_file(media_file.filepath)) return should_video_play(media_file, current_time);
    return plays_at(media_file.start_time, media_file.duration, current_time);
}

bool should_video_play(const MediaFile& media_file, double current_time)
{
    return _should_video_play(media_file, current_time);
}

bool _should_video_play(const MediaFile& media_file, double current_time)
{
    return _should_video_play(media_file, current_time, sdk().track_options());
}

bool _should_video_play(const MediaFile& media_file, double current_time, const TrackOptions& options)
{
    const auto& video_tracks = options.video_tracks;
    const auto own = video_tracks.constFind(media_file.filepath);
    // A file with no records does not play.
    if (own == video_tracks.constEnd() || own->isEmpty()) return false;

    QSet<QString> solo_files;
    for (auto it = video_tracks.constBegin(); it != video_tracks.constEnd(); ++it)
        for (const VideoTrackOptions& record : it.value())
            if (record.solo) {
                solo_files.insert(it.key());
                break;
            }
    const bool has_solo = !solo_files.isEmpty();
    if (has_solo && !solo_files.contains(media_file.filepath)) return false;

    bool mute = false;
    // One muted record, or one without solo while a solo exists, silences the whole file.
    for (const VideoTrackOptions& record : *own) mute = mute || (has_solo && !record.solo) || record.mute;
    if (mute) return false;
    return plays_at(media_file.start_time, media_file.duration, current_time);
}

}  // namespace clavory
