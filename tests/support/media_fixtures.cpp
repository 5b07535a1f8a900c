/*
 * Makes test inputs and runs the programs that tests need. RIFF and box files are built as byte
 * strings from the inside out: a payload goes into a chunk or box, chunks go into riffWave, and
 * writeFile puts the result on disk. Clips come from ffmpeg by way of runProcess, which waits for
 * the program to end. LogCapture hangs an extra sink on the library's shared logger for its own
 * lifetime and reads back from its own stream.
 */
#include "media_fixtures.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include "define/log.h"

extern char** environ;

namespace fixtures {

std::string makeTempFolder()
{
    // mkdtemp replaces the six X in place, so the pattern must be a writable string, and it holds
    // the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "clavory-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

TempDir::TempDir() : path_(makeTempFolder()) {}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeExecutable(const std::string& path, std::string_view text)
{
    if (!writeFile(path, text)) return false;
    return ::chmod(path.c_str(), 0755) == 0;
}

int runProcess(const std::vector<std::string>& argv, std::string* output)
{
    if (argv.empty()) return -1;
    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps both ends out of programs that other threads start at the same time; a
    // stray copy of the write end would hold the read loop below open. The dup2 copies on stdout
    // and stderr do not carry the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);

    // The tool ends with the thread that runs it, and so with the test's process,
    // through the kernel's parent-death signal.
    std::vector<std::string> bound{"setpriv", "--pdeathsig", "KILL", "--"};
    // setpriv replaces itself with the program, so pid and the exit status belong to the program,
    // and a missing program shows up as setpriv's 127 rather than as a spawn error.
    bound.insert(bound.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (const std::string& a : bound) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    // The parent's write end has to be closed before reading, or read would never report the end
    // of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    char buffer[4096];
    // Drains the pipe before waiting, since a program that fills it would block and never exit.
    // Output is read even when the caller wants none.
    while (true) {
        ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (output) output->append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string paths = path ? path : "";
    size_t pos = 0;
    // For "/bin:/usr/bin" pos goes 0, 5, 14, and 14 is past the size of 13, which ends the loop.
    // Empty entries are skipped.
    while (pos <= paths.size()) {
        size_t end = paths.find(':', pos);
        if (end == std::string::npos) end = paths.size();
        const std::string dir = paths.substr(pos, end - pos);
        pos = end + 1;
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

bool makeCameraClip(const std::string& path, const std::string& timecode, const std::string& size)
{
    return runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25:duration=4", "-f", "lavfi", "-i",
                      "sine=frequency=440:sample_rate=48000:duration=4", "-ac", "2", "-c:v", "mpeg4", "-c:a",
                      "pcm_s16le", "-timecode", timecode, path});
}

bool makeRecorderWave(const std::string& path)
{
    WaveSpec wave;
    wave.bextDescription = "sSPEED=025.00-ND\r\n";
    // 9 * 3600 + 59 * 60 + 59 = 35999 seconds, counted in samples since midnight. Ten seconds of
    // sound reach 10:00:09, past the end of a four-second clip that starts at 10:00:00.
    wave.timeReference = uint64_t{35999} * 48000;  // 09:59:59:00
    wave.dataBytes = 10 * 48000 * 2;
    return writeFile(path, broadcastWave(wave));
}

bool runFfmpeg(const std::vector<std::string>& args, std::string* output)
{
    std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, output) == 0;
}

void putLE16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void putLE32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putLE64(std::string& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putBE32(std::string& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putBE64(std::string& out, uint64_t v)
{
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string le32(uint32_t v)
{
    std::string s;
    putLE32(s, v);
    return s;
}

std::string le64(uint64_t v)
{
    std::string s;
    putLE64(s, v);
    return s;
}

namespace {

// Forces exactly four bytes, since a shorter or longer identifier would shift all that follows:
// "fmt" becomes "fmt " and longer text is cut.
std::string fourCC(std::string_view id)
{
    std::string s(id.substr(0, 4));
    s.resize(4, ' ');
    return s;
}

}  // namespace

std::string chunk(std::string_view id, std::string_view payload, bool pad)
{
    std::string out = fourCC(id);
    putLE32(out, static_cast<uint32_t>(payload.size()));
    out.append(payload);
    // The pad byte is not counted in the size: a 3-byte payload gives size 3 and 12 bytes in all.
    if (pad && payload.size() % 2) out.push_back('\0');
    return out;
}

std::string chunkDeclared(std::string_view id, uint32_t declaredSize, std::string_view payload)
{
    std::string out = fourCC(id);
    putLE32(out, declaredSize);
    out.append(payload);
    return out;
}

std::string fmtPayload(uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample)
{
    const uint16_t blockAlign = static_cast<uint16_t>(channels * ((bitsPerSample + 7) / 8));
    std::string out;
    putLE16(out, 1);  // PCM
    putLE16(out, channels);
    putLE32(out, sampleRate);
    putLE32(out, sampleRate * blockAlign);
    putLE16(out, blockAlign);
    putLE16(out, bitsPerSample);
    return out;
}

std::string bextPayload(std::string_view description, uint64_t timeReference, size_t size)
{
    // The buffer has at least 346 bytes, 338 plus the 8 of the time reference, so both copies fit
    // even for a smaller size; the final resize then cuts it.
    std::string out(std::max<size_t>(size, 346), '\0');
    std::memcpy(out.data(), description.data(), std::min<size_t>(description.size(), 256));
    const std::string reference = le64(timeReference);
    std::memcpy(out.data() + 338, reference.data(), 8);
    out.resize(size);
    return out;
}

std::string ds64Payload(uint64_t riffSize, uint64_t dataSize, uint64_t sampleCount,
                        const std::vector<std::pair<std::string, uint64_t>>& table)
{
    std::string out;
    putLE64(out, riffSize);
    putLE64(out, dataSize);
    putLE64(out, sampleCount);
    putLE32(out, static_cast<uint32_t>(table.size()));
    for (const auto& [id, size] : table) {
        out += fourCC(id);
        putLE64(out, size);
    }
    return out;
}

std::string ixmlDocument(std::string_view speedChildren, std::string_view more)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML>\n";
    out += "<SPEED>";
    out += speedChildren;
    out += "</SPEED>\n";
    out += more;
    out += "</BWFXML>\n";
    return out;
}

std::string riffWave(std::string_view chunks, std::string_view form, std::optional<uint32_t> riffSize)
{
    std::string out = fourCC(form);
    // Counts "WAVE" but not the 8 bytes of identifier and size before it. The default WaveSpec has
    // 1602 bytes of chunks, giving 1606 here in a file of 1614.
    putLE32(out, riffSize.value_or(static_cast<uint32_t>(4 + chunks.size())));
    out += "WAVE";
    out.append(chunks);
    return out;
}

std::string broadcastWave(const WaveSpec& spec)
{
    std::string chunks = chunk("fmt ", fmtPayload(spec.sampleRate, spec.channels, spec.bits));
    // An empty description still makes a chunk; only nullopt leaves it out.
    if (spec.bextDescription) chunks += chunk("bext", bextPayload(*spec.bextDescription, spec.timeReference));
    if (spec.ixml) chunks += chunk("iXML", *spec.ixml);
    chunks += chunk("data", std::string(spec.dataBytes, '\0'));
    return riffWave(chunks);
}

std::string box(std::string_view type, std::string_view payload)
{
    std::string out;
    // Unlike a RIFF chunk, a box counts its own 8-byte header, so an empty one has size 8.
    putBE32(out, static_cast<uint32_t>(8 + payload.size()));
    out += fourCC(type);
    out.append(payload);
    return out;
}

std::string box64(std::string_view type, std::string_view payload)
{
    std::string out;
    // Size 1 says that the real size follows the type as 64 bits, which makes the header 16 bytes
    // long.
    putBE32(out, 1);
    out += fourCC(type);
    putBE64(out, 16 + payload.size());
    out.append(payload);
    return out;
}

std::string fullBox(std::string_view type, std::string_view payload)
{
    return box(type, std::string(4, '\0') + std::string(payload));
}

// The sink keeps only a reference to the stream, so the stream is declared first and destroyed
// last.
struct LogCapture::Impl {
    std::shared_ptr<std::ostringstream> stream = std::make_shared<std::ostringstream>();
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink;
    std::shared_ptr<spdlog::logger> logger;
};

LogCapture::LogCapture() : impl_(std::make_unique<Impl>())
{
    initLogger();
    impl_->logger = Log::logger();
    if (!impl_->logger) return;
    impl_->sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(*impl_->stream, true);
    impl_->sink->set_pattern("[%l] %v");
    impl_->logger->sinks().push_back(impl_->sink);
}

LogCapture::~LogCapture()
{
    if (!impl_->logger) return;
    auto& sinks = impl_->logger->sinks();
    // Removes by pointer, so other sinks stay. It must happen before impl_ goes, because the
    // logger shares the sink and would write to a destroyed stream.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), impl_->sink), sinks.end());
}

std::string LogCapture::text() const
{
    if (impl_->logger) impl_->logger->flush();
    return impl_->stream->str();
}

int LogCapture::countLines(std::string_view part) const
{
    std::istringstream in(text());
    int count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) ++count;
    return count;
}

}  // namespace fixtures
