// The audio MOV writer on media made with ffmpeg: one audio track of a camera file
// copied into MOV (checked with ffprobe and stream hashes), the start shift, an
// opaque codec with its sample description carried over, and failures that leave
// nothing behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audiomov/audio_mov_writer.h"
#include "media_fixtures.h"

using namespace fixtures;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// --- An independent reading of the MOV structure, to check what the writer made. ---

struct Box {
    std::string type;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t end() const { return offset + size; }
};

uint64_t bigEndian(const std::string& bytes, uint64_t at, int count)
{
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return v;
}

// The boxes of [begin, end); throws unless they fill the range exactly.
std::vector<Box> boxesIn(const std::string& bytes, uint64_t begin, uint64_t end)
{
    std::vector<Box> out;
    while (begin < end) {
        if (end - begin < 8) throw std::runtime_error("box header cut off");
        uint64_t size = bigEndian(bytes, begin, 4);
        if (size == 1) size = bigEndian(bytes, begin + 8, 8);
        if (size < 8 || size > end - begin) throw std::runtime_error("box size does not fit its parent");
        out.push_back({bytes.substr(begin + 4, 4), begin, size});
        begin += size;
    }
    return out;
}

Box childOf(const std::string& bytes, const Box& parent, const std::string& type)
{
    for (const Box& b : boxesIn(bytes, parent.offset + 8, parent.end()))
        if (b.type == type) return b;
    throw std::runtime_error("no " + type + " in " + parent.type);
}

// moov, trak, mdia, minf, stbl, stsd and the sample entry of the n-th track with the handler.
std::vector<Box> trackPath(const std::string& bytes, const std::string& handler, int n)
{
    Box moov;
    for (const Box& b : boxesIn(bytes, 0, bytes.size()))
        if (b.type == "moov") moov = b;
    for (const Box& trak : boxesIn(bytes, moov.offset + 8, moov.end())) {
        if (trak.type != "trak") continue;
        const Box mdia = childOf(bytes, trak, "mdia");
        if (bytes.substr(childOf(bytes, mdia, "hdlr").offset + 16, 4) != handler || n-- > 0) continue;
        const Box minf = childOf(bytes, mdia, "minf");
        const Box stbl = childOf(bytes, minf, "stbl");
        const Box stsd = childOf(bytes, stbl, "stsd");
        const std::vector<Box> entries = boxesIn(bytes, stsd.offset + 16, stsd.end());
        if (entries.size() != 1) throw std::runtime_error("not one sample entry");
        return {moov, trak, mdia, minf, stbl, stsd, entries.front()};
    }
    throw std::runtime_error("no such " + handler + " track");
}

std::vector<Box> soundPath(const std::string& bytes, int n) { return trackPath(bytes, "soun", n); }

std::string sampleEntry(const std::string& bytes, int n)
{
    const Box entry = soundPath(bytes, n).back();
    return bytes.substr(entry.offset, entry.size);
}

void writeBE32(std::string& bytes, uint64_t at, uint32_t v)
{
    std::string be;
    putBE32(be, v);
    bytes.replace(at, 4, be);
}

// A copy of a MOV (movie box last) whose n-th sound track has a codec FFmpeg does not
// know ("zzzz"), a sample entry grown by an extension box of its own, and an edit list
// that starts 4800 samples into the media (a copy keeps every packet as stored).
std::string withOpaqueSoundTrack(std::string bytes, int n)
{
    const std::vector<Box> path = soundPath(bytes, n);
    if (path.front().end() != bytes.size()) throw std::runtime_error("movie box is not last");
    const Box elst = childOf(bytes, childOf(bytes, path[1], "edts"), "elst");
    if (bytes[elst.offset + 8] != 0 || bigEndian(bytes, elst.offset + 12, 4) != 1)
        throw std::runtime_error("not one version 0 edit");
    writeBE32(bytes, elst.offset + 20, 4800);
    const Box entry = path.back();
    const std::string original = bytes.substr(entry.offset + 4, 4);
    bytes.replace(entry.offset + 4, 4, "zzzz");
    const size_t frma = bytes.find("frma" + original, entry.offset);
    if (frma != std::string::npos && frma < entry.end()) bytes.replace(frma + 4, 4, "zzzz");

    const std::string extension = box("xtra", "private setup bytes of the recorder");
    bytes.insert(entry.end(), extension);
    for (const Box& b : path) writeBE32(bytes, b.offset, static_cast<uint32_t>(b.size + extension.size()));
    return bytes;
}

// A copy of a MOV whose video samples all lie past the end of the file: reading any of
// them ends the demuxing.
std::string withVideoPastTheEnd(std::string bytes)
{
    const std::vector<Box> path = trackPath(bytes, "vide", 0);
    const Box stco = childOf(bytes, path[4], "stco");
    const uint64_t count = bigEndian(bytes, stco.offset + 12, 4);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = stco.offset + 16 + 4 * i;
        writeBE32(bytes, at, static_cast<uint32_t>(bigEndian(bytes, at, 4) + 0x40000000u));
    }
    return bytes;
}

// --- ffprobe and stream hashes. ---

nlohmann::json probe(const std::string& path)
{
    std::string out;
    const int code =
        runProcess({"ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", path}, &out);
    if (code != 0) return {};
    const size_t start = out.find('{');
    return start == std::string::npos ? nlohmann::json() : nlohmann::json::parse(out.substr(start), nullptr, false);
}

// pts and flags of a file's first packet.
nlohmann::json firstPacket(const std::string& path)
{
    std::string out;
    runProcess({"ffprobe", "-v", "error", "-show_packets", "-read_intervals", "%+#1", "-show_entries",
                "packet=pts,flags", "-of", "json", path},
               &out);
    const size_t start = out.find('{');
    const nlohmann::json all =
        start == std::string::npos ? nlohmann::json() : nlohmann::json::parse(out.substr(start), nullptr, false);
    return all.contains("packets") && !all["packets"].empty() ? all["packets"][0] : nlohmann::json();
}

double number(const nlohmann::json& value)
{
    return value.is_string() ? std::stod(value.get<std::string>()) : NAN;
}

// MD5 of one stream, decoded ("pcm") or as copied packets ("copy").
std::string streamMd5(const std::string& path, const std::string& map, bool packets)
{
    std::vector<std::string> args{"-i", path, "-map", map};
    if (packets) args.insert(args.end(), {"-c", "copy"});
    args.insert(args.end(), {"-f", "md5", "-"});
    std::string out;
    if (!runFfmpeg(args, &out)) return "ffmpeg failed: " + out;
    const size_t at = out.find("MD5=");
    return at == std::string::npos ? "no md5: " + out : out.substr(at + 4, 32);
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string errorOf(const std::string& source, int32_t track, const std::string& mov)
{
    try {
        AudioMovWriter(source, track, mov);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

class AudioMovWriterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!haveProgram("ffmpeg") || !haveProgram("ffprobe")) return;
        media = std::make_unique<TempDir>();
        const std::string tone1 = "sine=frequency=440:sample_rate=48000:duration=2";
        const std::string tone2 = "sine=frequency=660:sample_rate=48000:duration=2";
        // A camera file: video, a stereo and a mono 24-bit track, and a timecode track.
        bool ok = runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                             tone1, "-f", "lavfi", "-i", tone2, "-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v",
                             "mpeg4", "-c:a", "pcm_s24le", "-ac:a:0", "2", "-ac:a:1", "1", "-timecode",
                             "10:00:00:00", media->file("camera.mov")});
        // Two tracks in a container that starts at 5 s.
        ok = ok && runFfmpeg({"-f", "lavfi", "-i", tone1, "-f", "lavfi", "-i", tone2, "-map", "0:a", "-map", "1:a",
                              "-c:a", "pcm_s16le", "-output_ts_offset", "5", media->file("late.mkv")});
        // A container that does not know its start time.
        ok = ok && runFfmpeg({"-f", "lavfi", "-i", tone1, "-c:a", "pcm_s16le", media->file("sound.wav")});
        ok = ok && runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1", "-c:a", "pcm_s16le",
                              media->file("plain.mkv")});
        if (!ok) return;
        try {
            writeFile(media->file("opaque.mov"), withOpaqueSoundTrack(readFile(media->file("camera.mov")), 1));
            writeFile(media->file("broken_video.mov"), withVideoPastTheEnd(readFile(media->file("camera.mov"))));
        } catch (const std::exception&) {
            return;
        }
        // A Matroska track whose codec name FFmpeg does not know (the name keeps its length).
        std::string mkv = readFile(media->file("plain.mkv"));
        const size_t codec = mkv.find("A_PCM/INT/LIT");
        if (codec == std::string::npos) return;
        mkv.replace(codec, 5, "A_ZZZ");
        writeFile(media->file("unknown.mkv"), mkv);
        // An AVI audio stream whose format tag FFmpeg does not know.
        ok = runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1", "-c:a", "pcm_s16le",
                        media->file("plain.avi")});
        std::string avi = readFile(media->file("plain.avi"));
        const size_t format = avi.find("strf");
        if (!ok || format == std::string::npos || avi.compare(format + 8, 2, "\x01\x00"s) != 0) return;
        avi.replace(format + 8, 2, "\x77\x77");
        writeFile(media->file("unknown.avi"), avi);
        ready = true;
    }
    static void TearDownTestSuite() { media.reset(); }

    void SetUp() override
    {
        if (!ready) GTEST_SKIP() << "ffmpeg and ffprobe are needed to make the fixtures";
    }

    static std::string source(const std::string& name) { return media->file(name); }

    static inline std::unique_ptr<TempDir> media;
    static inline bool ready = false;
    TempDir out;
};

TEST_F(AudioMovWriterTest, CopiesOneTrackPacketForPacket)
{
    struct Row {
        int32_t track;
        int channels;
    };
    for (const Row row : {Row{0, 2}, Row{1, 1}}) {
        SCOPED_TRACE(row.track);
        const std::string mov = out.file("track" + std::to_string(row.track) + ".mov");
        ASSERT_TRUE(writeFile(mov, "an older file in the way"));
        AudioMovWriter(source("camera.mov"), row.track, mov);

        const nlohmann::json info = probe(mov);
        ASSERT_TRUE(info.contains("streams")) << info.dump();
        ASSERT_EQ(info["streams"].size(), 1u);
        const nlohmann::json& stream = info["streams"][0];
        EXPECT_EQ(stream["codec_type"], "audio");
        EXPECT_EQ(stream["codec_name"], "pcm_s24le");
        EXPECT_EQ(stream["channels"], row.channels);
        EXPECT_EQ(stream["sample_rate"], "48000");
        EXPECT_NEAR(number(stream["duration"]), 2.0, 1e-6);
        EXPECT_NEAR(number(stream["start_time"]), 0.0, 1e-9);
        EXPECT_NE(info["format"]["format_name"].get<std::string>().find("mov"), std::string::npos);

        const std::string map = "0:a:" + std::to_string(row.track);
        EXPECT_EQ(streamMd5(mov, "0:a:0", false), streamMd5(source("camera.mov"), map, false));
        EXPECT_EQ(streamMd5(mov, "0:a:0", true), streamMd5(source("camera.mov"), map, true));
    }
    EXPECT_EQ(filesIn(out.path()), (std::vector<std::string>{"track0.mov", "track1.mov"}));
}

TEST_F(AudioMovWriterTest, OtherStreamsAreNotRead)
{
    // Demuxing the video would stop at its first sample; skipped, it cannot cut the copy short.
    const std::string mov = out.file("audio.mov");
    AudioMovWriter(source("broken_video.mov"), 1, mov);
    EXPECT_NEAR(number(probe(mov)["streams"][0]["duration"]), 2.0, 1e-6);
    EXPECT_EQ(streamMd5(mov, "0:a:0", true), streamMd5(source("camera.mov"), "0:a:1", true));
}

TEST_F(AudioMovWriterTest, TimestampsStartWithTheContainer)
{
    ASSERT_NEAR(number(probe(source("late.mkv"))["format"]["start_time"]), 5.0, 1e-6);
    const std::string late = out.file("late.mov");
    AudioMovWriter(source("late.mkv"), 1, late);
    const nlohmann::json lateInfo = probe(late);
    ASSERT_EQ(lateInfo["streams"].size(), 1u);
    EXPECT_NEAR(number(lateInfo["streams"][0]["start_time"]), 0.0, 1e-9);
    EXPECT_NEAR(number(lateInfo["format"]["duration"]), 2.0, 1e-3);
    EXPECT_EQ(streamMd5(late, "0:a:0", false), streamMd5(source("late.mkv"), "0:a:1", false));

    // No known start: the timestamps are only rescaled.
    ASSERT_FALSE(probe(source("sound.wav"))["format"].contains("start_time"));
    const std::string wav = out.file("wav.mov");
    AudioMovWriter(source("sound.wav"), 0, wav);
    const nlohmann::json wavInfo = probe(wav);
    EXPECT_EQ(wavInfo["streams"][0]["codec_name"], "pcm_s16le");
    EXPECT_NEAR(number(wavInfo["streams"][0]["start_time"]), 0.0, 1e-9);
    EXPECT_NEAR(number(wavInfo["streams"][0]["duration"]), 2.0, 1e-6);
    EXPECT_EQ(streamMd5(wav, "0:a:0", false), streamMd5(source("sound.wav"), "0:a:0", false));
}

TEST_F(AudioMovWriterTest, OpaqueCodecKeepsItsSampleDescription)
{
    const std::string opaque = source("opaque.mov");
    // FFmpeg knows the tag but no codec for it.
    const nlohmann::json sourceStream = probe(opaque)["streams"][2];
    ASSERT_EQ(sourceStream["codec_tag_string"], "zzzz");
    ASSERT_FALSE(sourceStream.contains("codec_name"));
    const std::string mov = out.file("opaque.mov");
    AudioMovWriter(opaque, 1, mov);

    const std::string written = readFile(mov);
    const std::string original = readFile(opaque);
    std::vector<Box> path;
    ASSERT_NO_THROW(path = soundPath(written, 0));  // every box from moov to stsd holds its children exactly
    EXPECT_EQ(path.front().end(), written.size());
    EXPECT_EQ(sampleEntry(written, 0), sampleEntry(original, 1));

    const nlohmann::json info = probe(mov);
    ASSERT_EQ(info["streams"].size(), 1u);
    const nlohmann::json& stream = info["streams"][0];
    EXPECT_EQ(stream["codec_tag_string"], "zzzz");
    EXPECT_FALSE(stream.contains("codec_name"));
    EXPECT_EQ(stream["channels"], 1);
    EXPECT_EQ(stream["sample_rate"], "48000");
    EXPECT_NEAR(number(stream["duration"]), 2.0, 1e-6);
    EXPECT_EQ(streamMd5(mov, "0:a:0", true), streamMd5(opaque, "0:a:1", true));
    // The source's edit list was not applied: every packet is kept as stored, from 0.
    const nlohmann::json first = firstPacket(mov);
    EXPECT_EQ(first["pts"], 0) << first.dump();
    EXPECT_EQ(first["flags"], "K_") << first.dump();
    EXPECT_EQ(filesIn(out.path()), std::vector<std::string>{"opaque.mov"});

    // A known track of the same file is copied as usual.
    const std::string known = out.file("known.mov");
    AudioMovWriter(opaque, 0, known);
    EXPECT_EQ(probe(known)["streams"][0]["codec_name"], "pcm_s24le");
}

TEST_F(AudioMovWriterTest, FailuresLeaveNothingBehind)
{
    const std::string mov = out.file("a.mov");
    EXPECT_EQ(errorOf(source("camera.mov"), 2, mov), "Source audio stream is missing");
    EXPECT_EQ(errorOf(source("camera.mov"), -1, mov), "Source audio stream is missing");
    EXPECT_EQ(errorOf(source("camera.mov"), 0, out.file("no/such/folder/a.mov")).rfind("Open audio MOV: ", 0), 0u);
    EXPECT_EQ(errorOf(out.file("missing.mov"), 0, mov).rfind("Open source audio: ", 0), 0u);
    ASSERT_TRUE(writeFile(out.file("junk.mov"), "not a media file at all"));
    EXPECT_EQ(errorOf(out.file("junk.mov"), 0, mov).rfind("Open source audio: ", 0), 0u);
    EXPECT_EQ(filesIn(out.path()), std::vector<std::string>{"junk.mov"});

    // An opaque Matroska stream has no tag and fails once the MOV file is open: the
    // partial file is removed and an older file of the name stays as it was.
    ASSERT_TRUE(writeFile(mov, "older"));
    EXPECT_EQ(errorOf(source("unknown.mkv"), 0, mov).rfind("Write audio MOV header: ", 0), 0u);
    EXPECT_EQ(readFile(mov), "older");
    // One with a tag is copied completely, but an AVI has no MOV sample description to
    // carry over: the finished copy is thrown away as well.
    EXPECT_EQ(errorOf(source("unknown.avi"), 0, mov), "Invalid MOV box size");
    EXPECT_EQ(readFile(mov), "older");
    EXPECT_EQ(filesIn(out.path()), (std::vector<std::string>{"a.mov", "junk.mov"}));
}

}  // namespace
