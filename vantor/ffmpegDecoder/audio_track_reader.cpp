/*
 * Reads the requested audio streams of an already opened container into per-channel sample lists
 * and, in the same pass, can grab a first picture from the video stream. One entry and one
 * TrackState are set up per requested index, packets then go to the picture grabber or the
 * matching audio decoder, and at the end the estimators' results replace the declared sample
 * rates. Entries, track states and requested indexes run in parallel by position. A single AVFrame
 * serves both picture and audio, so its content has to be used up before the next step.
 */
#include "ffmpegDecoder/audio_track_reader.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include "define/log.h"
#include "define/sample_rate_estimate.h"
#include "ffmpegDecoder/first_frame.h"
#include "ffmpegDecoder/stream_info.h"

namespace {

// Planar and packed variants map to the same kind, since appendSamples deals with the layout.
// Formats outside this list, such as 8-bit or double, give None: their tracks get no sample lists,
// though their sample counts still feed the rate estimate.
int32_t sampleKind(int format)
{
    switch (format) {
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P:
        return AudioTrackSamples::Int16;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P:
        return AudioTrackSamples::Int32;
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP:
        return AudioTrackSamples::Float;
    default:
        return AudioTrackSamples::None;
    }
}

// Working state of one requested track during the pass.
struct TrackState {
    AVStream* stream = nullptr;
    // Null when no decoder could be opened, and the read loop then passes over the track. Freed
    // once the read loop has ended.
    AVCodecContext* decoder = nullptr;
    std::unique_ptr<SampleRateEstimator> estimator;
    uint64_t droppedSamples = 0;  // samples of channels the stream did not declare
    int32_t droppedFrameChannels = 0;
};

// Gives null on failure, freeing a half-opened context first; the caller then goes on with the
// audio and no picture.
AVCodecContext* openPictureDecoder(AVFormatContext* fc, int32_t videoStreamIndex)
{
    if (videoStreamIndex < 0 || videoStreamIndex >= static_cast<int>(fc->nb_streams)) return nullptr;
    const AVCodecParameters* par = fc->streams[videoStreamIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    if (avcodec_parameters_to_context(ctx, par) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

// One entry per requested stream index, with its decoder where one could be opened.
std::vector<AudioTrackSamples> initVideoAndAudioDecoder(const AudioReadSource& source,
                                                        const std::vector<int32_t>& audioStreamIndexes,
                                                        std::vector<TrackState>& tracks)
{
    AVFormatContext* fc = source.formatContext;
    std::vector<AudioTrackSamples> entries;
    entries.reserve(audioStreamIndexes.size());
    tracks.clear();
    tracks.resize(audioStreamIndexes.size());
    for (std::size_t k = 0; k < audioStreamIndexes.size(); ++k) {
        AudioTrackSamples entry;
        const int32_t index = audioStreamIndexes[k];
        // A bad index still gets an entry, left at its defaults, so that entries[k] and tracks[k]
        // keep belonging to audioStreamIndexes[k].
        if (index < 0 || index >= static_cast<int32_t>(fc->nb_streams)) {
            entries.push_back(std::move(entry));
            continue;
        }
        AVStream* stream = fc->streams[index];
        const AVCodecParameters* par = stream->codecpar;
        tracks[k].stream = stream;
        entry.avStreamIndex = stream->index;
        // The ordinal counts the file's audio streams from 1: with streams 1 and 3 in the list,
        // stream 3 gets 2. A stream not in the list gets -1.
        const auto ordinal =
            std::find(source.fileAudioStreams.begin(), source.fileAudioStreams.end(), stream->index);
        entry.uiTrackOrdinal = ordinal == source.fileAudioStreams.end()
                                   ? -1
                                   : static_cast<int32_t>(ordinal - source.fileAudioStreams.begin()) + 1;
        entry.declared = entry.effective = par->sample_rate;
        entry.sampleType = sampleKind(par->format);
        // Becomes the number of inner lists, one per channel and empty at first. A negative count
        // is raised to 0, as it would otherwise turn into a huge size_t.
        const std::size_t channels = static_cast<std::size_t>(std::max(par->ch_layout.nb_channels, 0));
        switch (entry.sampleType) {
        case AudioTrackSamples::Int16:
            entry.samplesInt16 = std::make_shared<std::vector<std::vector<int16_t>>>(channels);
            break;
        case AudioTrackSamples::Int32:
            entry.samplesInt32 = std::make_shared<std::vector<std::vector<int32_t>>>(channels);
            break;
        case AudioTrackSamples::Float:
            entry.samplesFloat = std::make_shared<std::vector<std::vector<float>>>(channels);
            break;
        default:
            break;
        }

        // The failures below are logged but do not stop the function: the entry is returned
        // without samples, and the other tracks are still read.
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) {
            LOG_ERROR("AUDIO_DECODER_NOT_FOUND path: {} avStreamIndex: {} uiTrackOrdinal: {} fourCC: {} codecID: {} "
                      "codecName: {}",
                      source.path, entry.avStreamIndex, entry.uiTrackOrdinal, fourCCText(par->codec_tag),
                      static_cast<int>(par->codec_id), avcodec_get_name(par->codec_id));
        } else if (AVCodecContext* ctx = avcodec_alloc_context3(codec); !ctx) {
            LOG_ERROR("AUDIO_DECODER_CONTEXT_ALLOC_FAILED path: {} avStreamIndex: {} uiTrackOrdinal: {} codecName: {}",
                      source.path, entry.avStreamIndex, entry.uiTrackOrdinal, codec->name);
        } else {
            int result = avcodec_parameters_to_context(ctx, par);
            if (result >= 0) result = avcodec_open2(ctx, codec, nullptr);
            if (result < 0) {
                LOG_ERROR("AUDIO_DECODER_OPEN_FAILED path: {} avStreamIndex: {} uiTrackOrdinal: {} codecName: {} "
                          "errorCode: {} error: {}",
                          source.path, entry.avStreamIndex, entry.uiTrackOrdinal, codec->name, result,
                          ffmpegErrorText(result));
                avcodec_free_context(&ctx);
            } else {
                tracks[k].decoder = ctx;
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Adds one frame to the per-channel lists. Packed samples are interleaved in one plane, so channel
// j starts at offset j and advances by n: in stereo, channel 1 takes positions 1, 3, 5. Channels
// beyond the existing lists, or the whole frame when lists is null, are counted as dropped and not
// stored.
template <typename Sample>
void appendSamples(const AVFrame* frame, bool planar, std::vector<std::vector<Sample>>* lists, TrackState& track)
{
    const int n = frame->ch_layout.nb_channels;
    const int count = frame->nb_samples;
    const int kept = lists ? std::min<int>(n, static_cast<int>(lists->size())) : 0;
    for (int j = 0; j < kept; ++j) {
        std::vector<Sample>& out = (*lists)[j];
        const std::size_t base = out.size();
        out.resize(base + count);
        Sample* dst = out.data() + base;
        if (planar) {
            // Uses extended_data because data holds no more than 8 plane pointers, and planar
            // audio with more channels needs further ones.
            const Sample* src = reinterpret_cast<const Sample*>(frame->extended_data[j]);
            std::copy(src, src + count, dst);
        } else {
            const Sample* src = reinterpret_cast<const Sample*>(frame->extended_data[0]) + j;
            for (int i = 0; i < count; ++i) dst[i] = src[static_cast<std::size_t>(i) * n];
        }
    }
    if (n > kept) {
        // A 6-channel frame of 1024 samples with 2 lists drops 4 * 1024 = 4096 samples.
        track.droppedSamples += static_cast<uint64_t>(n - kept) * static_cast<uint64_t>(std::max(count, 0));
        track.droppedFrameChannels = n;
    }
}

}  // namespace

// The result has one entry per requested index, in the same order; a null container gives an empty
// result. The container is read forward from its current position and is not closed here.
std::vector<AudioTrackSamples> readAudioTrackDataAndFirstFrame(const AudioReadSource& source,
                                                               const std::vector<int32_t>& audioStreamIndexes,
                                                               bool wantPicture, MediaFileInfo* info,
                                                               int32_t canvasWidth, int32_t canvasHeight)
{
    AVFormatContext* fc = source.formatContext;
    if (!fc) return {};

    std::unique_ptr<FirstFrameGrabber> picture;
    if (wantPicture) {
        if (AVCodecContext* ctx = openPictureDecoder(fc, source.videoStreamIndex)) {
            const int32_t rotation =
                info && !info->videoTracks.empty() ? info->videoTracks.front().displayRotation : 0;
            picture = std::make_unique<FirstFrameGrabber>(ctx, info, source.path, rotation, canvasWidth,
                                                          canvasHeight, source.resultCode);
        }
    }
    std::vector<TrackState> tracks;
    std::vector<AudioTrackSamples> entries = initVideoAndAudioDecoder(source, audioStreamIndexes, tracks);
    // Tracks without a decoder get an estimator too, because evaluate is called for each entry at
    // the end.
    for (std::size_t k = 0; k < entries.size(); ++k)
        tracks[k].estimator = std::make_unique<SampleRateEstimator>(entries[k].declared);

    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    const bool anyAudio = std::any_of(tracks.begin(), tracks.end(), [](const TrackState& t) { return t.decoder; });
    bool readingAudio = true;
    int packetsRead = 0;
    while (frame && packet && (anyAudio || picture) && av_read_frame(fc, packet) >= 0) {
        int k = -1;
        // Searching from the back means that, if a stream was requested twice, the last entry with
        // a decoder receives its samples.
        for (int t = static_cast<int>(tracks.size()) - 1; t >= 0; --t) {
            if (tracks[t].stream && tracks[t].decoder && tracks[t].stream->index == packet->stream_index) {
                k = t;
                break;
            }
        }
        // The grabber gets key packets, which decode without earlier ones, until it has its final
        // picture. This runs before the audio branch, which reuses the same frame.
        if (picture && !picture->isFinal() && packet->stream_index == source.videoStreamIndex &&
            (packet->flags & AV_PKT_FLAG_KEY))
            picture->sendPacket(packet, frame);

        // readingAudio is shared by the tracks: a format or channel mismatch in one ends audio
        // decoding for the rest as well, while packets are still read for the picture.
        if (k >= 0 && readingAudio) {
            TrackState& track = tracks[k];
            AudioTrackSamples& entry = entries[k];
            const int sent = avcodec_send_packet(track.decoder, packet);
            if (sent < 0) {
                LOG_WARN("AUDIO_PACKET_SEND_FAILED path: {} avStreamIndex: {} uiTrackOrdinal: {} errorCode: {} "
                         "error: {}",
                         source.path, entry.avStreamIndex, entry.uiTrackOrdinal, sent, ffmpegErrorText(sent));
            } else {
                int64_t total = 0;
                // One packet can yield several frames or none; taking them all out makes the
                // decoder ready to accept the next packet.
                while (readingAudio && avcodec_receive_frame(track.decoder, frame) >= 0) {
                    const int streamFormat = track.stream->codecpar->format;
                    // The sample lists were typed from the stream's format, so a frame of another
                    // format would have no matching list to go into.
                    if (frame->format != streamFormat) {
                        LOG_ERROR("{} frame->format({}) != streams[index]->codecpar->format({})", source.path,
                                  frame->format, streamFormat);
                        readingAudio = false;
                        av_frame_unref(frame);
                        break;
                    }
                    total += frame->nb_samples;
                    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format)) != 0;
                    switch (sampleKind(frame->format)) {
                    case AudioTrackSamples::Int16:
                        appendSamples(frame, planar, entry.samplesInt16.get(), track);
                        break;
                    case AudioTrackSamples::Int32:
                        appendSamples(frame, planar, entry.samplesInt32.get(), track);
                        break;
                    case AudioTrackSamples::Float:
                        appendSamples(frame, planar, entry.samplesFloat.get(), track);
                        break;
                    default:
                        break;
                    }
                    if (track.droppedSamples > 0) {
                        // Counted per stream and told once: audio reading ends with this frame.
                        LOG_ERROR("{} stream->codecpar->ch_layout.nb_channels: {}  frame->ch_layout.nb_channels: {} "
                                  "droppedSamples: {}",
                                  source.path, track.stream->codecpar->ch_layout.nb_channels,
                                  track.droppedFrameChannels, track.droppedSamples);
                        readingAudio = false;
                    }
                    av_frame_unref(frame);
                }
                // Sets the samples per channel decoded from this packet against its length in
                // seconds: 1024 samples with a duration of 1024 in a 1/48000 time base point to
                // 48000 Hz. Packets without a duration are left out of the estimate.
                if (total > 0 && packet->duration > 0)
                    track.estimator->addObservation(total,
                                                    av_q2d(track.stream->time_base) *
                                                        static_cast<double>(packet->duration));
            }
        }
        av_packet_unref(packet);
        ++packetsRead;
        // Counts packets of every stream, not just the requested ones, which bounds the pass on
        // long files. Since the test follows the increment, a budget of 10 would end after the
        // 11th packet.
        if (packetsRead > kAudioPacketBudget) break;
        if (audioStreamIndexes.empty() && picture && picture->isFinal()) break;
    }
    av_packet_free(&packet);
    for (TrackState& t : tracks) avcodec_free_context(&t.decoder);

    for (std::size_t k = 0; k < entries.size(); ++k) {
        AudioTrackSamples& entry = entries[k];
        const SampleRateEstimate estimate = tracks[k].estimator->evaluate();
        entry.declared = estimate.declared;
        entry.effective = estimate.effective;
        entry.observations = estimate.observations;
        entry.fallback = estimate.fallback;
        entry.reason = estimate.reason;
        const AVStream* stream = tracks[k].stream;
        LOG_INFO("AUDIO_SAMPLE_RATE path: {} avStreamIndex: {} uiTrackOrdinal: {} fourCC: {} codecID: {} codecName: {} "
                 "channels: {} declared: {} effective: {} observations: {} fallback: {} reason: {}",
                 source.path, entry.avStreamIndex, entry.uiTrackOrdinal,
                 stream ? fourCCText(stream->codecpar->codec_tag) : std::string(),
                 stream ? static_cast<int>(stream->codecpar->codec_id) : -1,
                 stream ? avcodec_get_name(stream->codecpar->codec_id) : "unknown",
                 stream ? stream->codecpar->ch_layout.nb_channels : 0, entry.declared, entry.effective,
                 entry.observations, entry.fallback, entry.reason);
    }

    if (picture) {
        // Has to come before the frame is freed, since the grabber is handed it once more to
        // finish.
        picture->finish(frame);
        picture.reset();
    }
    av_frame_free(&frame);
    return entries;
}
