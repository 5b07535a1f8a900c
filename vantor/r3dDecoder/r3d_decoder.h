#pragma once
// Reads RED R3D clips (single files or numbered parts in an .RDC folder) through the
// R3D SDK, loaded at run time behind r3d::Sdk. The SDK is initialised once for the
// library by Init and finalised by UnInit.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "define/decoder_base.h"

namespace r3d {
class Clip;
class Sdk;
}  // namespace r3d

class R3dDecoder : public DecoderBase {
public:
    explicit R3dDecoder(const std::string& path);
    ~R3dDecoder() override;
    R3dDecoder(const R3dDecoder&) = delete;
    R3dDecoder& operator=(const R3dDecoder&) = delete;

    // Loads the SDK bridge from R3DSDKPATH and initialises it, once per facade; false
    // (logged with its reason) when it is not available. Other imports are unaffected.
    static bool Init();
    // The same with a given SDK (tests use a fake).
    static bool Init(std::shared_ptr<r3d::Sdk> sdk);
    static void UnInit();
    // The kept initialisation status: 0 = ready, 16 before Init ran.
    static int32_t InitStatus();
    // Why the SDK is not ready; empty when it is.
    static std::string InitReason();

    // 0 on success; -(SDK status) - 10000 when the SDK is not ready; -(load status) - 20000
    // when the clip did not load. The record is untouched on failure.
    int getMediaFileInfo(std::shared_ptr<MediaFileInfo> info, int firstFrameWidth, int firstFrameHeight,
                         bool readAudioTC, MXFImportAudioType mxfImportAudioType) override;

    int32_t errorCode() const { return errorCode_; }

    // Decodes frame 0 at the smallest SDK scale whose width is still two thirds of the
    // requested width: 0, -2 when no buffer could be had, else the SDK's status.
    int32_t decodeFirstFrame(int32_t requestedWidth, int32_t requestedHeight, int32_t& imageWidth,
                             int32_t& imageHeight, std::vector<uint8_t>& imageData);

    // The divisor (1, 2, 4, 8 or 16) of the frame-0 decode for a clip W pixels wide.
    static int32_t firstFrameDivisor(int32_t clipWidth, int32_t requestedWidth, int32_t requestedHeight);
    // "YYYYMMDD" and "HHMMSS" in the machine's local time to "YYYY-MM-DD HH:MM:SS" UTC.
    // Unreadable input is copied with separators inserted; -1 when both are empty.
    static int32_t toUtcCreationDate(const std::string& localDate, const std::string& localTime,
                                     std::string& out);
    // The clip's original_filename reduced to a plain file name; fallback when it has none.
    static std::string clipFileName(const std::string& originalFilename, const std::string& fallback);

private:
    int32_t errorCode_ = 0;
    std::string path_;
    std::shared_ptr<r3d::Sdk> sdk_;
    std::unique_ptr<r3d::Clip> clip_;
};
