#pragma once
// A placed item with the shape of a sync segment (times in seconds), made when
// rows are laid out relative to a reference clip. It carries no segment id and
// no source-in.

#include "define/records.h"

namespace clavory {

struct TrackLineItem {
    TrackLineItem(MediaFileInfoPtr file_info, double start_pos, double length, int16_t audio_track_id)
        : fileInfo(std::move(file_info)), startPos(start_pos), length(length), audioTrackId(audio_track_id)
    {
    }

    MediaFileInfoPtr fileInfo;
    double startPos;
    double length;
    int16_t audioTrackId;
};

}  // namespace clavory
