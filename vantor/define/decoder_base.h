#pragma once
// The decoder interface behind the per-file reader. One decoder serves one file
// and lives on one thread.

#include <cstdint>
#include <memory>
#include <string>

#include "define/records.h"

class DecoderBase {
public:
    virtual ~DecoderBase() = default;

    // Fills info in place; 0 on success, -1 on failure.
    virtual int getMediaFileInfo(std::shared_ptr<MediaFileInfo> info, int firstFrameWidth, int firstFrameHeight,
                                 bool readAudioTC, MXFImportAudioType mxfImportAudioType) = 0;

    // Audio timecode of one track and channel as text; empty when not supported.
    virtual std::string readAudioTC(std::shared_ptr<MediaFileInfo> info, int trackID, int channelID, int offset)
    {
        (void)info;
        (void)trackID;
        (void)channelID;
        (void)offset;
        return {};
    }

    // File facts every decoder fills first: name, sourceURL, creation date, size. Always true.
    static bool fillFileBaseInfo(const std::string& path, MediaFileInfo& info);
    static std::string getFileName(const std::string& path);
    // Creation time "YYYY-MM-DD HH:MM:SS" (UTC); utcText gets the same with "Z". Empty on failure.
    static std::string getFileCreateDate(const std::string& path, std::string* utcText = nullptr);
    static uint64_t getFileSize(const std::string& path);
};
