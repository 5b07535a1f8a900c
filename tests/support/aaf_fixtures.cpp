#include "aaf_fixtures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "define/timecode.h"

namespace aaf_test {

namespace {

std::string fileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

AudioTrack audioTrack(const AudioSpec& spec, int16_t number, int16_t sourceTrackID)
{
    AudioTrack audio;
    audio.trackNumber = number;
    audio.sourceTrackID = spec.sourceTrackID ? spec.sourceTrackID : sourceTrackID;
    audio.mediaTrackID = audio.sourceTrackID;
    audio.channelCount = spec.channels;
    audio.sampleRate = spec.sampleRate;
    audio.bitDepth = spec.bitDepth;
    audio.channelMuteMask = spec.muteMask;
    audio.codecName = "pcm_s24le";
    return audio;
}

}  // namespace

FilePtr makeMovie(const std::string& path, float fps, bool isDF, const std::string& timecode, double seconds,
                  const std::vector<AudioSpec>& audio, int32_t width, int32_t height,
                  const std::vector<int16_t>& videoTrackIDs)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->sourceURL = path;
    file->file = fileName(path);
    file->fileType = MediaFileType::Movie;
    file->frameRate = fps;
    file->fileDuration = seconds;
    file->isPreferenceAudioTC = false;
    file->timeCode.fileTC = timecode;
    file->timeCode.fileTcFPS = timecode.empty() ? 0 : fps;
    file->timeCode.isDF = isDF;
    int16_t next = 1;
    for (size_t i = 0; i < videoTrackIDs.size(); ++i) {
        VideoTrack video;
        video.trackNumber = static_cast<int16_t>(i + 1);
        video.sourceTrackID = video.mediaTrackID = videoTrackIDs[i];
        video.videoWidth = video.displayWidth = width;
        video.videoHeight = video.displayHeight = height;
        video.frameRate = fps;
        video.codecName = "prores";
        file->videoTracks.push_back(video);
        next = std::max<int16_t>(next, static_cast<int16_t>(videoTrackIDs[i] + 1));
    }
    for (size_t i = 0; i < audio.size(); ++i) {
        file->audioTracks.push_back(audioTrack(audio[i], static_cast<int16_t>(i + 1), next));
        next = static_cast<int16_t>(file->audioTracks.back().sourceTrackID + 1);
    }
    return file;
}

FilePtr makeWave(const std::string& path, float fps, bool isDF, const Time& start, double seconds,
                 const AudioSpec& spec)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->sourceURL = path;
    file->file = fileName(path);
    file->fileType = MediaFileType::Audio;
    file->fileDuration = seconds;
    file->fileContainerType = "wav";
    const auto rate = sync_timecode::findRate(fps, isDF);
    auto& bwf = file->timeCode.bwf;
    bwf.isWave = true;
    bwf.valid = true;
    bwf.structureValid = true;
    bwf.status = "valid";
    bwf.sampleRate = spec.sampleRate;
    bwf.sampleCount = std::llround(seconds * spec.sampleRate);
    bwf.timeReference = static_cast<uint64_t>(start.rescale(spec.sampleRate));
    bwf.rate = rate.value_or(sync_timecode::Rate{});
    file->timeCode.timeReference = static_cast<int64_t>(bwf.timeReference);
    file->timeCode.fileTcFPS = fps;
    file->timeCode.isDF = isDF;
    if (rate)
        file->timeCode.fileTC = sync_timecode::formatTimecode(
            Time(static_cast<int64_t>(bwf.timeReference), spec.sampleRate).toFrames(*rate), *rate);
    file->audioTracks.push_back(audioTrack(spec, 1, 1));
    for (int16_t c = 1; c <= spec.channels; ++c) file->channelNames.push_back("Ch" + std::to_string(c));
    return file;
}

FilePtr makeAudioFile(const std::string& path, double seconds, const AudioSpec& spec)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->sourceURL = path;
    file->file = fileName(path);
    file->fileType = MediaFileType::Audio;
    file->fileDuration = seconds;
    file->fileContainerType = "mp3";
    file->audioTracks.push_back(audioTrack(spec, 1, 1));
    return file;
}

SyncFileInfo makeSegment(const FilePtr& file, const Time& position, const Time& length, int16_t audioTrackId,
                         const Time& sourceIn)
{
    SyncFileInfo s;
    s.fileInfo = file;
    s.exactStartPos = position;
    s.exactLength = length;
    s.exactSourceIn = sourceIn;
    s.exactStartTime = file->getStartTime();
    s.audioTrackId = audioTrackId;
    s.sourceSlotID = static_cast<int16_t>(audioTrackId == 0 ? 1 : audioTrackId);
    s.startPos = position.toSeconds();
    s.length = length.toSeconds();
    return s;
}

SyncInfo makeSyncInfo(const std::vector<VectorSyncFileInfo>& videoTracks,
                      const std::vector<VectorSyncFileInfo>& audioTracks, const Time& start)
{
    SyncInfo info;
    info.videoSyncTracks = videoTracks;
    info.audioSyncTracks = audioTracks;
    Time end;
    for (const auto* tracks : {&videoTracks, &audioTracks})
        for (const auto& track : *tracks)
            for (const auto& s : track) {
                info.fileInfoMap[s.fileInfo->sourceURL] = s.fileInfo;
                end = std::max(end, s.exactStartPos + s.exactLength);
            }
    info.exactLength = end;
    info.exactStartTime = start;
    info.length = end.toSeconds();
    info.startTime = start.toSeconds();
    return info;
}

int32_t exportAAF(AAFWriter& writer, const SyncInfo& info, const std::string& path, float rate, bool isDF,
                  int32_t type, bool linear)
{
    int32_t code = writer.newFile(path);
    if (code < 0) return code;
    const std::string name = AAFWriter::compositionNameFromPath(path).value_or("");
    code = writer.writeData(info, name, rate, linear, isDF, type);
    if (code < 0) return code;
    return writer.close();
}

std::string scratchFolder(const std::string& name)
{
    const auto folder = std::filesystem::current_path() / ("aaf_scratch_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

}  // namespace aaf_test
