#pragma once
// One file segment placed on the playback timeline, as the playback manager
// hands it to a player. The player reads the path, the library's record of the
// file and, for a segment of one audio track, that track's position.

#include <algorithm>
#include <memory>
#include <optional>

#include <QString>

#include "define/records.h"

namespace clavory {

class Group;

struct MediaFile {
    QString filepath;
    MediaFileInfoPtr media_info;  // may be null: a file without tracks
    double start_time = 0.0;      // timeline seconds at which the segment begins
    double duration = 0.0;        // timeline seconds
    int video_track_num = 0;
    QString segment_id;
    double source_in = 0.0;  // position inside the file at start_time
    bool is_video = false;
    // The 1-based position in media_info->audioTracks of the one track the
    // segment carries; none for a whole file.
    std::optional<int> audio_track_id;
    // The playback group that holds the segment; set once when the group is built.
    std::weak_ptr<const Group> group;

    // The position inside the file that plays at a timeline time, held to the segment.
    double source_position(double timeline_time) const
    {
        return source_in + std::min(std::max(0.0, timeline_time - start_time), duration);
    }
    // The timeline time at which a position inside the file plays (no bound).
    double timeline_position(double source_time) const { return (start_time + source_time) - source_in; }
};

using MediaFilePtr = std::shared_ptr<const MediaFile>;

// A placed segment: the segment id defaults to the path and the video flag to
// the file's extension.
std::shared_ptr<MediaFile> create_media_file(const QString& filepath, const MediaFileInfoPtr& media_info,
                                             double start_time, double duration, int video_track_num,
                                             const std::optional<QString>& segment_id = std::nullopt,
                                             double source_in = 0.0, std::optional<bool> is_video = std::nullopt,
                                             std::optional<int> audio_track_id = std::nullopt);

// Two segments are the same when both exist and their ids are equal.
inline bool same_file(const MediaFilePtr& a, const MediaFilePtr& b)
{
    return a && b && a->segment_id == b->segment_id;
}

// A number in its shortest decimal form that reads back to the same value.
QString shortest_decimal(double value);

// "MediaFile(filepath='...', start_time=.., duration=.., video_track_num=..)"
QString media_file_text(const MediaFile& file);

}  // namespace clavory
