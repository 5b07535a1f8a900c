/*
 * Turns a file's track options into an FFmpeg graph and a mute flag for the output.
 * make_audio_filter works out which admitted tracks are silenced, then passes the options, or a
 * copy freed of mute and solo, to make_lavfi_complex, which writes one pan segment per track
 * through pan_text and channel_term. Nothing is kept between calls. Track positions count from 1,
 * while the lists they index count from 0.
 */
#include "player/audio_filters.h"

#include <cmath>
#include <variant>

#include <QSet>
#include <QStringList>

#include "player/mpv_commands.h"

namespace clavory {

namespace {

bool admitted(const std::optional<QList<int>>& allowed, int position)
{
    return !allowed || allowed->contains(position);
}

// A channel's term: its volume as a number, or silence for a silenced track,
// a negative volume or a value that is not a finite number.
QString channel_term(const ChannelVolume& volume, bool silenced, int channel)
{
    const QString index = QString::number(channel);
    const QString silent = QStringLiteral("0*c") + index;
    if (silenced) return silent;
    if (const int* whole = std::get_if<int>(&volume)) {
        if (*whole < 0) return silent;
        return QString::number(*whole) + QStringLiteral("*c") + index;
    }
    const double real = std::get<double>(volume);
    if (!std::isfinite(real) || real < 0) return silent;
    return mpv_number_text(real) + QStringLiteral("*c") + index;
}

// Both output sides get the same sum, so the track is heard centred. Volumes {1, 0.5} give
// "1*c0+0.5*c1"; with a channel_count of 1 the second volume is dropped and "1*c0" remains.
QString pan_text(const AudioTrackOptions& options, bool silenced, int channel_count)
{
    QStringList terms;
    qsizetype count = options.channel_volumes.size();
    if (channel_count > 0) count = std::min<qsizetype>(count, channel_count);
    for (qsizetype i = 0; i < count; ++i)
        terms << channel_term(options.channel_volumes[i], silenced, int(i));
    // pan needs at least one term per output channel, so a track without volumes becomes silence
    // instead of an unparsable graph.
    if (terms.isEmpty()) terms << QStringLiteral("0*c0");
    const QString sum = terms.join(QLatin1Char('+'));
    return QStringLiteral("pan=stereo|c0=") + sum + QStringLiteral("|c1=") + sum;
}

}  // namespace

AudioTrackClassification classify_audio_tracks(const VectorAudio& track_list)
{
    AudioTrackClassification result;
    int ordinal = 0;
    for (const AudioTrack& track : track_list) {
        ++ordinal;
        // The ordinal also counts tracks without a codec, so a fallback id is the track's place in
        // the whole list, not among the playable ones.
        const int id = track.trackNumber > 0 ? track.trackNumber : ordinal;
        const QString codec = QString::fromStdString(track.codecName).trimmed();
        if (!codec.isEmpty())
            result.playable_ids << id;
        else
            result.unavailable_tracks << UnavailableAudioTrack{id, codec, track.channelCount};
    }
    return result;
}

QList<int> audio_channel_counts(const VectorAudio& track_list)
{
    QList<int> counts;
    for (const AudioTrack& track : track_list) counts << track.channelCount;
    return counts;
}

AudioFilter make_audio_filter(const AudioGraphInput& input)
{
    const TrackOptions* options_map = input.track_options;
    const QList<AudioTrackOptions> options =
        options_map ? options_map->audio_tracks.value(input.filepath) : QList<AudioTrackOptions>();

    // Solo reaches across files: a solo on a track of another file silences this file's tracks
    // that are not soloed themselves.
    bool has_solo = false;
    if (options_map)
        for (const auto& file_options : options_map->audio_tracks)
            for (const AudioTrackOptions& track : file_options) has_solo = has_solo || track.solo;

    QList<bool> muted;
    for (qsizetype i = 0; i < options.size(); ++i) {
        // Tracks that are not admitted have no say: one audible but unplayable track must not keep
        // output_muted false.
        if (!admitted(input.playable_audio_track_ids, int(i + 1))) continue;
        muted << (options[i].mute || (has_solo && !options[i].solo));
    }
    const bool output_muted = !muted.isEmpty() && !muted.contains(false);

    // With two tracks, {true, true} and {false, false} both come here and yield the same graph,
    // differing only in output_muted. A mixed {true, false} keeps its silent term in the graph. An
    // empty list is neither case and falls through.
    if (!muted.isEmpty() && (output_muted || !muted.contains(true))) {
        // Silencing all tracks or none is the output's mute, not the graph's.
        TrackOptions replacement;
        QList<AudioTrackOptions> heard = options;
        for (AudioTrackOptions& track : heard) track.mute = track.solo = false;
        // The replacement holds this file alone, so a solo elsewhere can't silence the terms
        // again. It must outlive the call below, because narrowed only points to it.
        replacement.audio_tracks.insert(input.filepath, heard);
        AudioGraphInput narrowed = input;
        narrowed.track_options = &replacement;
        return {make_lavfi_complex(narrowed), output_muted};
    }
    return {make_lavfi_complex(input), output_muted};
}

QString make_lavfi_complex(const AudioGraphInput& input)
{
    const TrackOptions* options_map = input.track_options;
    if (input.filepath.isEmpty() || !options_map || options_map->audio_tracks.isEmpty()) return {};
    const QList<AudioTrackOptions> options = options_map->audio_tracks.value(input.filepath);
    if (options.isEmpty()) return {};

    bool any_solo = false;
    for (const auto& file_options : options_map->audio_tracks)
        for (const AudioTrackOptions& track : file_options) any_solo = any_solo || track.solo;

    QList<int> positions;
    for (qsizetype i = 0; i < options.size(); ++i)
        if (admitted(input.playable_audio_track_ids, int(i + 1))) positions << int(i + 1);
    if (positions.isEmpty()) return {};

    QStringList segments;
    QStringList labels;
    for (const int position : positions) {
        const AudioTrackOptions& track = options[position - 1];
        const bool silenced = (any_solo && !track.solo) || track.mute;
        // A missing entry reads as 0, which pan_text takes as no bound.
        const int channel_count = input.channel_counts.value(position - 1, 0);
        const QString pad = QStringLiteral("[aid%1]").arg(position);
        const QString pan = pan_text(track, silenced, channel_count);
        // A lone track writes straight to [ao], with no label and no amix. Two tracks give
        // "[aid1]pan=...[a1]; [aid2]pan=...[a2];[a1] [a2] amix=inputs=2[ao]", where the inputs
        // number has to match the labels listed.
        if (positions.size() == 1) return pad + pan + QStringLiteral("[ao]");
        const QString label = QStringLiteral("[a%1]").arg(position);
        segments << pad + pan + label;
        labels << label;
    }
    // Segments end in ";" between one another but the graph has no trailing ";".
    return segments.join(QStringLiteral("; ")) + QStringLiteral(";") + labels.join(QLatin1Char(' ')) +
           QStringLiteral(" amix=inputs=%1[ao]").arg(positions.size());
}

}  // namespace clavory
