/*
 * Imports R3D clips through an SDK object that is loaded at run time and shared by the whole
 * process. Init records either a working SDK or a status and reason in the shared state; each
 * decoder copies the status and the SDK pointer in its constructor and then opens its clip. Init
 * therefore has to succeed before a decoder is built, as one built earlier keeps its failure code.
 * getMediaFileInfo then fills the record from the clip's metadata and ends with a reduced decode
 * of frame 0. The mutex guards only the shared state, not work on clips.
 */
#include "r3dDecoder/r3d_decoder.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>

#include <fmt/format.h>

#include "define/log.h"
#include "define/utils.h"
#include "r3dDecoder/r3d_sdk.h"

namespace {

// Library-wide SDK state: written by Init and UnInit on the facade's thread, read by
// the decoders the import workers create.
struct SdkState {
    // Guards the three fields below, which change together so that a reader never sees a status
    // from one Init with the SDK of another.
    std::mutex mutex;
    int32_t status = r3d::kStatusNotInitialised;
    std::string reason = "the R3D SDK has not been initialised";
    std::shared_ptr<r3d::Sdk> sdk;
};

SdkState& sdkState()
{
    static SdkState state;
    return state;
}

std::string withoutWhitespace(std::string text)
{
    // The unsigned char parameter matters: passing a negative char to isspace is undefined.
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
               text.end());
    return text;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The divisors are those firstFrameDivisor returns; 16 is handled by the default.
uint32_t decodeModeFor(int32_t divisor)
{
    switch (divisor) {
    case 1:
        return r3d::kDecodeFull;
    case 2:
        return r3d::kDecodeHalf;
    case 4:
        return r3d::kDecodeQuarter;
    case 8:
        return r3d::kDecodeEighth;
    default:
        return r3d::kDecodeSixteenth;
    }
}

// Memory from aligned_alloc must be released with free, not delete.
struct AlignedFree {
    void operator()(uint8_t* p) const { std::free(p); }
};

}  // namespace

// Loads the SDK library, then hands it to the other overload for initialisation. When loading
// fails, the loader's status and reason are stored for later decoders to report, and any SDK kept
// from before is dropped.
bool R3dDecoder::Init()
{
    int32_t status = r3d::kStatusLibraryNotFound;
    std::string reason;
    std::shared_ptr<r3d::Sdk> sdk = r3d::loadR3dSdk(status, reason);
    if (!sdk) {
        SdkState& s = sdkState();
        {
            std::lock_guard lock(s.mutex);
            s.status = status;
            s.reason = "R3D SDK not available: " + reason;
            s.sdk.reset();
        }
        LOG_INFO("R3DSDK::InitializeSdk status: {}", status);
        LOG_WARN("R3D_SDK_UNAVAILABLE status: {} reason: {}; R3D clips cannot be imported", status, reason);
        return false;
    }
    return Init(std::move(sdk));
}

bool R3dDecoder::Init(std::shared_ptr<r3d::Sdk> sdk)
{
    // initialize runs before the lock is taken, so other threads can still read the old state
    // meanwhile. A null pointer counts as a library that was not found.
    const int32_t status = sdk ? sdk->initialize() : r3d::kStatusLibraryNotFound;
    SdkState& s = sdkState();
    {
        std::lock_guard lock(s.mutex);
        s.status = status;
        s.reason = status == 0 ? std::string() : fmt::format("R3D SDK initialisation failed with status {}", status);
        // The SDK is kept only on status 0; after a failure the shared pointer is empty.
        s.sdk = status == 0 ? std::move(sdk) : nullptr;
    }
    LOG_INFO("R3DSDK::InitializeSdk status: {}", status);
    if (status != 0) LOG_WARN("R3D_SDK_UNAVAILABLE status: {} reason: initialisation failed", status);
    return status == 0;
}

void R3dDecoder::UnInit()
{
    SdkState& s = sdkState();
    // The pointer is moved out under the lock and finalize is called after it is released, so new
    // decoders already see the uninitialised state while the SDK shuts down. Decoders made earlier
    // hold their own reference to the object.
    std::shared_ptr<r3d::Sdk> sdk;
    {
        std::lock_guard lock(s.mutex);
        sdk = std::move(s.sdk);
        s.status = r3d::kStatusNotInitialised;
        s.reason = "the R3D SDK has not been initialised";
    }
    if (sdk) sdk->finalize();
    LOG_INFO("R3DSDK::FinalizeSdk");
}

int32_t R3dDecoder::InitStatus()
{
    SdkState& s = sdkState();
    std::lock_guard lock(s.mutex);
    return s.status;
}

std::string R3dDecoder::InitReason()
{
    SdkState& s = sdkState();
    std::lock_guard lock(s.mutex);
    return s.status == 0 ? std::string() : s.reason;
}

// Opens the clip or records why it could not, without throwing for an SDK or load status. Failures
// are packed into one negative number by range: SDK status 3 becomes -10003 and clip load status 5
// becomes -20005. getMediaFileInfo unpacks them again.
R3dDecoder::R3dDecoder(const std::string& path) : path_(path)
{
    int32_t status = 0;
    {
        SdkState& s = sdkState();
        std::lock_guard lock(s.mutex);
        status = s.status;
        // Holding its own reference keeps the SDK object alive for as long as this decoder, even
        // after UnInit.
        sdk_ = s.sdk;
    }
    if (status != 0 || !sdk_) {
        // The fallback covers a zero status without an SDK, which would otherwise give a code with
        // no reason in it.
        errorCode_ = -(status != 0 ? status : r3d::kStatusNotInitialised) - 10000;
        return;
    }
    clip_ = sdk_->openClip(path);
    const int32_t load = clip_ ? clip_->loadStatus() : r3d::kStatusClipOpenFailed;
    if (load != 0) {
        errorCode_ = -load - 20000;
        // Dropping the failed clip lets later methods test clip_ alone.
        clip_.reset();
        return;
    }
    errorCode_ = 0;
}

R3dDecoder::~R3dDecoder()
{
    // The clip goes before the SDK reference that keeps its library loaded.
    clip_.reset();
}

// Picks the strongest reduction whose decoded width is still at least about two thirds of the
// requested width, as 3 * w / 32 is 1.5 times w / 16. For a clip 8192 wide and a request of 1920,
// the tests give 768, 1536 and 3072, so the divisor is 4 and the picture 2048 wide. The height is
// only checked for being positive.
int32_t R3dDecoder::firstFrameDivisor(int32_t W, int32_t rw, int32_t rh)
{
    // 64-bit arithmetic keeps 3 * w from overflowing for large widths.
    const int64_t w = W;
    if (rh <= 0 || 3 * w / 32 >= rw) return 16;
    if (3 * w / 16 >= rw) return 8;
    if (3 * w / 8 >= rw) return 4;
    if (3 * w / 4 < rw) return 1;
    return 2;
}

int32_t R3dDecoder::decodeFirstFrame(int32_t requestedWidth, int32_t requestedHeight, int32_t& imageWidth,
                                     int32_t& imageHeight, std::vector<uint8_t>& imageData)
{
    if (!clip_) return -1;
    const int32_t divisor = firstFrameDivisor(clip_->width(), requestedWidth, requestedHeight);
    // A negative size reads as 0. Division rounds down, so 1080 at divisor 16 gives 67 rows.
    const int32_t width = std::max(clip_->width(), 0) / divisor;
    const int32_t height = std::max(clip_->height(), 0) / divisor;
    // Set before decoding, so the caller sees these sizes even when the decode fails and imageData
    // is left as it was.
    imageWidth = width;
    imageHeight = height;

    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // aligned_alloc wants a size that is a multiple of the alignment, so 60 bytes become 64; the
    // minimum of 16 avoids a request for zero bytes. The decoder is told the unpadded size.
    const std::size_t padded = std::max<std::size_t>((size + 15) / 16 * 16, 16);
    std::unique_ptr<uint8_t, AlignedFree> buffer(static_cast<uint8_t*>(std::aligned_alloc(16, padded)));
    if (!buffer) {
        std::printf("Failed to allocate %d bytes of memory for output image\n", static_cast<int>(size));
        return -2;
    }
    std::printf("Decoding image at %d x %d\n", width, height);
    r3d::DecodeRequest request;
    request.decodeMode = decodeModeFor(divisor);
    request.pixelType = r3d::kPixelTypeBgra8;
    request.buffer = buffer.get();
    request.bufferSize = size;
    request.bytesPerRow = static_cast<std::size_t>(width) * 4;
    const int32_t status = clip_->decodeVideoFrame(0, request);
    if (status != 0) {
        std::printf("Decode failed?\n");
        return status;
    }
    imageData.assign(buffer.get(), buffer.get() + size);
    return 0;
}

// Reads the camera's date and time as local time in this machine's time zone and converts them to
// UTC. On a machine at UTC+8, "093000" becomes 01:30:00 of the same day. When the text cannot be
// read that way, the digits are only given separators and no zone shift is applied.
int32_t R3dDecoder::toUtcCreationDate(const std::string& localDate, const std::string& localTime, std::string& out)
{
    const std::string text = localDate + " " + localTime;
    std::cout << "strTime: " << text << std::endl;
    std::tm local{};
    const char* end = ::strptime(text.c_str(), "%Y%m%d %H%M%S", &local);
    // strptime stops at the first character it cannot use, so only reaching the terminator proves
    // the whole text matched.
    if (end && *end == '\0') {
        // A negative value makes mktime decide for itself whether daylight saving time applied at
        // that moment.
        local.tm_isdst = -1;
        const time_t instant = std::mktime(&local);
        std::tm utc{};
        // -1 is how mktime reports failure, so it goes to the fallback below.
        if (instant != static_cast<time_t>(-1) && ::gmtime_r(&instant, &utc)) {
            char localText[32];
            char utcText[32];
            std::strftime(localText, sizeof localText, "%Y-%m-%d %H:%M:%S", &local);
            std::strftime(utcText, sizeof utcText, "%Y-%m-%d %H:%M:%S", &utc);
            std::cout << "本地时间: " << localText << std::endl;
            std::cout << "0时区时间: " << utcText << std::endl;
            out = utcText;
            return 0;
        }
    }
    std::cerr << "解析异常: " << "cannot read \"" << text << "\" as %Y%m%d %H%M%S" << std::endl;
    std::string date = localDate;
    std::string time = localTime;
    // Only the length is tested; text of another length is passed through unchanged.
    if (date.size() == 8) date = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
    if (time.size() == 6) time = time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 2);
    out = date + " " + time;
    // A lone blank means that both inputs were empty, the one case reported as -1.
    return out == " " ? -1 : 0;
}

std::string R3dDecoder::clipFileName(const std::string& originalFilename, const std::string& fallback)
{
    std::string name = originalFilename;
    // Windows separators are unified first because on Linux a backslash is an ordinary character:
    // "D:\a\b.R3D" would otherwise count as one file name instead of "b.R3D".
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::string leaf = std::filesystem::path(name).filename().string();
    // Empty and dot names would point at a folder rather than a file, so the fallback replaces
    // them.
    if (leaf.empty() || leaf == "." || leaf == "..") return fallback;
    return leaf;
}

// Fills the record in stages: file facts, sibling parts, dates, timing, tracks, metadata and
// finally the picture. A clip that did not open returns its stored code before the record is
// touched.
int R3dDecoder::getMediaFileInfo(std::shared_ptr<MediaFileInfo> info, int firstFrameWidth, int firstFrameHeight,
                                 bool readAudioTC, MXFImportAudioType mxfImportAudioType)
{
    LOG_INFO("start get {} Info: {}x{}, readAudioTc: {}, mxfType: {}", path_, firstFrameWidth, firstFrameHeight,
             readAudioTC, static_cast<int>(mxfImportAudioType));
    if (errorCode_ != 0 || !clip_ || !info) {
        LOG_INFO("error_code: {}, r3d: {}", errorCode_, path_);
        std::string reason;
        // The lower range must be tested first, since -20005 also satisfies the next condition.
        // Here -20005 is reported as load status 5.
        if (errorCode_ <= -20000) {
            reason = fmt::format("the clip did not load (status {})", -errorCode_ - 20000);
        } else if (errorCode_ <= -10000) {
            SdkState& s = sdkState();
            std::lock_guard lock(s.mutex);
            // The reason is read from the shared state now, not when the decoder was built, and
            // may be empty if Init has succeeded since.
            reason = s.reason.empty() ? "the R3D SDK is not initialised" : s.reason;
        } else {
            reason = "no record";
        }
        LOG_WARN("R3D_IMPORT_FAILED path: {} errorCode: {} reason: {}", path_, errorCode_, reason);
        return errorCode_ != 0 ? errorCode_ : -1;
    }
    MediaFileInfo& record = *info;
    r3d::Clip& clip = *clip_;

    fillFileBaseInfo(path_, record);
    record.fileType = MediaFileType::Movie;
    record.fileContainerType = "Redcode";

    const std::size_t parts = clip.fileCount();
    // At least one track is created even if the clip reports none, because front() is used further
    // down.
    record.videoTracks.assign(std::max<std::size_t>(clip.videoTrackCount(), 1), VideoTrack{});

    const std::string parent = GetParentPath(path_);
    const std::string parentLower = lower(parent);
    // A clip counts as a folder clip when it has several parts or when its folder name ends in
    // ".rdc" in any letter case.
    if (parts > 1 || (parentLower.size() >= 4 && parentLower.compare(parentLower.size() - 4, 4, ".rdc") == 0)) {
        record.r3dReelIDFull = parent;
        record.r3dFileListCount = static_cast<int16_t>(parts);
        // The clip's own name for itself, kept inside its folder whatever the metadata says.
        record.file = clipFileName(clip.metadataText("original_filename"), record.file);
        record.sourceURL = (std::filesystem::path(parent) / record.file).string();
        // A bare file name has no parent, and an empty path cannot be listed, so the current
        // folder stands in.
        const std::filesystem::path folder = parent.empty() ? std::filesystem::path(".") : std::filesystem::path(parent);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string extension = entry.path().extension().string();
            std::cout << "File: " << entry.path().string() << " extension: " << extension
                      << " fileName: " << entry.path().filename().string() << std::endl;
            std::cout << "file extension: " << lower(extension) << std::endl;
            std::error_code ec;
            // The opened file is skipped so that only the sizes of its sibling parts are added. If
            // the comparison fails, equivalent returns false and the file is counted.
            if (lower(extension) == ".r3d" && !std::filesystem::equivalent(entry.path(), path_, ec))
                record.fileSize += getFileSize(entry.path().string());
        }
    }

    std::string utc;
    const std::string localDate = clip.metadataText("local_date");
    const std::string localTime = clip.metadataText("local_time");
    toUtcCreationDate(localDate, localTime, utc);
    record.originalCreationDate = utc;
    // The raw date keeps the camera's local time, without the shift to UTC, and is set only when
    // both texts have their full length.
    if (localDate.size() == 8 && localTime.size() == 6)
        record.rawOriginalCreationDate = localDate.substr(0, 4) + "-" + localDate.substr(4, 2) + "-" +
                                         localDate.substr(6, 2) + " " + localTime.substr(0, 2) + ":" +
                                         localTime.substr(2, 2) + ":" + localTime.substr(4, 2);
    record.uniqueDeviceID = withoutWhitespace("RED" + clip.metadataText("camera_model") + clip.metadataText("camera_pin"));

    record.frameRate = clip.videoFrameRate();
    const float frames = static_cast<float>(clip.videoFrameCount());
    // 240 frames at 24 per second give 10 seconds; a rate of zero gives a duration of 0 instead of
    // a division by zero.
    record.fileDuration = record.frameRate > 0 ? frames / record.frameRate : 0.0f;
    record.timeCode.fileTC = clip.timecodeOfFirstFrame();
    record.timeCode.fileTcFPS = clip.timecodeFrameRate();

    VideoTrack& video = record.videoTracks.front();
    video.trackNumber = video.sourceTrackID = video.mediaTrackID = 1;
    video.codecName = clip.metadataText("redcode");
    video.fourCC = "REDC";
    video.videoWidth = video.displayWidth = clip.width();
    video.videoHeight = video.displayHeight = clip.height();
    video.frameRate = record.frameRate;
    video.timeRange = {0.0, record.fileDuration};

    // All channels go into a single audio track, whose ID 2 follows the video track's 1. A clip
    // without sound gets no audio track.
    if (const std::size_t channels = clip.audioChannelCount(); channels > 0) {
        AudioTrack audio;
        audio.trackNumber = 1;
        audio.sourceTrackID = audio.mediaTrackID = 2;
        audio.codecName = "LPCM";
        audio.fourCC = "lpcm";
        audio.timeRange = {0.0, record.fileDuration};
        audio.channelCount = static_cast<int16_t>(channels);
        audio.sampleRate = static_cast<int32_t>(clip.metadataInt("samplerate"));
        audio.bitDepth = static_cast<int16_t>(clip.metadataInt("sample_size"));
        record.audioTracks.push_back(std::move(audio));
    }

    // Assigning by key means that a repeated key keeps its last text.
    for (std::size_t i = 0, n = clip.metadataCount(); i < n; ++i) record.mateData[clip.metadataKeyAt(i)] = clip.metadataTextAt(i);

    // A failed picture is only logged: the import still succeeds with the metadata gathered so
    // far.
    const int32_t frameResult = decodeFirstFrame(firstFrameWidth, firstFrameHeight, record.imageWidth,
                                                 record.imageHeight, record.imageData);
    LOG_INFO("{} get first frame: {}   width: {}, height: {}", path_, frameResult, record.imageWidth,
             record.imageHeight);

    LOG_INFO("get {} Info, error_code: {}", path_, errorCode_);
    const AudioTrack* audio = record.audioTracks.empty() ? nullptr : &record.audioTracks.front();
    LOG_INFO("{}: duration: {}, fileTC: {}, audioTC: {}, video: {}x{} {} audio: {}x{} {}, {}", path_,
             record.fileDuration, record.timeCode.fileTC, record.timeCode.audioTC, video.videoWidth,
             video.videoHeight, record.frameRate, audio ? audio->channelCount : 0, audio ? audio->sampleRate : 0,
             audio ? audio->bitDepth : 0, record.timeCode.fileTcFPS);
    // This is 0 here, as any other value returned near the top.
    return errorCode_;
}
