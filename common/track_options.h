#pragma once
// The playback options of every synced file's tracks: which video and audio
// tracks are muted or soloed, and the volume of each audio channel. The bridge
// builds them after a sync, the track panel edits them in place, and the
// players mix the audio by them.

#include <variant>

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

#include "define/records.h"

namespace clavory {

// A channel's volume from 0 to 1. Freshly built options hold the real 0.5 or
// the whole number 0 (a silenced channel); the channel mixer writes reals. The
// kind survives every copy, because the audio graph writes the whole number 0
// as "0" and the real 0.0 as "0.0".
using ChannelVolume = std::variant<int, double>;

double channel_volume_value(const ChannelVolume& volume);

struct VideoTrackOptions {
    bool mute = false;
    bool solo = false;
    bool operator==(const VideoTrackOptions&) const = default;
};

struct AudioTrackOptions {
    bool mute = false;
    bool solo = false;
    QList<ChannelVolume> channel_volumes;  // one per channel, channel 0 first
    bool operator==(const AudioTrackOptions&) const = default;
};

struct TrackOptions {
    // Source path of each movie file to one entry per video track, in track order.
    QMap<QString, QList<VideoTrackOptions>> video_tracks;
    // Source path of every file to one entry per audio track, in the order of its
    // audioTracks: the 1-based position is the track's number.
    QMap<QString, QList<AudioTrackOptions>> audio_tracks;

    void clear();
    bool operator==(const TrackOptions&) const = default;
};

inline constexpr double default_channel_volume = 0.5;

// The starting options of one file's audio tracks: every channel at the real
// 0.5; the whole number 0 on every channel when silence_all; and, when
// mute_timecode_channels, the whole number 0 on the channels that the track's
// mute masks name as carrying audio timecode (channelMuteMask and each entry of
// channelMuteMaskExpand, counted from 1; numbers outside the track's channels
// are ignored).
QList<AudioTrackOptions> default_audio_track_options(const MediaFileInfo& file, bool silence_all,
                                                     bool mute_timecode_channels);

// The starting options of every file of a sync result: video entries for the
// movie files, audio entries for all. A movie file's own audio starts silent
// unless keep_camera_audio.
TrackOptions default_track_options(const SyncInfo& sync_info, bool keep_camera_audio, bool mute_timecode_channels);

}  // namespace clavory

Q_DECLARE_METATYPE(clavory::TrackOptions)
