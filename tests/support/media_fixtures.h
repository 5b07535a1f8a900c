#pragma once
// Media fixtures made at test time: a temporary folder, little- and big-endian byte
// builders for RIFF/RF64 chunks and ISO base media boxes, running ffmpeg (or any
// program) without a shell, and capturing the library log.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fixtures {

// A fresh folder below the system's temporary folder (TMPDIR, else /tmp), kept:
// the caller removes it. Throws std::runtime_error when none can be made.
std::string makeTempFolder();

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

bool writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);
// Writes a shell-free executable script (text beginning with "#!") and marks it executable.
bool writeExecutable(const std::string& path, std::string_view text);
// The end of a fake tool's script that hangs: it sleeps for 30 s under the script's
// process number, or until the thread that started it, and so the test's process,
// is gone. A parent already gone before the death signal was asked for would send
// none, so the sleep starts only under the parent the script began with.
inline constexpr const char* kHangUntilTheTestEnds =
    "exec setpriv --pdeathsig KILL sh -c '[ \"$(cut -d \" \" -f 4 /proc/$$/stat)\" = \"$1\" ] && exec sleep 30' "
    "sh \"$PPID\"";

// Runs argv[0] (searched on PATH) with the arguments, stdin from /dev/null; it ends with
// the thread that runs it, and so with the test's process. Returns the exit code (127
// for a program that is not found, as a shell does), or -1 when it could not run or did
// not end by itself. output, when given, receives stdout and stderr.
int runProcess(const std::vector<std::string>& argv, std::string* output = nullptr);

bool haveProgram(const std::string& name);
// "ffmpeg -hide_banner -loglevel error -nostdin -y" followed by args; true on exit code 0.
bool runFfmpeg(const std::vector<std::string>& args, std::string* output = nullptr);

// A camera clip for sync tests: a MOV with a 25 fps test picture (MPEG-4) of
// `size` ("160x120") and a stereo 440 Hz 48 kHz PCM track, 4 seconds long,
// starting at `timecode`. True when ffmpeg made it.
bool makeCameraClip(const std::string& path, const std::string& timecode, const std::string& size = "160x120");
// A recorder's broadcast-wave file at 25 fps from 09:59:59:00, 10 seconds of
// mono 48 kHz silence: it covers clips that start at 10:00:00:00.
bool makeRecorderWave(const std::string& path);

// Byte builders.
void putLE16(std::string& out, uint16_t v);
void putLE32(std::string& out, uint32_t v);
void putLE64(std::string& out, uint64_t v);
void putBE32(std::string& out, uint32_t v);
void putBE64(std::string& out, uint64_t v);
std::string le32(uint32_t v);
std::string le64(uint64_t v);

// RIFF: a chunk with its identifier, 32-bit size, payload and pad byte (when pad is
// set and the payload is odd). chunkDeclared writes declaredSize in place of the
// payload's size (for lying or 0xFFFFFFFF sizes) and adds no pad.
std::string chunk(std::string_view id, std::string_view payload, bool pad = true);
std::string chunkDeclared(std::string_view id, uint32_t declaredSize, std::string_view payload);

std::string fmtPayload(uint32_t sampleRate, uint16_t channels = 1, uint16_t bitsPerSample = 16);
// bext: description (at most 256 bytes) and time reference at 338; size >= 346.
std::string bextPayload(std::string_view description, uint64_t timeReference, size_t size = 602);
std::string ds64Payload(uint64_t riffSize, uint64_t dataSize, uint64_t sampleCount,
                        const std::vector<std::pair<std::string, uint64_t>>& table = {});
std::string ixmlDocument(std::string_view speedChildren, std::string_view more = {});

// "RIFF" (or form) + size + "WAVE" + chunks. The size defaults to 4 + chunks.
std::string riffWave(std::string_view chunks, std::string_view form = "RIFF",
                     std::optional<uint32_t> riffSize = std::nullopt);

// A complete broadcast-wave file: fmt, bext (when description is given), iXML (when
// given) and data of the given bytes.
struct WaveSpec {
    uint32_t sampleRate = 48000;
    uint16_t channels = 1;
    uint16_t bits = 16;
    std::optional<std::string> bextDescription = std::string();
    uint64_t timeReference = 0;
    std::optional<std::string> ixml;
    size_t dataBytes = 960;
};
std::string broadcastWave(const WaveSpec& spec);

// ISO base media: a box with a 32-bit size, with a 64-bit size, and a full box
// (version and flags 0 before the payload).
std::string box(std::string_view type, std::string_view payload);
std::string box64(std::string_view type, std::string_view payload);
std::string fullBox(std::string_view type, std::string_view payload);

// Collects what the library logs in this process while it lives (creates the library
// logger when needed). Tests read what they logged here, never the log file: the
// cases of a program run side by side on one file, and it rotates.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const;
    bool contains(std::string_view part) const { return text().find(part) != std::string::npos; }
    // How many of the captured lines hold the text.
    int countLines(std::string_view part) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fixtures
