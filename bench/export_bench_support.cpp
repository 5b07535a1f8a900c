/*
 * Builds an in-memory sync result of camera clips and sound recorder files and times an exporter
 * writing it to disk. Each take yields one camera and one recorder file whose clock times overlap,
 * and thousandFiles lays the takes end to end on the tracks, with sync groups if the shape asks
 * for them. runThousandFileExport builds that result once, outside the timed loop, then hands the
 * same const data to the caller's export function on each pass. The media paths are only strings
 * here; nothing in this code opens them.
 */
#include "export_bench_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "quiet_stdout.h"

namespace export_bench {

namespace {

using sync_timecode::Time;

// Two files per take, so 500 takes give the thousand files.
constexpr int kTakes = 500;

std::shared_ptr<MediaFileInfo> camera(int take, const ThousandFileShape& shape)
{
    auto file = std::make_shared<MediaFileInfo>();
    const char cam = static_cast<char>('A' + take % 4);
    file->file = std::string(1, cam) + std::to_string(1000 + take) + ".mov";
    file->sourceURL = "/media/Day 1/Camera " + std::string(1, cam) + "/" + file->file;
    file->fileType = MediaFileType::Movie;
    file->frameRate = 25;
    file->fileDuration = 60.0;
    // Takes start 70 s apart from 08:00:00, counted in 25 fps frames: take 1 is 28870 s, or 721750
    // frames, which prints as 08:01:10:00. The last take starts at 17:42:10, so the hours never
    // pass midnight.
    const int64_t frames = (8 * 3600 + take * 70) * 25;
    char tc[16];
    std::snprintf(tc, sizeof tc, "%02d:%02d:%02d:%02d", static_cast<int>(frames / 90000),
                  static_cast<int>(frames / 1500 % 60), static_cast<int>(frames / 25 % 60),
                  static_cast<int>(frames % 25));
    file->timeCode.fileTC = tc;
    file->timeCode.fileTcFPS = 25;
    file->isPreferenceAudioTC = false;
    if (shape.fullMetadata) {
        // 1500 frames at 25 fps is the same 60 s as fileDuration; keep the two in step.
        file->exactVideoDuration = Time(1500, 25);
        file->hasTimecodeTrack = true;
        file->reelOrTape = "A00" + std::to_string(take % 4);
    }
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

std::shared_ptr<MediaFileInfo> recorder(int take, const ThousandFileShape& shape)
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
    // The recorder starts 2 s before its camera and runs 65 s, so it covers the camera's 60 s with
    // 3 s to spare. The cast comes before the multiplication because late takes exceed a 32-bit
    // int: take 499 gives 63728 * 48000 = 3058944000.
    bwf.timeReference = static_cast<uint64_t>(8 * 3600 + take * 70 - 2) * 48000;
    // One frame at 25 fps is 1920 samples, so 336 samples (7 ms) move the start off the frame
    // grid.
    if (shape.offFrameRecorders) bwf.timeReference -= 336;
    bwf.rate = {25, 1, 25, false};
    file->timeCode.fileTC = "00:00:00:00";
    file->timeCode.fileTcFPS = 25;
    if (shape.fullMetadata) {
        file->scene = "12";
        file->take = std::to_string(take);
        file->channelNames = {"Boom", "LTC"};
    }
    AudioTrack audio;
    audio.trackNumber = audio.sourceTrackID = audio.mediaTrackID = 1;
    audio.channelCount = 2;
    audio.channelMuteMask = 2;
    audio.sampleRate = 48000;
    audio.bitDepth = 24;
    file->audioTracks.push_back(audio);
    return file;
}

// The segment shares the file object rather than copying it, and takes its length and start time
// from that file. The caller supplies only the timeline position and the audio track id.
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

// This is the high-water mark of the whole process, so it includes building the test data and
// whatever ran earlier.
double peakMemoryMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

SyncInfo thousandFiles(const ThousandFileShape& shape)
{
    SyncInfo info;
    if (shape.syncGroups) {
        info.setting.syncType = SyncType::TC;
        info.setting.syncedClipsNameMode = SyncedClipsNameMode::Video_Audio;
        info.setting.addSyncInfoSuffix = true;
        if (shape.fullMetadata) info.setting.syncedClipsMatadataMode = SyncedClipsMatadataMode::Audio_Video;
    }
    info.videoSyncTracks.resize(4);
    info.audioSyncTracks.resize(shape.cameraSound ? 2 : 1);
    Time cursor;
    for (int take = 0; take < kTakes; ++take) {
        auto cam = camera(take, shape);
        auto rec = recorder(take, shape);
        if (shape.syncGroups) {
            auto group = std::make_shared<SyncGroup>();
            // The group takes its span from the recorder alone, since the recorder starts before
            // the camera and ends after it.
            group->exactStart = rec->getStartTime();
            group->exactLength = rec->getDuration();
            group->exactEnd = group->exactStart + group->exactLength;
            group->exactPosition = cursor;
            group->group = {cam, rec};
            cam->syncGroup = group;
            rec->syncGroup = group;
            info.syncMap["0"].push_back(group);
        }
        info.fileInfoMap[cam->sourceURL] = cam;
        info.fileInfoMap[rec->sourceURL] = rec;
        // Keeps the camera's clock offset from its recorder: with the recorder at the cursor, the
        // camera sits 2 s later, or 7 ms more with off-frame recorders.
        const Time camPosition = cursor + (cam->getStartTime() - rec->getStartTime());
        info.videoSyncTracks[take % 4].push_back(segment(cam, camPosition, 0));
        if (shape.cameraSound) info.audioSyncTracks[0].push_back(segment(cam, camPosition, 2));
        // The recorder goes on the last audio track, which is the second one when camera sound
        // fills the first and the only one otherwise.
        info.audioSyncTracks.back().push_back(segment(rec, cursor, 1));
        if (take == 0) info.exactStartTime = rec->getStartTime();
        // Advancing by the recorder's length closes the 5 s clock gap between takes, so take 1
        // lands at 65 s rather than 70 s.
        cursor = cursor + rec->getDuration();
    }
    info.exactLength = cursor;
    return info;
}

void runThousandFileExport(benchmark::State& state, const ThousandFileShape& shape, const std::string& stem,
                           const std::string& extension, const ExportOnce& exportOnce)
{
    // The process id keeps benchmarks running at the same time from writing to the same file;
    // passes within one run reuse the path.
    const std::string path =
        (std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + extension)).string();
    QuietStdout quiet(true);
    {
        const SyncInfo info = thousandFiles(shape);
        for (auto _ : state) {
            const bool written = exportOnce(info, path);
            if (!written) state.SkipWithError("export failed");
            benchmark::DoNotOptimize(written);
        }
        // Counts media files, not exports, so the reported rate is files per second.
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(info.fileInfoMap.size()));
        std::error_code ec;
        state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
        state.counters["peak_MiB"] = peakMemoryMiB();
    }
    std::filesystem::remove(path);
}

}  // namespace export_bench
