// Per-file import of a camera clip: a QuickTime file with a timecode track, one
// 8-channel 24-bit 48 kHz audio track carrying LTC on channel 2, and a 1080p25 H.264
// picture (short GOP with B frames), made with ffmpeg at start in a temporary folder.
//
// The import is measured in a fresh process of this program (so that its peak memory
// is the import's and not the fixture making's): first one whole import through
// FfmpegDecoder::getMediaFileInfo, then its stages one by one, timed by calling the
// public functions the decoder calls, in its order:
//   probe        avformat_open_input + avformat_find_stream_info (the decoder's constructor)
//   exiftool     getFileInfoByExifTool (a child process), after the file facts (fillFileBaseInfo)
//   metadata     readBwfTimecode, getFormatMateData, getFileXMLMateData, getFileTC
//   audio read   the reading pass over the packet budget, audio only
//   LTC          calculteAudioTC on every channel of every track
//   first frame  the reading pass with the picture only (it stops once the picture is final)
// The import runs audio read and first frame as one pass; that pass is timed too. The
// decoder's own stream table is not reachable on its own: the whole import shows what
// it and the derived fields add to the sum of the stages.
// Peak memory is getrusage's ru_maxrss of the measuring process.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "decoder_fixtures.h"
#include "define/audio_timecode.h"
#include "define/bwf_reader.h"
#include "define/decoder_base.h"
#include "define/exiftool_reader.h"
#include "define/file_timecode.h"
#include "define/log.h"
#include "define/records.h"
#include "ffmpegDecoder/audio_track_reader.h"
#include "ffmpegDecoder/ffmpeg_decoder.h"
#include "ltc_signal.h"

#include "quiet_stdout.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kClipSeconds = 18.0;  // longer than the packet budget covers
constexpr int kLtcChannel = 1;         // 0-based: channel 2
constexpr int kRuns = 3;               // staged runs; the median is reported
const ltc_signal::Timecode kStart{14, 30, 0, 0};

double since(Clock::time_point begin)
{
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

long maxRssKiB(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// ---------------------------------------------------------------------------------
// The clip

bool makeClip(const std::filesystem::path& dir, const std::filesystem::path& clip)
{
    ltc_signal::Spec ltc;
    ltc.fpsNum = 25;
    ltc.start = kStart;
    ltc.userBits = {1, 0, 2, 0, 4, 0, 5, 2};  // groups 1 to 8: reads 25:04:02:01
    ltc.amplitude = 0.25;
    const std::filesystem::path sound = dir / "sound.wav";
    if (!decoder_fixtures::writeLtcWav(sound, 8, {{kLtcChannel, ltc}}, kClipSeconds)) return false;
    // H.264 as cameras record it (CABAC, B frames, short GOP); MPEG-4 Part 2 where
    // ffmpeg was built without libx264.
    const std::vector<std::vector<std::string>> pictures = {
        {"-c:v", "libx264", "-preset", "ultrafast", "-coder", "1", "-bf", "2", "-g", "12", "-b:v", "50M", "-maxrate",
         "50M", "-bufsize", "25M"},
        {"-c:v", "mpeg4", "-bf", "2", "-g", "12", "-q:v", "2"}};
    bool made = false;
    for (const auto& picture : pictures) {
        std::vector<std::string> args = {"-f", "lavfi", "-i",
                                         fmt::format("testsrc2=size=1920x1080:rate=25:duration={}", kClipSeconds),
                                         "-i", sound.string(), "-map", "0:v", "-map", "1:a", "-pix_fmt", "yuv420p"};
        args.insert(args.end(), picture.begin(), picture.end());
        for (const std::string a : {"-c:a", "pcm_s24le", "-timecode"}) args.push_back(a);
        args.push_back(ltc_signal::text(kStart));
        args.push_back(clip.string());
        made = decoder_fixtures::ffmpeg(args);
        if (made) break;
    }
    std::error_code ec;
    std::filesystem::remove(sound, ec);
    return made;
}

// ---------------------------------------------------------------------------------
// The measuring process

struct Opened {
    AVFormatContext* context = nullptr;
    int32_t videoStream = -1;
    std::vector<int32_t> audioStreams;
    ~Opened()
    {
        if (context) avformat_close_input(&context);
    }
};

// What the decoder's constructor does: open, probe, and list the streams.
std::unique_ptr<Opened> probe(const std::string& path)
{
    auto opened = std::make_unique<Opened>();
    if (avformat_open_input(&opened->context, path.c_str(), nullptr, nullptr) < 0) {
        opened->context = nullptr;
        return nullptr;
    }
    if (avformat_find_stream_info(opened->context, nullptr) < 0) return nullptr;
    int32_t firstVideo = -1;
    for (unsigned i = 0; i < opened->context->nb_streams; ++i) {
        const AVStream* stream = opened->context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (firstVideo < 0) firstVideo = stream->index;
            if (opened->videoStream < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                opened->videoStream = stream->index;
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            opened->audioStreams.push_back(stream->index);
        }
    }
    if (opened->videoStream < 0) opened->videoStream = firstVideo;
    return opened;
}

AudioReadSource sourceOf(const Opened& opened, const std::string& path, int* resultCode)
{
    AudioReadSource source;
    source.formatContext = opened.context;
    source.path = path;
    source.videoStreamIndex = opened.videoStream;
    source.fileAudioStreams = opened.audioStreams;
    source.resultCode = resultCode;
    return source;
}

std::vector<int32_t> decodeLtc(const std::vector<AudioTrackSamples>& tracks, MediaFileInfo& info,
                               const std::string& path)
{
    std::vector<int32_t> all;
    for (const AudioTrackSamples& t : tracks) {
        std::vector<int32_t> found;
        switch (t.sampleType) {
        case AudioTrackSamples::Int16:
            found = calculteAudioTC(*t.samplesInt16, info, t.effective, nullptr, -1, path);
            break;
        case AudioTrackSamples::Int32:
            found = calculteAudioTC(*t.samplesInt32, info, t.effective, nullptr, -1, path);
            break;
        case AudioTrackSamples::Float:
            found = calculteAudioTC(*t.samplesFloat, info, t.effective, nullptr, -1, path);
            break;
        default:
            break;
        }
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

// The record as the stream table leaves it, before the audio timecode and the picture.
MediaFileInfo beforeReadingPass(const MediaFileInfo& imported)
{
    MediaFileInfo r = imported;
    r.timeCode.audioTC.clear();
    r.timeCode.audioUbits.clear();
    r.timeCode.isDFAudioTC = false;
    r.timeCode.audioTcFPS = 0;
    r.timeCode.audioTrackID = -1;
    r.timeCode.audioChannelID = -1;
    r.timeCode.audioTCExpand.clear();
    r.imageData.clear();
    r.imageWidth = r.imageHeight = 0;
    for (AudioTrack& a : r.audioTracks) {
        a.channelMuteMask = 0;
        a.channelMuteMaskExpand.clear();
    }
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

int measure(const std::string& path)
{
    QuietStdout out;
    std::error_code ec;
    // The library log goes to logs/vantor.log below the working directory, as in an import.
    std::filesystem::current_path(std::filesystem::path(path).parent_path(), ec);
    initLogger();
    const long baseline = maxRssKiB(RUSAGE_SELF);

    // One whole import, as the facade runs it.
    auto info = std::make_shared<MediaFileInfo>();
    auto begin = Clock::now();
    int ret = -1;
    std::size_t windowSamples = 0;
    {
        FfmpegDecoder decoder(path);
        ret = decoder.getMediaFileInfo(info, 360, 200, true, MXFImportAudioType::All);
    }
    const double wholeCold = since(begin);
    const long peak = maxRssKiB(RUSAGE_SELF);
    const long exiftoolPeak = maxRssKiB(RUSAGE_CHILDREN);

    std::vector<double> whole;
    std::vector<double> opening;
    std::vector<double> filling;
    std::vector<double> closing;
    for (int r = 0; r < kRuns; ++r) {
        auto again = std::make_shared<MediaFileInfo>();
        begin = Clock::now();
        auto decoder = std::make_unique<FfmpegDecoder>(path);
        opening.push_back(since(begin));
        auto step = Clock::now();
        decoder->getMediaFileInfo(again, 360, 200, true, MXFImportAudioType::All);
        filling.push_back(since(step));
        step = Clock::now();
        decoder.reset();
        closing.push_back(since(step));
        whole.push_back(since(begin));
    }

    // The stages one by one.
    std::map<std::string, std::vector<double>> t;
    bool stagesAgree = true;
    for (int r = 0; r < kRuns; ++r) {
        int resultCode = 0;
        begin = Clock::now();
        const std::unique_ptr<Opened> opened = probe(path);
        t["probe"].push_back(since(begin));
        if (!opened) {
            out.print("bench_import: cannot open {}\n", path);
            return 1;
        }

        MediaFileInfo facts;
        begin = Clock::now();
        DecoderBase::fillFileBaseInfo(path, facts);
        getFileInfoByExifTool(path, facts);
        t["exiftool"].push_back(since(begin));

        // The stream table is the decoder's own; its result is taken from the import above.
        MediaFileInfo record = beforeReadingPass(*info);
        begin = Clock::now();
        record.timeCode.bwf = readBwfTimecode(path);
        getFormatMateData(opened->context, record);
        getFileXMLMateData(path, record);
        getFileTC(record);
        t["metadata"].push_back(since(begin));

        // The one pass the import makes, then the audio timecode.
        begin = Clock::now();
        const std::vector<AudioTrackSamples> tracks = readAudioTrackDataAndFirstFrame(
            sourceOf(*opened, path, &resultCode), opened->audioStreams, true, &record, 360, 200);
        t["reading pass (audio + picture)"].push_back(since(begin));
        begin = Clock::now();
        const std::vector<int32_t> found = decodeLtc(tracks, record, path);
        t["LTC"].push_back(since(begin));
        if (!tracks.empty() && tracks[0].samplesInt32 && !tracks[0].samplesInt32->empty())
            windowSamples = (*tracks[0].samplesInt32)[0].size();
        stagesAgree = stagesAgree && record.timeCode.audioTC == info->timeCode.audioTC &&
                      found == std::vector<int32_t>{kLtcChannel} && record.imageData == info->imageData;

        // The same pass split into its two halves, each on a freshly opened file.
        {
            const std::unique_ptr<Opened> audioOnly = probe(path);
            begin = Clock::now();
            const std::vector<AudioTrackSamples> a = readAudioTrackDataAndFirstFrame(
                sourceOf(*audioOnly, path, &resultCode), audioOnly->audioStreams, false, nullptr, 360, 200);
            t["audio read"].push_back(since(begin));
        }
        {
            const std::unique_ptr<Opened> pictureOnly = probe(path);
            MediaFileInfo pictureRecord = beforeReadingPass(*info);
            begin = Clock::now();
            readAudioTrackDataAndFirstFrame(sourceOf(*pictureOnly, path, &resultCode), {}, true, &pictureRecord,
                                            360, 200);
            t["first frame"].push_back(since(begin));
            stagesAgree = stagesAgree && pictureRecord.imageData == info->imageData;
        }
    }

    const auto& tc = info->timeCode;
    const AudioTrack* track = info->audioTracks.empty() ? nullptr : &info->audioTracks[0];
    out.print("import of {} ({:.1f} MB): ret {}\n", std::filesystem::path(path).filename().string(),
              static_cast<double>(std::filesystem::file_size(path, ec)) / 1e6, ret);
    out.print("  picture {} {}x{} {} fps; audio {} x {} ch {} Hz {}-bit; timecode track {}\n",
              info->videoTracks.empty() ? "-" : info->videoTracks[0].codecName,
              info->videoTracks.empty() ? 0 : info->videoTracks[0].videoWidth,
              info->videoTracks.empty() ? 0 : info->videoTracks[0].videoHeight, info->frameRate,
              info->audioTracks.size(), track ? track->channelCount : 0, track ? track->sampleRate : 0,
              track ? track->bitDepth : 0, info->hasTimecodeTrack ? "yes" : "no");
    out.print("  file TC {} @ {} fps; audio TC {} ubits {} @ {} fps DF {}, stream {} channel {}, mute mask {}\n",
              tc.fileTC, tc.fileTcFPS, tc.audioTC, tc.audioUbits, tc.audioTcFPS, tc.isDFAudioTC ? 1 : 0,
              tc.audioTrackID, tc.audioChannelID, track ? track->channelMuteMask : 0);
    out.print("  first frame {}x{} ({} bytes); packet window: {} audio samples per channel ({:.2f} s)\n",
              info->imageWidth, info->imageHeight, info->imageData.size(), windowSamples,
              static_cast<double>(windowSamples) / (track && track->sampleRate > 0 ? track->sampleRate : 48000));
    const bool right = ret == 0 && tc.fileTC == ltc_signal::text(kStart) && tc.audioTC == ltc_signal::text(kStart) &&
                       tc.audioUbits == "25:04:02:01" && std::abs(tc.audioTcFPS - 25.0f) < 0.005f &&
                       tc.audioChannelID == kLtcChannel + 1 && track && track->channelMuteMask == kLtcChannel + 1 &&
                       !info->imageData.empty();
    out.print("  result {}; stages run one by one give the same timecode and picture: {}\n\n",
              right ? "right" : "WRONG", stagesAgree ? "yes" : "NO");

    out.print("  {:<34} {:>10}\n", "stage (median of 3)", "ms");
    for (const char* stage :
         {"probe", "exiftool", "metadata", "audio read", "LTC", "first frame", "reading pass (audio + picture)"})
        out.print("  {:<34} {:>10.2f}\n", stage, median(t[stage]) * 1e3);
    const double staged = median(t["probe"]) + median(t["exiftool"]) + median(t["metadata"]) +
                          median(t["reading pass (audio + picture)"]) + median(t["LTC"]);
    out.print("  {:<34} {:>10.2f}\n", "sum of the import's stages", staged * 1e3);
    out.print("  {:<34} {:>10.2f}\n", "whole import, first", wholeCold * 1e3);
    out.print("  {:<34} {:>10.2f}\n", "whole import, median of 3", median(whole) * 1e3);
    out.print("  {:<34} {:>10.2f}\n", "  of which decoder construction", median(opening) * 1e3);
    out.print("  {:<34} {:>10.2f}\n", "  of which getMediaFileInfo", median(filling) * 1e3);
    out.print("  {:<34} {:>10.2f}\n", "  of which decoder destruction", median(closing) * 1e3);
    out.print("\n  peak memory (ru_maxrss): {:.1f} MB after one import, {:.1f} MB before it (libraries loaded); "
              "exiftool child {:.1f} MB\n",
              peak / 1024.0, baseline / 1024.0, exiftoolPeak / 1024.0);
    return right && stagesAgree ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--measure") return measure(argv[2]);

    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "clavory-bench-import-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "bench_import: cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    const std::filesystem::path clip = dir / "A001C001.mov";
    std::printf("Per-file import: QuickTime, timecode track, 8 x 24-bit 48 kHz with LTC on channel %d, "
                "1080p25 picture\n",
                kLtcChannel + 1);
    std::fflush(stdout);
    const auto begin = Clock::now();
    if (!makeClip(dir, clip)) {
        std::fprintf(stderr, "bench_import: ffmpeg could not make the clip\n");
        std::filesystem::remove_all(dir, ec);
        return 1;
    }
    std::printf("clip made with ffmpeg in %.1f s\n", since(begin));
    std::fflush(stdout);

    // Measured in a fresh process of this program.
    std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (self.empty()) self = argv[0];
    std::string flag = "--measure";
    std::string file = clip.string();
    char* args[] = {self.data(), flag.data(), file.data(), nullptr};
    pid_t pid = 0;
    int status = 1;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, args, environ) == 0) waitpid(pid, &status, 0);
    std::filesystem::remove_all(dir, ec);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
