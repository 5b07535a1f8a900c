/*
 * Asks the MediaInfo library for a file's duration, without linking against it. The first call
 * loads the library and resolves its functions into one table that the whole process shares; later
 * calls reuse that table, even when loading failed. For each file a handle is created, the path is
 * opened directly or, if that fails, its bytes are fed through buffers, and the duration text is
 * copied out before the handle is closed. The text is then parsed strictly, and only a positive
 * result reaches the caller.
 */
#include "define/mediainfo_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <vector>

#include <dlfcn.h>

#include <MediaInfoDLL/MediaInfoDLL.h>

#include "define/byte_source.h"
#include "define/executable_dir.h"
#include "define/log.h"

namespace {

constexpr const char* kLibraryName = "libmediainfo.so.0";

// The handle-based functions of the library, resolved once for the whole process.
struct MediaInfoLibrary {
    // The module is not unloaded, because the pointers below are valid only while it stays loaded.
    void* module = nullptr;
    MEDIAINFO_New create = nullptr;
    MEDIAINFO_Open open = nullptr;
    MEDIAINFO_Get get = nullptr;
    MEDIAINFO_Close close = nullptr;
    MEDIAINFO_Delete destroy = nullptr;
    MEDIAINFO_Option option = nullptr;
    MEDIAINFO_Open_Buffer_Init bufferInit = nullptr;
    MEDIAINFO_Open_Buffer_Continue bufferContinue = nullptr;
    MEDIAINFO_Open_Buffer_Continue_GoTo_Get bufferGoTo = nullptr;
    MEDIAINFO_Open_Buffer_Finalize bufferFinalize = nullptr;

    // Kept apart from loaded(): a library lacking these functions can still open files by path,
    // and only the buffer fallback is lost.
    bool canReadBuffers() const { return bufferInit && bufferContinue && bufferGoTo && bufferFinalize; }

    bool loaded() const { return create && open && get && close && destroy; }
};

template <typename T>
T symbol(void* module, const char* name)
{
    // dlsym gives null for a missing name; loaded() and canReadBuffers() rely on that instead of
    // checking each lookup here.
    return reinterpret_cast<T>(::dlsym(module, name));
}

// The application's own folders first, then the system's search path. A bare name
// never makes dlopen look in the working directory.
std::vector<std::string> candidatePaths()
{
    std::vector<std::string> paths;
    const std::string dir = executableDir();
    if (!dir.empty()) {
        paths.push_back(dir + "/" + kLibraryName);
        paths.push_back(dir + "/../lib/" + kLibraryName);
    }
    paths.emplace_back(kLibraryName);
    return paths;
}

const MediaInfoLibrary& library()
{
    static MediaInfoLibrary lib;
    static std::once_flag once;
    // Concurrent first callers wait here until the table is filled. The early returns also count
    // as done, so a failed load is not tried again in this process.
    std::call_once(once, [] {
        for (const std::string& path : candidatePaths()) {
            // RTLD_NOW makes unresolved symbols fail here, where the next path can be tried,
            // rather than at a later call.
            lib.module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (lib.module) break;
        }
        if (!lib.module) {
            // This describes the last path tried, the bare name, since each failed dlopen replaces
            // the error before it.
            const char* error = ::dlerror();
            LOG_WARN("MEDIAINFO_NOT_FOUND library={} error={}", kLibraryName, error ? error : "unknown");
            return;
        }
        lib.create = symbol<MEDIAINFO_New>(lib.module, "MediaInfoA_New");
        lib.open = symbol<MEDIAINFO_Open>(lib.module, "MediaInfoA_Open");
        lib.get = symbol<MEDIAINFO_Get>(lib.module, "MediaInfoA_Get");
        lib.close = symbol<MEDIAINFO_Close>(lib.module, "MediaInfoA_Close");
        lib.destroy = symbol<MEDIAINFO_Delete>(lib.module, "MediaInfoA_Delete");
        lib.option = symbol<MEDIAINFO_Option>(lib.module, "MediaInfoA_Option");
        lib.bufferInit = symbol<MEDIAINFO_Open_Buffer_Init>(lib.module, "MediaInfoA_Open_Buffer_Init");
        lib.bufferContinue = symbol<MEDIAINFO_Open_Buffer_Continue>(lib.module, "MediaInfoA_Open_Buffer_Continue");
        lib.bufferGoTo =
            symbol<MEDIAINFO_Open_Buffer_Continue_GoTo_Get>(lib.module, "MediaInfoA_Open_Buffer_Continue_GoTo_Get");
        lib.bufferFinalize = symbol<MEDIAINFO_Open_Buffer_Finalize>(lib.module, "MediaInfoA_Open_Buffer_Finalize");
        if (!lib.loaded()) {
            LOG_WARN("MEDIAINFO_NOT_FOUND library={} error=missing functions", kLibraryName);
            return;
        }
        // Texts cross the narrow interface as UTF-8.
        if (lib.option) lib.option(nullptr, "CharSet", "UTF-8");
    });
    return lib;
}

// Feeds the file to the library through its buffer interface, following its seek
// requests. The library opens paths through the process locale, which cannot name
// every UTF-8 path (in the "C" locale no path outside ASCII opens); reading the
// bytes ourselves has no such limit.
bool openThroughBuffers(const MediaInfoLibrary& lib, void* handle, const std::string& path)
{
    media_bytes::FileSource file(path);
    if (!file.isOpen() || !lib.canReadBuffers()) return false;
    const uint64_t size = file.size();
    std::vector<unsigned char> buffer(1 << 16);
    uint64_t offset = 0;
    uint64_t fed = 0;
    // A 10 MiB file may be fed 40 + 64 = 104 MiB in total; the constant part leaves small files
    // room for repeated seeks.
    const uint64_t budget = 4 * size + (64u << 20);  // seeks may revisit data, but never without end
    lib.bufferInit(handle, size, 0);
    while (offset < size && fed < budget) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - offset));
        if (file.readAt(offset, buffer.data(), count) != media_bytes::ReadResult::Ok) break;
        fed += count;
        // Advanced before asking for a seek, so that with no request (-1) reading simply goes on
        // with the next chunk.
        offset += count;
        const size_t status = lib.bufferContinue(handle, buffer.data(), count);
        if (status & 0x08) break;  // finished
        const MediaInfo_int64u target = lib.bufferGoTo(handle);
        if (target != static_cast<MediaInfo_int64u>(-1)) {
            if (target >= size) break;
            offset = target;
            // Tells the library where the next bytes belong; without it they would be taken as
            // following the previous chunk.
            lib.bufferInit(handle, size, offset);
        }
    }
    lib.bufferFinalize(handle);
    // True means that the handle was opened and has to be closed, not that the whole file was
    // read: a failed read also ends up here.
    return true;
}

}  // namespace

bool isMediaInfoAvailable() { return library().loaded(); }

std::optional<double> parseMediaInfoDuration(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    double milliseconds = 0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale, so the point is the decimal sign everywhere. "5005" gives
    // 5.005 s, while "5005 ms" stops before the end and is refused. It also accepts "inf" and
    // "nan", hence the finite check. Negative numbers pass and are left to the caller.
    auto [ptr, ec] = std::from_chars(text.data(), end, milliseconds, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(milliseconds)) return std::nullopt;
    return milliseconds / 1000.0;
}

bool getDurationByMediaInfo(const std::string& path, double& duration)
{
    duration = 0;
    const MediaInfoLibrary& lib = library();
    if (!lib.loaded()) {
        LOG_WARN("MEDIAINFO_DURATION_SKIPPED path={} reason=library not available", path);
        return false;
    }

    std::string text;
    void* handle = lib.create();
    if (!handle) return false;
    // Open returns 0 on failure, and only then are the buffers tried.
    if (lib.open(handle, path.c_str()) != 0 || openThroughBuffers(lib, handle, path)) {
        const char* value = lib.get(handle, MediaInfo_Stream_General, 0, "Duration", MediaInfo_Info_Text,
                                    MediaInfo_Info_Name);
        // The text belongs to the library, so it is copied before close and destroy.
        if (value) text = value;
        lib.close(handle);
    }
    lib.destroy(handle);

    if (text.empty()) return false;
    auto seconds = parseMediaInfoDuration(text);
    if (!seconds) {
        LOG_ERROR("MEDIAINFO_DURATION_INVALID path={} text={}", path, text);
        return false;
    }
    // duration is still 0 here, as on the other failure paths.
    if (*seconds <= 0) return false;
    duration = *seconds;
    return true;
}
