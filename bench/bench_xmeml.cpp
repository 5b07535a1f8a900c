// Writing the xmeml timeline of a 1,000-file sync result: 500 takes of a camera
// clip and a two-channel recorder file, four cameras, synced clips included.
// Goal: one document in well under a second.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "define/records.h"
#include "xmeml/xml_timeline_maker.h"

namespace {

using sync_timecode::Time;

constexpr int kTakes = 500;

// The library prints notices (UUIDs, destroyed records) to standard output;
// they are sent to /dev/null while they would drown the report.
class QuietStdout {
public:
    QuietStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, 1);
            ::close(null);
        }
    }
    ~QuietStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, 1);
            ::close(saved_);
        }
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_ = -1;
};

std::shared_ptr<MediaFileInfo> camera(int take)
{
    auto file = std::make_shared<MediaFileInfo>();
    const char cam = static_cast<char>('A' + take % 4);
    file->file = std::string(1, cam) + std::to_string(1000 + take) + ".mov";
    file->sourceURL = "/media/Day 1/Camera " + std::string(1, cam) + "/" + file->file;
    file->fileType = MediaFileType::Movie;
    file->frameRate = 25;
    file->fileDuration = 60.0;
    const int64_t frames = (8 * 3600 + take * 70) * 25;
    char tc[16];
    std::snprintf(tc, sizeof tc, "%02d:%02d:%02d:%02d", static_cast<int>(frames / 90000),
                  static_cast<int>(frames / 1500 % 60), static_cast<int>(frames / 25 % 60),
                  static_cast<int>(frames % 25));
    file->timeCode.fileTC = tc;
    file->timeCode.fileTcFPS = 25;
    file->isPreferenceAudioTC = false;
    VideoTrack video;
    video.trackNumber = video.sourceTrackID = video.mediaTrackID = 1;
    video.videoWidth = video.displayWidth = 3840;
    video.videoHeight = video.displayHeight = 2160;
    video.frameRate = 25;
    file->videoTracks.push_back(video);
    AudioTrack audio;
    audio.trackNumber = 1;
    audio.sourceTrackID = audio.mediaTrackID = 2;
    audio.channelCount = 2;
    audio.sampleRate = 48000;
    audio.bitDepth = 24;
    file->audioTracks.push_back(audio);
    return file;
}

std::shared_ptr<MediaFileInfo> recorder(int take)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->file = "T" + std::to_string(1000 + take) + ".WAV";
    file->sourceURL = "/media/Day 1/Sound/" + file->file;
    file->fileType = MediaFileType::Audio;
    file->fileDuration = 65.0;
    auto& bwf = file->timeCode.bwf;
    bwf.isWave = bwf.valid = true;
    bwf.status = "valid";
    bwf.sampleRate = 48000;
    bwf.sampleCount = 65 * 48000;
    bwf.timeReference = static_cast<uint64_t>(8 * 3600 + take * 70 - 2) * 48000;
    bwf.rate = {25, 1, 25, false};
    file->timeCode.fileTC = "00:00:00:00";
    file->timeCode.fileTcFPS = 25;
    AudioTrack audio;
    audio.trackNumber = audio.sourceTrackID = audio.mediaTrackID = 1;
    audio.channelCount = 2;
    audio.channelMuteMask = 2;
    audio.sampleRate = 48000;
    audio.bitDepth = 24;
    file->audioTracks.push_back(audio);
    return file;
}

SyncFileInfo segment(const std::shared_ptr<MediaFileInfo>& file, const Time& position, int16_t audioTrackId)
{
    SyncFileInfo s;
    s.fileInfo = file;
    s.exactStartPos = position;
    s.exactLength = file->getDuration();
    s.exactStartTime = file->getStartTime();
    s.audioTrackId = audioTrackId;
    return s;
}

// Takes packed back to back, as a non-linear sync lays them out.
SyncInfo thousandFiles()
{
    SyncInfo info;
    info.setting.syncType = SyncType::TC;
    info.setting.syncedClipsNameMode = SyncedClipsNameMode::Video_Audio;
    info.setting.addSyncInfoSuffix = true;
    info.videoSyncTracks.resize(4);
    info.audioSyncTracks.resize(1);
    Time cursor;
    for (int take = 0; take < kTakes; ++take) {
        auto cam = camera(take);
        auto rec = recorder(take);
        auto group = std::make_shared<SyncGroup>();
        group->exactStart = rec->getStartTime();
        group->exactLength = Time(65, 1);
        group->exactEnd = group->exactStart + group->exactLength;
        group->exactPosition = cursor;
        group->group = {cam, rec};
        info.syncMap["0"].push_back(group);
        info.fileInfoMap[cam->sourceURL] = cam;
        info.fileInfoMap[rec->sourceURL] = rec;
        info.videoSyncTracks[take % 4].push_back(segment(cam, cursor + Time(2, 1), 0));
        info.audioSyncTracks[0].push_back(segment(rec, cursor, 1));
        if (take == 0) info.exactStartTime = group->exactStart;
        cursor = cursor + group->exactLength;
    }
    info.exactLength = cursor;
    return info;
}

void BM_WriteThousandFileTimeline(benchmark::State& state)
{
    const int32_t type = static_cast<int32_t>(state.range(0));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_xmeml_" + std::to_string(::getpid()) + ".xml")).string();
    QuietStdout quiet;
    {
        const SyncInfo info = thousandFiles();
        for (auto _ : state) {
            XmlTimelineMaker maker(type);
            const bool saved = maker.write(path, "Day 1", info, 25, false, 48000, 1920, 1080, true, false);
            if (!saved) state.SkipWithError("not saved");
            benchmark::DoNotOptimize(saved);
        }
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(info.fileInfoMap.size()));
        std::error_code ec;
        state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    }
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_WriteThousandFileTimeline)->Arg(0)->Arg(1)->ArgNames({"type"})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
