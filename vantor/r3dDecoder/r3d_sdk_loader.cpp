/*
 * Wraps a table of C functions, fetched at run time from a shared library, in the Sdk and Clip
 * interfaces. loadR3dSdk finds the folder, opens the library, checks the table and returns a
 * BridgeSdk, whose openClip makes BridgeClip objects that forward their calls through the same
 * table. The library handle is a shared_ptr held by the BridgeSdk and by every clip, so the
 * library stays loaded until the last of them is gone. loadR3dSdk does not call initialize; that
 * is left to the caller.
 */
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "r3dDecoder/r3d_bridge_abi.h"
#include "r3dDecoder/r3d_sdk.h"

namespace r3d {
namespace {

// A text answer of the bridge, retried once with the length it asked for.
std::string readText(const std::function<size_t(char*, size_t)>& query)
{
    std::vector<char> buffer(256, '\0');
    size_t length = query(buffer.data(), buffer.size());
    // The length leaves out the terminating NUL, so an answer of exactly 256 does not fit in 256
    // bytes either. An answer of 300 leads to a buffer of 301 bytes and a second query.
    if (length >= buffer.size()) {
        buffer.assign(length + 1, '\0');
        length = query(buffer.data(), buffer.size());
        // No third query is made: if the second answer is 400 for a buffer of 301 bytes, the text
        // is cut to 300.
        if (length >= buffer.size()) length = buffer.size() - 1;
    }
    // A bridge that fills the whole buffer without a terminating NUL still gives a bounded text.
    return std::string(buffer.data(), std::min(length, ::strnlen(buffer.data(), buffer.size())));
}

bool complete(const VantorR3dBridge* b)
{
    // The order matters: version and size are tested before the function pointers, so a table
    // shorter than this struct is refused before its later fields are read. A larger size with the
    // same version is accepted. Since every pointer is tested here, the classes below call through
    // the table without null checks.
    return b && b->version == VANTOR_R3D_BRIDGE_VERSION && b->size >= sizeof(VantorR3dBridge) && b->initialize &&
           b->finalize && b->openClip && b->closeClip && b->fileCount && b->videoTrackCount && b->width &&
           b->height && b->videoFrameRate && b->videoFrameCount && b->timecodeOfFirstFrame &&
           b->timecodeFrameRate && b->audioChannelCount && b->metadataText && b->metadataInt && b->metadataCount &&
           b->metadataKeyAt && b->metadataTextAt && b->decodeVideoFrame;
}

class BridgeClip : public Clip {
public:
    BridgeClip(std::shared_ptr<void> library, const VantorR3dBridge* bridge, const std::string& path)
        : library_(std::move(library)), b_(bridge)
    {
        // Preset so that a bridge which returns no handle and leaves status alone still reports a
        // failure.
        int32_t status = kStatusClipOpenFailed;
        clip_ = b_->openClip(path.c_str(), &status);
        // A null handle never counts as loaded: status 0 without a handle becomes
        // kStatusClipOpenFailed. A handle that comes with a non-zero status is kept, and is still
        // closed by the destructor.
        status_ = clip_ ? status : (status != 0 ? status : kStatusClipOpenFailed);
    }
    ~BridgeClip() override
    {
        // The destructor body runs before the members are destroyed, so library_ still keeps the
        // library loaded during closeClip.
        if (clip_) b_->closeClip(clip_);
    }

    int32_t loadStatus() const override { return status_; }
    // The getters test the handle, not status_: a null handle must not reach the bridge, while a
    // clip with a failed status but a handle is still asked.
    std::size_t fileCount() const override { return clip_ ? b_->fileCount(clip_) : 0; }
    std::size_t videoTrackCount() const override { return clip_ ? b_->videoTrackCount(clip_) : 0; }
    int32_t width() const override { return clip_ ? b_->width(clip_) : 0; }
    int32_t height() const override { return clip_ ? b_->height(clip_) : 0; }
    float videoFrameRate() const override { return clip_ ? b_->videoFrameRate(clip_) : 0.0f; }
    uint64_t videoFrameCount() const override { return clip_ ? b_->videoFrameCount(clip_) : 0; }
    std::string timecodeOfFirstFrame() const override
    {
        if (!clip_) return {};
        return readText([&](char* out, size_t size) { return b_->timecodeOfFirstFrame(clip_, out, size); });
    }
    float timecodeFrameRate() const override { return clip_ ? b_->timecodeFrameRate(clip_) : 0.0f; }
    std::size_t audioChannelCount() const override { return clip_ ? b_->audioChannelCount(clip_) : 0; }
    std::string metadataText(const std::string& key) const override
    {
        if (!clip_) return {};
        return readText([&](char* out, size_t size) { return b_->metadataText(clip_, key.c_str(), out, size); });
    }
    int64_t metadataInt(const std::string& key) const override
    {
        return clip_ ? b_->metadataInt(clip_, key.c_str()) : 0;
    }
    std::size_t metadataCount() const override { return clip_ ? b_->metadataCount(clip_) : 0; }
    std::string metadataKeyAt(std::size_t index) const override
    {
        if (!clip_) return {};
        return readText([&](char* out, size_t size) { return b_->metadataKeyAt(clip_, index, out, size); });
    }
    std::string metadataTextAt(std::size_t index) const override
    {
        if (!clip_) return {};
        return readText([&](char* out, size_t size) { return b_->metadataTextAt(clip_, index, out, size); });
    }
    int32_t decodeVideoFrame(uint64_t frame, const DecodeRequest& r) override
    {
        if (!clip_) return kStatusClipOpenFailed;
        return b_->decodeVideoFrame(clip_, frame, r.decodeMode, r.pixelType, r.buffer, r.bufferSize, r.bytesPerRow);
    }

private:
    std::shared_ptr<void> library_;  // keeps the bridge loaded while the clip lives
    const VantorR3dBridge* b_;
    void* clip_ = nullptr;
    int32_t status_ = kStatusClipOpenFailed;
};

class BridgeSdk : public Sdk {
public:
    BridgeSdk(std::shared_ptr<void> library, const VantorR3dBridge* bridge, std::string folder)
        : library_(std::move(library)), b_(bridge), folder_(std::move(folder))
    {
    }

    int32_t initialize() override { return b_->initialize(folder_.c_str()); }
    void finalize() override { b_->finalize(); }
    std::unique_ptr<Clip> openClip(const std::string& path) override
    {
        return std::make_unique<BridgeClip>(library_, b_, path);
    }

private:
    // Copied into each clip, so a clip may outlive this object. Destroying this object does not
    // call finalize; the owner has to do so.
    std::shared_ptr<void> library_;
    const VantorR3dBridge* b_;
    std::string folder_;
};

}  // namespace

std::shared_ptr<Sdk> loadR3dSdk(int32_t& status, std::string& reason)
{
    // Set first because each failure up to and including dlopen reports this status; only an
    // unusable table reports another.
    status = kStatusLibraryNotFound;
    const char* folder = std::getenv(kSdkPathVariable);
    if (!folder || !*folder) {
        reason = std::string(kSdkPathVariable) + " is not set";
        return nullptr;
    }
    const std::filesystem::path dir(folder);
    if (!dir.is_absolute()) {
        // A relative folder would resolve against the working directory.
        reason = std::string(kSdkPathVariable) + " is not an absolute path: " + folder;
        return nullptr;
    }
    const std::filesystem::path file = dir / kR3dBridgeLibrary;
    std::error_code ec;
    // The error_code overload does not throw, so a folder that cannot be read ends in the same
    // null return as a missing file.
    if (!std::filesystem::is_regular_file(file, ec)) {
        reason = "no " + std::string(kR3dBridgeLibrary) + " in " + dir.string();
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here, where a reason can be given, and not at a
    // later call into the bridge.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message once read, so it is called a single time and the result kept.
        const char* error = ::dlerror();
        reason = "cannot load " + file.string() + ": " + (error ? error : "unknown error");
        return nullptr;
    }
    // From here on the handle is owned, so the return for an unusable table unloads the library
    // too.
    std::shared_ptr<void> library(handle, [](void* h) { ::dlclose(h); });
    auto entry = reinterpret_cast<VantorR3dBridgeEntry>(::dlsym(handle, VANTOR_R3D_BRIDGE_ENTRY));
    const VantorR3dBridge* bridge = entry ? entry() : nullptr;
    if (!complete(bridge)) {
        status = kStatusLibraryInvalid;
        reason = file.string() + " has no usable " + VANTOR_R3D_BRIDGE_ENTRY + " table";
        return nullptr;
    }
    status = 0;
    reason.clear();
    return std::make_shared<BridgeSdk>(std::move(library), bridge, dir.string());
}

}  // namespace r3d
