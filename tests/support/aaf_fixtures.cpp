#include "aaf_fixtures.h"

#include <algorithm>
#include <filesystem>

#include "define/timecode.h"
#include "define/utils.h"

namespace aaf_test {

FilePtr makeMovie(const std::string& path, float fps, bool isDF, const std::string& timecode, double seconds,
                  const std::vector<AudioSpec>& audio, int32_t width, int32_t height,
                  const std::vector<int16_t>& videoTrackIDs)
{
    auto file = sync_fixtures::makeMovie(path, fps, isDF, timecode, seconds, audio, width, height, videoTrackIDs);
    file->timeCode.fileTcFPS = timecode.empty() ? 0 : fps;
    return file;
}

FilePtr makeAudioFile(const std::string& path, double seconds, const AudioSpec& spec)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->sourceURL = path;
    file->file = sync_fixtures::fileName(path);
    file->fileType = MediaFileType::Audio;
    file->fileDuration = seconds;
    file->fileContainerType = "mp3";
    file->audioTracks.push_back(sync_fixtures::audioTrack(spec, 1, 1));
    return file;
}

SyncFileInfo makeSegment(const FilePtr& file, const Time& position, const Time& length, int16_t audioTrackId,
                         const Time& sourceIn)
{
    SyncFileInfo s = sync_fixtures::makeSegment(file, position, length, sourceIn, audioTrackId);
    s.sourceSlotID = static_cast<int16_t>(audioTrackId == 0 ? 1 : audioTrackId);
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
    const std::string name = CompositionNameFromPath(path, ".aaf");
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
