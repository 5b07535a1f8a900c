#pragma once
// The per-file reader: picks the decoder by the file's extension (R3D clips to the R3D
// decoder, everything else to the FFmpeg decoder) and forwards to it. Made afresh for
// every file that is imported or whose audio timecode is read, on the thread that uses it.

#include <functional>
#include <memory>
#include <string>

#include "define/decoder_base.h"

class MediaReader {
public:
    // Makes a decoder for a path; the decoder opens the file in its constructor. A path that
    // is no regular file (a folder, FIFO, socket, device, dangling or looping link) gets no
    // decoder at all, so nothing ever opens it and it cannot block the worker.
    using DecoderFactory = std::function<std::shared_ptr<DecoderBase>(const std::string& path)>;

    explicit MediaReader(const std::string& path);

    int getMediaFileInfo(std::shared_ptr<MediaFileInfo> info, int firstFrameWidth, int firstFrameHeight,
                         bool readAudioTC, MXFImportAudioType mxfImportAudioType);
    std::string readAudioTC(std::shared_ptr<MediaFileInfo> info, int trackID, int channelID, int offset);

    // Why the path was not opened (a NonRegularFileStatus word); empty when it was.
    const std::string& notImportableStatus() const { return notImportable_; }

    // True when the path's extension names an R3D clip ("R3D" or "r3d" after the last dot).
    static bool isR3dPath(const std::string& path);

    // Replaces the decoder choice for the whole process (an empty factory restores the
    // built-in choice). Meant for tests and tools that feed records without media files.
    static void setDecoderFactory(DecoderFactory factory);

private:
    std::shared_ptr<DecoderBase> decoder_;
    std::string notImportable_;
};
