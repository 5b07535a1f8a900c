// Syncing synthetic clip records: 1,000, 10,000 and 100,000 clips in three shapes (all
// disjoint; one long overlap of 20 cameras and 10 recorders; 10 devices over 5 shoot days),
// each sync type. Goal: 10,000 clips well under a second, growth close to N log N.
// The records come from a stand-in decoder, so no media files are involved.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "define/decoder_base.h"
#include "media_reader.h"
#include "vantor.h"

#include "quiet_stdout.h"

namespace {

std::map<std::string, MediaFileInfo>& catalogue()
{
    static std::map<std::string, MediaFileInfo> c;
    return c;
}

class CatalogueDecoder : public DecoderBase {
public:
    explicit CatalogueDecoder(std::string path) : path_(std::move(path)) {}
    int getMediaFileInfo(std::shared_ptr<MediaFileInfo> info, int, int, bool, MXFImportAudioType) override
    {
        const auto it = catalogue().find(path_);
        if (it == catalogue().end()) return -1;
        *info = it->second;
        return 0;
    }

private:
    std::string path_;
};

std::string timecode(int64_t frames)
{
    const int64_t s = frames / 25;
    return fmt::format("{:02}:{:02}:{:02}:{:02}", (s / 3600) % 24, (s / 60) % 60, s % 60, frames % 25);
}

MediaFileInfo clip(const std::string& path, bool isMovie, int64_t startFrames, double seconds, int16_t group,
                   const std::string& device, int day)
{
    MediaFileInfo m;
    m.sourceURL = path;
    m.file = path.substr(path.rfind('/') + 1);
    m.fileType = isMovie ? MediaFileType::Movie : MediaFileType::Audio;
    m.frameRate = 25;
    m.fileDuration = seconds;
    m.groupID = group;
    m.uniqueDeviceID = device;
    m.timeCode.fileTC = timecode(startFrames);
    m.timeCode.fileTcFPS = 25;
    m.timeCode.fileUbits = fmt::format("2405{:02}00", day + 1);
    m.reelOrTape = fmt::format("{}_D{}", device, day + 1);
    const int64_t secondsOfDay = startFrames / 25;
    m.rawOriginalCreationDate = fmt::format("2024-05-{:02}T{:02}:{:02}:{:02}Z", day + 1, secondsOfDay / 3600 % 24,
                                            secondsOfDay / 60 % 60, secondsOfDay % 60);
    m.fileCreationDate = m.rawOriginalCreationDate;
    if (isMovie) {
        VideoTrack v;
        v.trackNumber = v.sourceTrackID = v.mediaTrackID = 1;
        v.codecName = "h264";
        v.frameRate = 25;
        m.videoTracks.push_back(v);
    }
    AudioTrack a;
    a.trackNumber = 1;
    a.sourceTrackID = a.mediaTrackID = isMovie ? 2 : 1;
    a.channelCount = 2;
    a.sampleRate = 48000;
    a.bitDepth = 24;
    a.codecName = isMovie ? "aac" : "pcm_s24le";
    m.audioTracks.push_back(a);
    return m;
}

// N clips of one shape.
std::vector<MediaFileInfo> makeShape(int shape, int count)
{
    std::vector<MediaFileInfo> clips;
    clips.reserve(count);
    if (shape == 0) {
        // All disjoint: one camera and one recorder taking turns, never at the same time,
        // within one day (short clips, so that 100,000 of them fit).
        const int64_t spacing = std::max<int64_t>(2, 86000 * 25 / count);
        const double seconds = spacing / 2 / 25.0;
        for (int i = 0; i < count; ++i) {
            const bool isMovie = i % 2 == 0;
            clips.push_back(clip(fmt::format("/disjoint/{}/{:06}.{}", isMovie ? "cam" : "rec", i, isMovie ? "mov" : "wav"),
                                 isMovie, int64_t{i} * spacing, seconds, isMovie ? 1 : 2, isMovie ? "CAM" : "REC", 0));
        }
    } else if (shape == 1) {
        // 20 cameras and 10 recorders rolling over the same stretch of time.
        // Each device rolls takes back to back with short pauses, all within one day.
        const int devices = 30;
        const int64_t spacing = std::clamp<int64_t>(int64_t{80000} * devices / count, 4, 70);  // seconds
        for (int i = 0; i < count; ++i) {
            const int device = i % devices;
            const int take = i / devices;
            const bool isMovie = device < 20;
            const int64_t start = (int64_t{take} * spacing + device % 3) * 25;
            clips.push_back(clip(fmt::format("/overlap/dev{:02}/{:06}.{}", device, take, isMovie ? "mov" : "wav"),
                                 isMovie, start, spacing - 3.0, static_cast<int16_t>(device + 1),
                                 fmt::format("DEV{:02}", device), 0));
        }
    } else {
        // 10 devices (6 cameras, 4 recorders) over 5 shoot days, 08:00 onwards each day.
        const int devices = 10;
        const int perDay = std::max(1, count / (devices * 5));
        const int64_t spacing = std::clamp<int64_t>(50000 / perDay, 4, 45);  // seconds; a day runs 08:00 to 22:00
        for (int i = 0; i < count; ++i) {
            const int device = i % devices;
            const int k = i / devices;
            const int day = std::min(4, k / perDay);
            const int take = k - day * perDay;
            const bool isMovie = device < 6;
            const int64_t start = (8 * 3600 + int64_t{take} * spacing + device % 3) * 25;
            clips.push_back(clip(fmt::format("/days/d{}/dev{}/{:06}.{}", day + 1, device, take, isMovie ? "mov" : "wav"),
                                 isMovie, start, spacing - 3.0, static_cast<int16_t>(device + 1),
                                 fmt::format("DEV{}", device), day));
        }
    }
    return clips;
}

}  // namespace

// Optional arguments: a shape number (0 to 2) and a clip count, to run one case alone.
int main(int argc, char** argv)
{
    QuietStdout quiet;
    MediaReader::setDecoderFactory([](const std::string& path) { return std::make_shared<CatalogueDecoder>(path); });
    const char* shapes[] = {"all disjoint", "30 devices overlapping", "10 devices over 5 days"};
    const char* types[] = {"TC", "TC_Date", "TC_Ubits", "TC_Soundroll"};
    quiet.print(fmt::format("{:>24} {:>8} {:>13} {:>10} {:>12} {:>8}\n", "shape", "clips", "sync type", "seconds",
                            "us/(N log N)", "groups"));
    const int onlyShape = argc > 1 ? std::atoi(argv[1]) : -1;
    const int onlyCount = argc > 2 ? std::atoi(argv[2]) : 0;
    for (int shape = 0; shape < 3; ++shape) {
        if (onlyShape >= 0 && shape != onlyShape) continue;
        for (const int count : {1000, 10000, 100000}) {
            if (onlyCount > 0 && count != onlyCount) continue;
            catalogue().clear();
            std::vector<MediaFileInfo> clips = makeShape(shape, count);
            for (auto& c : clips) catalogue().emplace(c.sourceURL, std::move(c));
            Vantor v;
            for (const auto& [path, info] : catalogue()) v.importFile(path);
            for (int type = 0; type < 4; ++type) {
                const auto begin = std::chrono::steady_clock::now();
                const SyncInfo result = v.sync(type);
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                const double nlogn = count * std::log2(static_cast<double>(count));
                quiet.print(fmt::format("{:>24} {:>8} {:>13} {:>10.3f} {:>12.3f} {:>8}\n", shapes[shape], count,
                                        types[type], seconds, seconds * 1e6 / nlogn, result.layoutGroups.size()));
            }
        }
    }
    MediaReader::setDecoderFactory(nullptr);
    return 0;
}
