#pragma once
// The little of the RED R3D SDK that the R3D decoder needs, behind an interface of
// our own: initialise and finalise, open a clip, read its facts and metadata, and
// decode one video frame into a caller's buffer.
//
// The real SDK is reached through a bridge library built against it and loaded at
// run time (loadR3dSdk). Tests put a fake in its place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace r3d {

// Status values of our own besides the SDK's (0 = success everywhere).
inline constexpr int32_t kStatusNotInitialised = 16;   // before Init ran
inline constexpr int32_t kStatusLibraryNotFound = 1;   // no bridge library in R3DSDKPATH
inline constexpr int32_t kStatusLibraryInvalid = 2;    // bridge without a usable entry table
inline constexpr int32_t kStatusClipOpenFailed = 1;    // a clip the bridge could not open at all

// Decode request values.
inline constexpr uint32_t kPixelTypeBgra8 = 0x42524138;  // 8 bits per channel, interleaved B, G, R, A
inline constexpr uint32_t kDecodeSixteenth = 0x44535247;
inline constexpr uint32_t kDecodeEighth = 0x44455247;
inline constexpr uint32_t kDecodeQuarter = 0x44515247;
inline constexpr uint32_t kDecodeHalf = 0x44485247;
inline constexpr uint32_t kDecodeFull = 0x44465250;

struct DecodeRequest {
    uint32_t decodeMode = kDecodeSixteenth;
    uint32_t pixelType = kPixelTypeBgra8;
    void* buffer = nullptr;
    std::size_t bufferSize = 0;
    std::size_t bytesPerRow = 0;
};

// One open clip. Missing metadata reads as empty text or 0.
class Clip {
public:
    virtual ~Clip() = default;

    virtual int32_t loadStatus() const = 0;  // 0 = loaded
    virtual std::size_t fileCount() const = 0;
    virtual std::size_t videoTrackCount() const = 0;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual float videoFrameRate() const = 0;
    virtual uint64_t videoFrameCount() const = 0;
    virtual std::string timecodeOfFirstFrame() const = 0;
    virtual float timecodeFrameRate() const = 0;
    virtual std::size_t audioChannelCount() const = 0;

    virtual std::string metadataText(const std::string& key) const = 0;
    virtual int64_t metadataInt(const std::string& key) const = 0;
    virtual std::size_t metadataCount() const = 0;
    virtual std::string metadataKeyAt(std::size_t index) const = 0;
    virtual std::string metadataTextAt(std::size_t index) const = 0;

    // Decodes video frame `frame` of track 0; 0 on success, else the SDK's status.
    virtual int32_t decodeVideoFrame(uint64_t frame, const DecodeRequest& request) = 0;
};

class Sdk {
public:
    virtual ~Sdk() = default;

    // 0 when the SDK is ready.
    virtual int32_t initialize() = 0;
    virtual void finalize() = 0;
    // Never null: a clip that failed to load reports it through loadStatus.
    virtual std::unique_ptr<Clip> openClip(const std::string& path) = 0;
};

// The environment variable naming the folder of the bridge library.
inline constexpr const char* kSdkPathVariable = "R3DSDKPATH";

// Loads the bridge library from the folder named by R3DSDKPATH (an absolute path;
// the working directory is never searched). Null with status and a reason when it
// is not available.
std::shared_ptr<Sdk> loadR3dSdk(int32_t& status, std::string& reason);

}  // namespace r3d
