/*
 * Builds the starting playback options for the files of a sync result. default_track_options walks
 * the file records, decides per file whether its audio starts silent, and leaves the channel
 * volumes to default_audio_track_options. Both maps are keyed by the record's own source path, not
 * by the key of the library's map.
 */
#include "common/track_options.h"

#include <algorithm>

namespace clavory {

double channel_volume_value(const ChannelVolume& volume)
{
    return std::visit([](auto value) { return static_cast<double>(value); }, volume);
}

void TrackOptions::clear()
{
    video_tracks.clear();
    audio_tracks.clear();
}

QList<AudioTrackOptions> default_audio_track_options(const MediaFileInfo& file, bool silence_all,
                                                     bool mute_timecode_channels)
{
    QList<AudioTrackOptions> tracks;
    tracks.reserve(static_cast<qsizetype>(file.audioTracks.size()));
    for (const AudioTrack& track : file.audioTracks) {
        AudioTrackOptions options;
        // A negative count becomes zero; the track still gets an entry, with no volumes, so later
        // tracks keep their positions.
        const int channels = std::max<int>(0, track.channelCount);
        for (int i = 0; i < channels; ++i) {
            if (silence_all)
                options.channel_volumes.append(ChannelVolume(0));
            else
                options.channel_volumes.append(ChannelVolume(default_channel_volume));
        }
        if (mute_timecode_channels) {
            const auto silence = [&](int channel) {
                // Channel numbers count from 1: with two channels, 2 silences index 1, while 0 and
                // 3 are skipped. The literal 0 selects the integer kind of ChannelVolume.
                if (channel >= 1 && channel <= channels) options.channel_volumes[channel - 1] = 0;
            };
            silence(track.channelMuteMask);
            for (const int16_t channel : track.channelMuteMaskExpand) silence(channel);
        }
        tracks.append(std::move(options));
    }
    return tracks;
}

TrackOptions default_track_options(const SyncInfo& sync_info, bool keep_camera_audio, bool mute_timecode_channels)
{
    TrackOptions options;
    for (const auto& [key, file] : sync_info.fileInfoMap) {
        // Null records get no entry in either map.
        if (!file) continue;
        const QString path = QString::fromStdString(file->sourceURL);
        const bool movie = file->fileType == MediaFileType::Movie;
        if (movie) options.video_tracks.insert(path, QList<VideoTrackOptions>(qsizetype(file->videoTracks.size())));
        // Only a movie can start silent here; an audio file keeps its default volumes whatever
        // keep_camera_audio says.
        options.audio_tracks.insert(path,
                                    default_audio_track_options(*file, movie && !keep_camera_audio, mute_timecode_channels));
    }
    return options;
}

}  // namespace clavory
