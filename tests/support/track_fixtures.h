#pragma once
// Hand-made files and sync results for the track panel's tests and benchmark.

#include <memory>
#include <string>
#include <vector>

#include "define/records.h"

namespace track_fixtures {

// A file record: `channels` holds the channel count of each audio track (source
// track ids 1, 2, ...); a movie gets a first frame of width x height.
inline MediaFileInfoPtr file(const std::string& path, MediaFileType type, double seconds,
                             const std::vector<int16_t>& channels = {2}, int width = 0, int height = 0)
{
    auto info = std::make_shared<MediaFileInfo>();
    info->sourceURL = path;
    info->file = path.substr(path.find_last_of('/') + 1);
    info->fileType = type;
    info->fileDuration = seconds;
    for (size_t i = 0; i < channels.size(); ++i) {
        AudioTrack track;
        track.sourceTrackID = static_cast<int16_t>(i + 1);
        track.trackNumber = static_cast<int16_t>(i + 1);
        track.channelCount = channels[i];
        info->audioTracks.push_back(track);
    }
    if (type == MediaFileType::Movie) {
        info->videoTracks.resize(1);
        info->imageWidth = width;
        info->imageHeight = height;
        info->imageData.assign(static_cast<size_t>(width) * height * 4, 0x80);
    }
    return info;
}

inline SyncFileInfo segment(const MediaFileInfoPtr& file, double start, double length, double source_in = 0,
                            int16_t audio_track_id = 1)
{
    SyncFileInfo s;
    s.fileInfo = file;
    s.startPos = s.startTime = start;
    s.length = length;
    s.sourceIn = source_in;
    s.audioTrackId = audio_track_id;
    s.segmentId = file->sourceURL + "#" + std::to_string(start);
    return s;
}

// A day of `segments` clips spread over `tracks` tracks (half video, half
// audio) across `seconds` of timeline, each clip its own file; a movie has a
// first frame of the decoder's size, 360 x 200.
inline SyncInfo synthetic_day(int segments, int tracks, double seconds)
{
    SyncInfo info;
    info.length = seconds;
    const int video_tracks = tracks / 2;
    info.videoSyncTracks.resize(video_tracks);
    info.audioSyncTracks.resize(tracks - video_tracks);
    const int per_track = (segments + tracks - 1) / tracks;
    const double slot = seconds / per_track;
    for (int k = 0; k < segments; ++k) {
        const int t = k % tracks;
        const int n = k / tracks;
        const bool video = t < video_tracks;
        const std::string path = "/day/clip_" + std::to_string(k) + (video ? ".mov" : ".wav");
        auto f = file(path, video ? MediaFileType::Movie : MediaFileType::Audio, slot * 0.8, {2},
                      video ? 360 : 0, video ? 200 : 0);
        info.fileInfoMap[path] = f;
        auto& row = video ? info.videoSyncTracks[t] : info.audioSyncTracks[t - video_tracks];
        row.push_back(segment(f, n * slot + slot * 0.1, slot * 0.8));
    }
    return info;
}

}  // namespace track_fixtures
