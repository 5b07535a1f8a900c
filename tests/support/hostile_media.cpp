/*
 * Damages copies of media bytes and runs imports while counting their callbacks. The size and code
 * edits find their targets by plain byte search, not by parsing, so a match inside media data is
 * changed too. importAndWait gathers results in a state guarded by a mutex and turns to
 * releaseFifoReaders when no finish comes in time.
 */
#include "hostile_media.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "vantor.h"

#include "media_fixtures.h"

namespace hostile {

namespace {

// A small linear congruential generator: the same noise on every machine.
struct Noise {
    uint32_t state;
    char next()
    {
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. Seed 1 steps to 1103527590, which gives byte 65.
        return static_cast<char>(state >> 24);
    }
};

// The search starts at 4 so that four bytes exist before a match. put must append exactly four
// bytes, or the rest of the copy would shift.
template <typename Put>
std::string withSizeBefore(std::string_view bytes, std::string_view code, Put put)
{
    std::string out(bytes);
    for (size_t at = out.find(code, 4); at != std::string::npos; at = out.find(code, at + 4)) {
        std::string size;
        put(size);
        out.replace(at - 4, 4, size);
    }
    return out;
}

}  // namespace

std::string truncated(std::string_view bytes, size_t size)
{
    return std::string(bytes.substr(0, size));
}

std::string bitFlipped(std::string_view bytes, size_t from, size_t stride)
{
    std::string out(bytes);
    // The flipped bit moves with the position: the defaults flip bit 0 of byte 32, bit 5 of byte
    // 93 and bit 2 of byte 154. stride must be above 0, or the loop would not advance.
    for (size_t i = from; i < out.size(); i += stride) out[i] = static_cast<char>(out[i] ^ (1 << (i % 8)));
    return out;
}

std::string zeroed(std::string_view bytes, size_t from, size_t to)
{
    std::string out(bytes);
    for (size_t i = from; i < to && i < out.size(); ++i) out[i] = '\0';
    return out;
}

std::string noiseAfter(std::string_view bytes, size_t header, uint32_t seed)
{
    std::string out(bytes);
    Noise noise{seed};
    for (size_t i = header; i < out.size(); ++i) out[i] = noise.next();
    return out;
}

std::string doubledTail(std::string_view bytes)
{
    return std::string(bytes) + std::string(bytes.substr(bytes.size() / 2));
}

std::string withBoxSize(std::string_view bytes, std::string_view code, uint32_t size)
{
    return withSizeBefore(bytes, code, [&](std::string& out) { fixtures::putBE32(out, size); });
}

std::string withChunkSize(std::string_view bytes, std::string_view code, uint32_t size)
{
    // A RIFF chunk's size follows its code.
    std::string out(bytes);
    // The bound keeps the four size bytes inside the copy; a code too close to the end stops the
    // loop.
    for (size_t at = out.find(code); at != std::string::npos && at + 8 <= out.size(); at = out.find(code, at + 8))
        out.replace(at + 4, 4, fixtures::le32(size));
    return out;
}

std::string withCode(std::string_view bytes, std::string_view from, std::string_view to)
{
    std::string out(bytes);
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
        out.replace(at, from.size(), to);
    return out;
}

ImportReport importAndWait(Vantor& v, const std::vector<std::string>& paths, std::chrono::seconds patience)
{
    // Shared with the callbacks, which may still come after a wait that ran out.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        ImportReport report;
    };
    const auto state = std::make_shared<State>();
    v.importFiles(
        paths,
        [state](std::shared_ptr<MediaFileInfo> r) {
            std::lock_guard lock(state->mutex);
            if (r) ++state->report.records[r->sourceURL];
            else ++state->report.empty;
        },
        [state] {
            std::lock_guard lock(state->mutex);
            ++state->report.finishes;
            state->changed.notify_all();
        });
    // Locked only after importFiles returns, so callbacks that run during the call can take the
    // mutex. The predicate is tested before sleeping, so an earlier finish is not missed.
    std::unique_lock lock(state->mutex);
    if (!state->changed.wait_for(lock, patience, [&] { return state->report.finishes > 0; })) {
        for (const auto& path : paths) releaseFifoReaders(path);
        return state->report;
    }
    lock.unlock();
    // The mutex is free during the pause so that a second finish can be counted before the report
    // is copied.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a second finish would come right away
    lock.lock();
    state->report.finished = true;
    return state->report;
}

void releaseFifoReaders(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    // Without O_NONBLOCK this open would itself block when no reader is waiting. Closing the only
    // writer gives the reader its end of file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
}

std::string unknownCodecWave(uint16_t channels)
{
    std::string fmt;
    fixtures::putLE16(fmt, 0x3039);  // no such format
    fixtures::putLE16(fmt, channels);
    fixtures::putLE32(fmt, 48000);
    fixtures::putLE32(fmt, 48000u * channels * 2);
    // Bytes per sample frame: 2 channels give 4, and the data below then holds 40 frames in 160
    // bytes.
    fixtures::putLE16(fmt, static_cast<uint16_t>(channels * 2));
    fixtures::putLE16(fmt, 16);
    std::string data(size_t{channels} * 2 * 40, '\0');
    Noise noise{12345};
    for (char& c : data) c = noise.next();
    return fixtures::riffWave(fixtures::chunk("fmt ", fmt) + fixtures::chunk("data", data));
}

}  // namespace hostile
