#pragma once
// One file segment placed on the playback timeline, as the playback manager
// hands it to a player. The player reads the path, the library's record of the
// file and, for a segment of one audio track, that track's position.

#include <memory>
#include <optional>

#include <QString>

#include "define/records.h"

namespace clavory {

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
};

using MediaFilePtr = std::shared_ptr<const MediaFile>;

}  // namespace clavory
