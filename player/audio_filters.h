#pragma once
// The audio graph libmpv plays a file through (its per-file option
// "lavfi-complex"): each playable audio track mixed to stereo with FFmpeg's
// "pan" at the channel volumes of the track options, several tracks summed
// with "amix". Mute and solo of single tracks become silent terms; silencing
// all of a file's tracks (or none) leaves the graph alone and is reported as
// output_muted, so that the player mutes its output without a reload.
//
// The graph holds nothing but numbers and fixed words: no text from a file or
// from the options ever reaches FFmpeg's filter parser.

#include <QList>
#include <QString>

#include <optional>

#include "common/track_options.h"
#include "define/records.h"

namespace clavory {

struct UnavailableAudioTrack {
    int id = 0;
    QString codec;  // trimmed; empty for every track listed here
    int channels = 0;
    bool operator==(const UnavailableAudioTrack&) const = default;
};

struct AudioTrackClassification {
    QList<int> playable_ids;  // in track order
    QList<UnavailableAudioTrack> unavailable_tracks;
};

// A track's id is its trackNumber, or its 1-based position when that is not
// positive; a track is playable when it names a codec.
AudioTrackClassification classify_audio_tracks(const VectorAudio& track_list);

struct AudioFilter {
    QString graph;  // empty: no graph
    bool output_muted = false;
    bool operator==(const AudioFilter&) const = default;
};

// What the graph builder reads besides the options. `playable_audio_track_ids`
// admits track positions (no value: all); `channel_counts[p - 1]` is the number
// of channels decoded for track p, and no term names a channel beyond it (a
// count of 0 or a missing entry sets no bound).
struct AudioGraphInput {
    QString filepath;
    const TrackOptions* track_options = nullptr;
    std::optional<QList<int>> playable_audio_track_ids;
    QList<int> channel_counts;
};

AudioFilter make_audio_filter(const AudioGraphInput& input);
QString make_lavfi_complex(const AudioGraphInput& input);

// The decoded channel count of each audio track, in track order.
QList<int> audio_channel_counts(const VectorAudio& track_list);

}  // namespace clavory
