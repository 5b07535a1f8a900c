#pragma once
// Reads every imported file that is not an R3D clip through FFmpeg: container and
// stream facts, camera and timing metadata, the audio timecode and the first-frame
// picture, in one pass per file. One decoder serves one file on one thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "define/decoder_base.h"

class FfmpegDecoder : public DecoderBase {
public:
    // Opens the container; never fails visibly (see openState).
    explicit FfmpegDecoder(const std::string& path);
    ~FfmpegDecoder() override;
    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

    // Fills info in place: 0 on success, -1 when the file could not be read or has no duration.
    int getMediaFileInfo(std::shared_ptr<MediaFileInfo> info, int firstFrameWidth, int firstFrameHeight,
                         bool readAudioTC, MXFImportAudioType mxfImportAudioType) override;
    // On-demand audio timecode: trackID 0 = every audio stream, k = the k-th (1-based);
    // channelID 0 = every channel, k = the k-th; offset in frames. The wanted rate
    // arrives in info->timeCode.audioTcFPS (0 = measured).
    std::string readAudioTC(std::shared_ptr<MediaFileInfo> info, int trackID, int channelID, int offset) override;

    // 3 = opening failed, 0 = opened, 2 = stream probing failed, 1 = ready.
    int openState() const;
    // The picture stream (the one the record's video track describes), -1 when none.
    int videoStreamIndex() const;
    // Stream indexes of every audio stream, in file order.
    const std::vector<int32_t>& audioStreamIndexes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
