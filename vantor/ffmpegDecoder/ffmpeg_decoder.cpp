/*
 * Opens one media file through FFmpeg and fills a MediaFileInfo record with its container facts,
 * tracks, metadata, timecodes and first-frame picture. The constructor opens and probes the
 * container and picks the picture stream, so the outcome has to be read from openState() before
 * anything else is trusted. getMediaFileInfo runs the import in a fixed order: file facts and
 * streams first, then metadata and timecode readers, then one packet pass for sound and picture,
 * and last the fallbacks that fill what is still empty. readAudioTC can be called later on the
 * same record to search again for an audio timecode with a chosen track, channel and offset. Both
 * share the Impl, which owns the format context and the result code.
 */
#include "ffmpegDecoder/ffmpeg_decoder.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <tuple>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
}

#include "define/audio_timecode.h"
#include "define/bwf_reader.h"
#include "define/dates.h"
#include "define/exiftool_reader.h"
#include "define/file_timecode.h"
#include "define/log.h"
#include "define/mediainfo_reader.h"
#include "define/timecode.h"
#include "define/utils.h"
#include "ffmpegDecoder/audio_track_reader.h"
#include "ffmpegDecoder/stream_info.h"

namespace {

// Compared as whole text with av_version_info(). A difference is only logged, and the import goes
// on.
constexpr const char* kExpectedFfmpegVersion = "6.1.6";

// Success is 1, not 0, so a test for zero or for "not negative" would misread it. Opened holds
// only between opening and probing inside the constructor, which replaces it with Ready or
// ProbeFailed.
enum OpenState : int { Ready = 1, Opened = 0, ProbeFailed = 2, OpenFailed = 3 };

// Gives the decoder's own name, which can differ from the codec's name (an MP3 stream may report
// "mp3float"), and an empty string when this FFmpeg build has no decoder for the id.
std::string decoderName(AVCodecID id)
{
    const AVCodec* codec = avcodec_find_decoder(id);
    return codec && codec->name ? codec->name : "";
}

// Seconds of a stream duration in its time base; 0 when the stream does not know it.
double streamSpan(const AVStream* stream)
{
    // AV_NOPTS_VALUE is the lowest 64-bit integer, so multiplying it would give a huge negative
    // length.
    if (stream->duration == AV_NOPTS_VALUE) return 0.0;
    return av_q2d(stream->time_base) * static_cast<double>(stream->duration);
}

void logRuntimeVersion(const std::string& path)
{
    // FFmpeg packs a library version as major, minor and micro in one integer: 0x3C1F66 splits
    // into 60, 31 and 102.
    const auto parts = [](unsigned v) { return std::make_tuple(v >> 16, (v >> 8) & 0xFF, v & 0xFF); };
    const auto [uMaj, uMin, uMic] = parts(avutil_version());
    const auto [cMaj, cMin, cMic] = parts(avcodec_version());
    const auto [fMaj, fMin, fMic] = parts(avformat_version());
    const char* version = av_version_info();
    LOG_INFO("FFMPEG_RUNTIME version: {} avutil: {}.{}.{} avcodec: {}.{}.{} avformat: {}.{}.{}",
             version ? version : "unknown", uMaj, uMin, uMic, cMaj, cMin, cMic, fMaj, fMin, fMic);
    // The null test has to come first, because building a std::string from a null pointer is
    // undefined.
    if (!version || std::string(version) != kExpectedFfmpegVersion)
        LOG_ERROR("FFMPEG_RUNTIME_VERSION_MISMATCH expected: {} actual: {} path: {}", kExpectedFfmpegVersion,
                  version ? version : "unknown", path);
}

// Audio streams of an MXF file read under each import choice (every stream for All).
int32_t mxfAudioLimit(MXFImportAudioType type)
{
    // The result is compared with a counter that starts at 1, so INT32_MAX works as "no limit".
    switch (type) {
    case MXFImportAudioType::OneTwo:
        return 2;
    case MXFImportAudioType::OneToFour:
        return 4;
    case MXFImportAudioType::OneToEight:
        return 8;
    default:
        return INT32_MAX;
    }
}

}  // namespace

// The whole state of one opened file. It is the sole owner of formatContext, and the values set
// here describe a file that never opened, which is what an early return from the constructor
// leaves behind.
struct FfmpegDecoder::Impl {
    // Shared by address with the packet pass through readSource(), so a pass may change it.
    // getMediaFileInfo therefore sets it again on its final outcomes.
    int resultCode = 0;
    // Samples of the last import pass, kept until the next import or until the decoder goes away.
    // readAudioTC works on a local list and leaves this one alone.
    std::vector<AudioTrackSamples> trackSamples;
    int32_t videoStreamIndex = -1;
    // Container indexes of the audio streams, including those no decoder can read, so its
    // positions need not match info.audioTracks.
    std::vector<int32_t> audioStreamIndexes;
    int openState = OpenFailed;
    std::string filePath;
    AVFormatContext* formatContext = nullptr;
    MXFImportAudioType mxfImportAudioType = MXFImportAudioType::All;

    explicit Impl(const std::string& path);
    ~Impl();

    AudioReadSource readSource();
    std::vector<int32_t> getFFmpegVideoAudioBaseInfo(MediaFileInfo& info);
    void readAudioTCOfTracks(MediaFileInfo& info, const std::vector<int32_t>& streams, int32_t width,
                             int32_t height);
    std::string readAudioTC(MediaFileInfo& info, int trackID, int channelID, int offset);
};

FfmpegDecoder::Impl::Impl(const std::string& path) : filePath(path)
{
    // A null formatContext makes FFmpeg allocate the context itself, and from then on the
    // destructor has to close it.
    resultCode = avformat_open_input(&formatContext, path.c_str(), nullptr, nullptr);
    if (resultCode < 0) {
        formatContext = nullptr;
        return;
    }
    openState = Opened;
    resultCode = avformat_find_stream_info(formatContext, nullptr);
    if (resultCode < 0) {
        // The context stays open in this state and is closed by the destructor. The stream lists
        // below are not filled, which is why getMediaFileInfo insists on Ready.
        openState = ProbeFailed;
        LOG_WARN("avformat_find_stream_info errorCode: {}, msg: {}", resultCode, ffmpegErrorText(resultCode));
        return;
    }
    openState = Ready;

    // The picture stream is the one the record's video track describes: the first
    // video stream that is not an attached cover picture, else the first video stream.
    int32_t firstVideo = -1;
    // With a cover picture at 0, a film at 1 and sound at 2, firstVideo becomes 0 and
    // videoStreamIndex 1. With the cover alone, videoStreamIndex is still -1 after the loop and
    // takes firstVideo, 0.
    for (unsigned i = 0; i < formatContext->nb_streams; ++i) {
        const AVStream* stream = formatContext->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO) {
            if (firstVideo < 0) firstVideo = stream->index;
            if (videoStreamIndex < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                videoStreamIndex = stream->index;
        } else if (type == AVMEDIA_TYPE_AUDIO) {
            audioStreamIndexes.push_back(stream->index);
        }
    }
    if (videoStreamIndex < 0) videoStreamIndex = firstVideo;
}

FfmpegDecoder::Impl::~Impl()
{
    if (formatContext) avformat_close_input(&formatContext);
}

// The context and result pointers are borrowed from this Impl, so the returned value must not
// outlive it. The path and the stream list are copies.
AudioReadSource FfmpegDecoder::Impl::readSource()
{
    AudioReadSource source;
    source.formatContext = formatContext;
    source.path = filePath;
    source.videoStreamIndex = videoStreamIndex;
    source.fileAudioStreams = audioStreamIndexes;
    source.resultCode = &resultCode;
    return source;
}

// Adds the picture stream and the accepted audio streams to the record and returns the container
// indexes of the latter. For a record that arrives without audio tracks, entry k of the result
// belongs to info.audioTracks[k], and readAudioTCOfTracks relies on that pairing.
std::vector<int32_t> FfmpegDecoder::Impl::getFFmpegVideoAudioBaseInfo(MediaFileInfo& info)
{
    std::vector<int32_t> audioStreams;
    AVFormatContext* fc = formatContext;
    if (fc->iformat) {
        info.fileTypeDescription = fc->iformat->long_name ? fc->iformat->long_name : "";
        info.fileContainerType = fc->iformat->name ? fc->iformat->name : "";
    }
    info.sourceURL = fc->url ? fc->url : filePath;
    // The container duration counts microseconds, so 5,000,000 becomes 5.0 seconds. The picture
    // stream's own duration replaces it below when streamDurationSeconds can give one.
    info.fileDuration = fc->duration == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(fc->duration) / AV_TIME_BASE;
    if (videoStreamIndex != -1) info.fileType = MediaFileType::Movie;

    const bool isMxf = info.fileContainerType == "mxf";
    const int32_t audioLimit = isMxf ? mxfAudioLimit(mxfImportAudioType) : INT32_MAX;
    int16_t videoCounter = 1;
    int32_t audioCounter = 1;
    for (unsigned s = 0; s < fc->nb_streams; ++s) {
        AVStream* stream = fc->streams[s];
        const AVCodecParameters* par = stream->codecpar;
        const std::string codecName = decoderName(par->codec_id);
        const std::string fourCC = fourCCText(par->codec_tag);
        switch (par->codec_type) {
        case AVMEDIA_TYPE_VIDEO: {
            // Only the stream picked by the constructor becomes a video track, and only if the
            // record has none yet. Cover pictures and further video streams are passed over.
            if (!info.videoTracks.empty() || stream->index != videoStreamIndex) break;
            double seconds = 0;
            if (streamDurationSeconds(stream, seconds)) info.fileDuration = seconds;
            const AVRational tb = stream->time_base;
            // A duration of at least 1 and a positive denominator keep the divisor below at 1 or
            // more.
            if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 1 && tb.num > 0 && tb.den > 0) {
                // Dividing out the common factor first keeps the product small and the fraction
                // exact. A duration of 300300 in a time base of 1/30000 has the divisor 300, which
                // gives 1001/100, or 10.01 seconds.
                const int64_t g = std::gcd(stream->duration, static_cast<int64_t>(tb.den));
                const int64_t value = stream->duration / g;
                const int64_t scale = tb.den / g;
                int64_t product = 0;
                if (!__builtin_mul_overflow(value, static_cast<int64_t>(tb.num), &product)) {
                    try {
                        info.exactVideoDuration = sync_timecode::Time(product, scale);
                    } catch (const std::exception&) {
                        info.exactVideoDuration.reset();
                    }
                }
            }
            VideoTrack track;
            track.trackNumber = track.sourceTrackID = track.mediaTrackID = videoCounter;
            track.codecName = codecName;
            track.fourCC = fourCC;
            track.videoWidth = par->width;
            track.videoHeight = par->height;
            track.displayRotation = displayRotationForStream(stream, filePath);
            // A quarter turn swaps the sides: 1920x1080 with rotation 90 is displayed as
            // 1080x1920, while 0 and 180 keep the encoded size.
            const bool turned = track.displayRotation == 90 || track.displayRotation == 270;
            track.displayWidth = turned ? par->height : par->width;
            track.displayHeight = turned ? par->width : par->height;
            LOG_INFO("VIDEO_ORIENTATION path: {} stream: {} encoded: {}x{} display: {}x{} rotation: {} clockwise",
                     filePath, stream->index, track.videoWidth, track.videoHeight, track.displayWidth,
                     track.displayHeight, track.displayRotation);
            track.profile = static_cast<int16_t>(par->profile);
            track.level = static_cast<int16_t>(par->level);
            // Some streams leave a rate unset with a zero denominator, and dividing by it would
            // not give a usable number. When both rates are unset the track gets 0, which the
            // check below does not pass on to the record.
            const AVRational fr = stream->r_frame_rate.den != 0 ? stream->r_frame_rate : stream->avg_frame_rate;
            track.frameRate = fr.den != 0 ? static_cast<float>(av_q2d(fr)) : 0.0f;
            track.timeRange = {0.0, streamSpan(stream)};
            getStreamMateData(stream, track.trackMateData, info);
            // A rate already in the record wins, and one of 1000 or more stays with the track
            // alone.
            if (track.frameRate > 0 && track.frameRate < 1000 && info.frameRate < 0.001f)
                info.frameRate = track.frameRate;
            info.videoTracks.push_back(std::move(track));
            ++videoCounter;
            break;
        }
        case AVMEDIA_TYPE_AUDIO: {
            // MXF imports may be limited to the first streams; every later one is left out.
            if (audioCounter > audioLimit) break;
            // A stream no decoder reads is no sound: it would be offered for playback and
            // carry its declared channels (any number a broken header claims) into every
            // export. It leaves no trace, like a stream the MXF choice leaves out.
            if (const std::string problem = decoderProblem(par); !problem.empty()) {
                LOG_WARN("AUDIO_TRACK_NOT_DECODABLE path={} avStreamIndex={} codecID={} codecName={} channels={} "
                         "reason={}",
                         filePath, stream->index, static_cast<int>(par->codec_id), avcodec_get_name(par->codec_id),
                         par->ch_layout.nb_channels, problem);
                break;
            }
            AudioTrack track;
            track.trackNumber = static_cast<int16_t>(audioCounter);
            // Numbering continues after the video tracks added so far: with the picture already in
            // the record, the first audio track gets 1 + 1 = 2.
            track.sourceTrackID = track.mediaTrackID =
                static_cast<int16_t>(static_cast<int32_t>(info.videoTracks.size()) + audioCounter);
            track.codecName = codecName;
            track.fourCC = fourCC;
            track.bitDepth = static_cast<int16_t>(par->bits_per_coded_sample);
            // Compressed formats often have no coded sample size and report 0. AAC and MP3 are
            // then shown as 16 bits, and other codecs keep the 0.
            if (track.bitDepth == 0) {
                const std::string trimmed = trimSpaces(codecName);
                if (trimmed.find("aac") != std::string::npos || trimmed.find("mp3") != std::string::npos)
                    track.bitDepth = 16;
            }
            track.timeRange = {0.0, streamSpan(stream)};
            track.sampleRate = par->sample_rate;
            track.channelCount = static_cast<int16_t>(par->ch_layout.nb_channels);
            getStreamMateData(stream, track.trackMateData, info);
            track.channelMuteMask = 0;
            track.channelMuteMaskExpand.clear();
            info.audioTracks.push_back(std::move(track));
            // Must stay together with the push above, or the returned indexes and the record's
            // tracks would no longer line up.
            audioStreams.push_back(stream->index);
            ++audioCounter;
            break;
        }
        case AVMEDIA_TYPE_DATA:
        case AVMEDIA_TYPE_UNKNOWN:
            getStreamMateData(stream, info.timeCode.streamTags, info);
            // The tag tmcd marks a QuickTime timecode track, which FFmpeg exposes as a data
            // stream.
            if (par->codec_tag == MKTAG('t', 'm', 'c', 'd')) info.hasTimecodeTrack = true;
            break;
        default:
            break;
        }
    }
    return audioStreams;
}

// Runs the import's single packet pass and spreads the timecode channels it finds over the record.
// An empty stream list is valid: the pass still runs for the first-frame picture, and the loop
// below has nothing to do.
void FfmpegDecoder::Impl::readAudioTCOfTracks(MediaFileInfo& info, const std::vector<int32_t>& streams,
                                               int32_t width, int32_t height)
{
    trackSamples = readAudioTrackDataAndFirstFrame(readSource(), streams, true, &info, width, height);

    std::size_t expandIndex = 0;
    auto& tc = info.timeCode;
    for (std::size_t k = 0; k < trackSamples.size(); ++k) {
        const AudioTrackSamples& entry = trackSamples[k];
        std::vector<int32_t> channels;
        switch (entry.sampleType) {
        case AudioTrackSamples::Int16:
            // Channel numbers come back counted from 0, hence the + 1 wherever they are stored.
            // The -1 is the same channel value that readAudioTC derives from a channelID of 0.
            channels = calculteAudioTC(*entry.samplesInt16, info, entry.effective, nullptr, -1, filePath);
            break;
        case AudioTrackSamples::Int32:
            channels = calculteAudioTC(*entry.samplesInt32, info, entry.effective, nullptr, -1, filePath);
            break;
        case AudioTrackSamples::Float:
            channels = calculteAudioTC(*entry.samplesFloat, info, entry.effective, nullptr, -1, filePath);
            break;
        default:
            // A track without decoded samples has none of the three lists, so there is nothing to
            // dereference.
            continue;
        }
        if (tc.audioTC.empty() || channels.empty()) continue;

        AudioTrack* track = k < info.audioTracks.size() ? &info.audioTracks[k] : nullptr;
        std::size_t from = 0;
        // The first channel found becomes the main one and the rest go to the expanded lists. If
        // track 0 yields {0, 1} and track 1 yields {0}, channel 1 of track 0 is the main one, and
        // the expanded entries are track 0 channel 2, then track 1 channel 1. The mute fields hold
        // such channel numbers, not bits.
        if (tc.audioChannelID == -1) {
            // The main entry carries the container's stream index, while the expanded entries
            // below carry k, the position in the requested list.
            tc.audioTrackID = entry.avStreamIndex;
            tc.audioChannelID = channels[0] + 1;
            if (track) track->channelMuteMask = static_cast<int16_t>(channels[0] + 1);
            from = 1;
        }
        for (std::size_t c = from; c < channels.size(); ++c) {
            // Entries of audioTCExpand are matched purely by order of discovery. Channels beyond
            // its end are still noted on their track, and the index keeps counting across tracks.
            if (expandIndex < tc.audioTCExpand.size()) {
                tc.audioTCExpand[expandIndex].audioTrackID = static_cast<int32_t>(k);
                tc.audioTCExpand[expandIndex].audioChannelID = channels[c] + 1;
            }
            ++expandIndex;
            if (track) track->channelMuteMaskExpand.push_back(static_cast<int16_t>(channels[c] + 1));
        }
    }
}

// Searches for an audio timecode and returns it, also leaving it in info.timeCode.audioTC; an
// empty string means none was found. trackID 0 looks through the decodable tracks in order, and n
// picks the n-th. channelID counts from 1.
std::string FfmpegDecoder::Impl::readAudioTC(MediaFileInfo& info, int trackID, int channelID, int offset)
{
    auto& tc = info.timeCode;
    tc.audioTC.clear();
    // Nothing of an earlier read may survive: the exports silence the channel these name.
    tc.audioTrackID = -1;
    tc.audioChannelID = -1;
    tc.audioTCExpand.clear();
    for (AudioTrack& track : info.audioTracks) {
        track.channelMuteMask = 0;
        track.channelMuteMaskExpand.clear();
    }
    // Placed after the reset, so a file that did not open still leaves the record without results
    // of an earlier read.
    if (!formatContext) return {};

    // Built afresh from the container, because the constructor leaves the list empty when probing
    // failed.
    audioStreamIndexes.clear();
    // The k-th track of the record is the k-th audio stream that decodes: the import left
    // the others out (see getFFmpegVideoAudioBaseInfo).
    std::vector<int32_t> decodable;
    for (unsigned i = 0; i < formatContext->nb_streams; ++i) {
        const AVStream* stream = formatContext->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        audioStreamIndexes.push_back(stream->index);
        if (decoderProblem(stream->codecpar).empty()) decodable.push_back(stream->index);
    }
    // 0 is allowed and means the whole list, so the upper bound is the size itself: with three
    // decodable tracks, 0 to 3 pass.
    if (trackID < 0 || trackID > static_cast<int>(decodable.size())) return {};

    std::vector<int32_t> chosen = decodable;
    if (trackID > 0) chosen = {decodable[trackID - 1]};
    // No picture is wanted and no record is given, so the canvas size has no effect here.
    const std::vector<AudioTrackSamples> samples =
        readAudioTrackDataAndFirstFrame(readSource(), chosen, false, nullptr, 360, 200);

    // Stays at -1 unless calculteAudioTC reports a rate, and the check after the loop takes that
    // as a failed read.
    float rate = -1;
    const int32_t channel = channelID - 1;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const AudioTrackSamples& entry = samples[k];
        std::vector<int32_t> channels;
        switch (entry.sampleType) {
        case AudioTrackSamples::Int16:
            channels = calculteAudioTC(*entry.samplesInt16, info, entry.effective, &rate, channel, filePath);
            break;
        case AudioTrackSamples::Int32:
            channels = calculteAudioTC(*entry.samplesInt32, info, entry.effective, &rate, channel, filePath);
            break;
        case AudioTrackSamples::Float:
            channels = calculteAudioTC(*entry.samplesFloat, info, entry.effective, &rate, channel, filePath);
            break;
        default:
            continue;
        }
        if (tc.audioTC.empty() || channels.empty()) continue;
        if (tc.audioChannelID == -1) {
            // With a single track chosen, the samples have one entry and k is 0, so the record's
            // track must come from trackID: for trackID 3 it is audioTracks[2]. In a search over
            // the whole list k is already the right position.
            const std::size_t m = trackID > 0 ? static_cast<std::size_t>(trackID - 1) : k;
            tc.audioTrackID = entry.avStreamIndex;
            tc.audioChannelID = channels[0] + 1;
            if (m < info.audioTracks.size())
                info.audioTracks[m].channelMuteMask = static_cast<int16_t>(channels[0] + 1);
        }
        // The first track that yields a timecode ends the search, unlike the import, which goes
        // through the remaining tracks too.
        break;
    }
    if (tc.audioTC.empty() || rate <= 0) {
        tc.audioTC.clear();
        return {};
    }

    const float requested = tc.audioTcFPS;
    // A rate of practically zero in the record means the caller leaves the choice to the
    // measurement.
    const bool automatic = requested <= 0.01f;
    // A timecode running at double the picture rate is brought down to the picture rate. If 50 was
    // measured and also requested for a 25 fps picture, both become 25. The request has to be
    // compared before rate is overwritten.
    if (IsTwiceRate(rate, info.frameRate)) {
        if (std::fabs(rate - requested) < 0.01f) tc.audioTcFPS = info.frameRate;
        rate = info.frameRate;
    }
    if (automatic) tc.audioTcFPS = rate;

    const std::vector<std::string> fields = Split(tc.audioTC, ":");
    // Text that does not split into exactly four parts at the colons is returned as it was read,
    // without rescaling or offset.
    if (fields.size() == 4) {
        try {
            const int h = std::stoi(fields[0]);
            const int m = std::stoi(fields[1]);
            const int s = std::stoi(fields[2]);
            const int f = std::stoi(fields[3]);
            // Converts the frame number from the measured rate to the requested one. From 25 to
            // 30, frame 12 gives 14.4 and becomes 14, while frame 19 gives 22.8 and becomes 23,
            // because only a remainder above 0.7 rounds up.
            const float scaled = static_cast<float>(f) * tc.audioTcFPS / rate;
            int frames = static_cast<int>(scaled);
            if (scaled - static_cast<float>(frames) > 0.7f) ++frames;
            // The offset comes after the rescaling, so the shift works on frames already counted
            // at audioTcFPS.
            tc.audioTC = ShiftAudioTimecode(fmt::format("{:02}:{:02}:{:02}:{:02}", h, m, s, frames), offset,
                                            tc.audioTcFPS, tc.isDFAudioTC);
        } catch (const std::exception& e) {
            LOG_ERROR("invalid time code msg: {}", e.what());
            // A field that is not a number makes std::stoi throw, and the caller then gets an
            // empty string rather than half-converted text.
            tc.audioTC.clear();
        }
    }
    return tc.audioTC;
}

FfmpegDecoder::FfmpegDecoder(const std::string& path) : impl_(std::make_unique<Impl>(path)) {}

// Defined here because Impl is a complete type only in this place, which destroying it through a
// unique_ptr requires.
FfmpegDecoder::~FfmpegDecoder() = default;

int FfmpegDecoder::openState() const
{
    return impl_->openState;
}

int FfmpegDecoder::videoStreamIndex() const
{
    return impl_->videoStreamIndex;
}

// The reference points into the decoder, so it ends with it, and readAudioTC rebuilds the list
// behind it.
const std::vector<int32_t>& FfmpegDecoder::audioStreamIndexes() const
{
    return impl_->audioStreamIndexes;
}

// Returns 0 on success and -1 on failure. A failure after the first checks can leave the record
// partly filled, so its contents count only when 0 comes back.
int FfmpegDecoder::getMediaFileInfo(std::shared_ptr<MediaFileInfo> info, int firstFrameWidth, int firstFrameHeight,
                                    bool readAudioTC, MXFImportAudioType mxfImportAudioType)
{
    Impl& d = *impl_;
    LOG_INFO("path: {} firstFrameWidth: {} firstFrameHeight: {} readAudioTC: {} type: {}", d.filePath,
             firstFrameWidth, firstFrameHeight, readAudioTC, static_cast<int>(mxfImportAudioType));
    // Logged before the checks, so the library versions also appear for files that fail to open.
    logRuntimeVersion(d.filePath);

    d.mxfImportAudioType = mxfImportAudioType;
    d.resultCode = -1;
    if (d.openState != Ready || !info) return -1;
    MediaFileInfo& record = *info;

    fillFileBaseInfo(d.filePath, record);
    getFileInfoByExifTool(d.filePath, record);
    std::vector<int32_t> audioStreams = d.getFFmpegVideoAudioBaseInfo(record);
    // One decodable audio track is enough to go on, so the picture is examined only when there is
    // no sound.
    if (record.audioTracks.empty()) {
        // Nothing to show or hear: no sound track that decodes and no picture that opens.
        const std::string pictureProblem =
            d.videoStreamIndex < 0 ? std::string("no video stream")
                                   : decoderProblem(d.formatContext->streams[d.videoStreamIndex]->codecpar);
        if (!pictureProblem.empty()) {
            LOG_ERROR("MEDIA_NOT_DECODABLE path={} status=no_decodable_stream streams={} audioStreams={} picture={}",
                      d.filePath, d.formatContext->nb_streams, d.audioStreamIndexes.size(), pictureProblem);
            return -1;
        }
    }

    record.timeCode.bwf = readBwfTimecode(d.filePath);
    // Only a WAVE file sets the XML text here; for other files the record keeps what it already
    // has.
    if (record.timeCode.bwf.isWave) record.xmlMateData = record.timeCode.bwf.ixmlText;
    getFormatMateData(d.formatContext, record);
    getFileXMLMateData(d.filePath, record);
    getFileTC(record);

    // Dropping the streams skips the audio decoding but not the pass itself, which still has to
    // deliver the first-frame picture.
    if (!readAudioTC) audioStreams.clear();
    d.readAudioTCOfTracks(record, audioStreams, firstFrameWidth, firstFrameHeight);

    record.uniqueDeviceID = record.manufacturer + record.modelName + record.serialNumber;
    auto& tc = record.timeCode;
    // The audio user bits stand in for a missing reel name, without their colons: "12:34:56:78"
    // becomes "12345678".
    if (record.reelOrTape.empty() && !tc.audioUbits.empty()) {
        std::string reel = tc.audioUbits;
        reel.erase(std::remove(reel.begin(), reel.end(), ':'), reel.end());
        record.reelOrTape = reel;
    }
    // Rates below 23, including an unset 0, are replaced by the picture rate, while 23.976 is
    // kept. This has to follow the timecode readers, which may still need to fill these fields.
    if (tc.audioTcFPS < 23) tc.audioTcFPS = record.frameRate;
    if (tc.fileTcFPS < 23) tc.fileTcFPS = record.frameRate;

    // Last resort when neither container nor picture stream gave a length. Without a duration from
    // here the import fails; with one, the tracks are stretched to it as well.
    if (record.fileDuration <= 0) {
        if (!getDurationByMediaInfo(record.sourceURL, record.fileDuration)) {
            d.resultCode = -1;
            return -1;
        }
        for (VideoTrack& track : record.videoTracks) track.timeRange.second = record.fileDuration;
        for (AudioTrack& track : record.audioTracks) track.timeRange.second = record.fileDuration;
    }

    if (!record.fileCreationDate.empty()) record.fileCreationDate = ParseDateTime(record.fileCreationDate);
    if (!record.originalCreationDate.empty()) {
        // The raw text has to be saved before the next step overwrites it with the parsed form.
        if (!record.hasOriginalCreationDate) record.rawOriginalCreationDate = record.originalCreationDate;
        record.originalCreationDate = ParseDateTime(record.originalCreationDate);
    }
    // A semicolon, as in "01:00:00;02", is the usual sign of drop-frame counting. It can only
    // switch the flag on; text without one leaves the flag as it was.
    if (!tc.isDF && tc.fileTC.find(';') != std::string::npos) tc.isDF = true;

    d.resultCode = 0;
    return 0;
}

// A missing record gives an empty string, the same answer as a search without a result.
std::string FfmpegDecoder::readAudioTC(std::shared_ptr<MediaFileInfo> info, int trackID, int channelID, int offset)
{
    if (!info) return {};
    return impl_->readAudioTC(*info, trackID, channelID, offset);
}
