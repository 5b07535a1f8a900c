// Paths and streams that must not take an import or an export down with them: special
// files named like media, a sound stream no decoder reads, and AAF exports that fail.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <future>

#include "decoder_fixtures.h"
#include "hostile_media.h"
#include "ltc_signal.h"
#include "media_fixtures.h"
#include "sync_fixture.h"

using namespace synctest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Generous: a stat is all these paths may cost, while a blocked open never returns.
constexpr auto kPatience = 20s;

// Binding is what creates the socket file, so there is no listen or accept. Returns false when the
// path is too long or when the socket or the bind fails.
bool makeSocket(const std::string& path)
{
    sockaddr_un address{};
    // sun_path has to hold the path and its terminating null, so a path as long as the array is
    // refused too. With the 108 bytes Linux gives it, 107 characters is the longest that passes,
    // and the copy of size() + 1 bytes below stays inside the array.
    if (path.size() >= sizeof(address.sun_path)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The result is kept rather than returned at once, so the descriptor is closed whether or not
    // the bind worked.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);  // the socket file stays
    return bound;
}

// One kind of path that looks like media by its extension. The status is the exact word the import
// must log for it.
struct SpecialFile {
    const char* name;
    const char* status;
    // Creates the entry at path. The folder is passed as well because the link cases name a second
    // path in it. The symlink makers use the throwing overload, so a failure there ends the test
    // with an exception instead of a false.
    std::function<bool(const fixtures::TempDir&, const std::string& path)> make;
};

// Shared by both SpecialFiles tests: the first checks the status of each row, the second takes
// only the names and the number of rows. A new row is therefore covered by both.
const std::vector<SpecialFile>& specialFiles()
{
    static const std::vector<SpecialFile> files = {
        {"fifo.wav", "fifo", [](const auto&, const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"folder.mov", "directory", [](const auto&, const std::string& p) { return fs::create_directory(p); }},
        {"dangling.mp4", "dangling_link",
         [](const auto& dir, const std::string& p) {
             // Nothing creates nowhere.mp4, so the link itself exists while its target does not.
             fs::create_symlink(dir.file("nowhere.mp4"), p);
             return true;
         }},
        {"loopA.mov", "link_loop",
         [](const auto& dir, const std::string& p) {
             // A symlink may point at a name that does not exist yet, so the first link can be
             // made before the second one closes the circle: loopA to loopB and back to loopA.
             fs::create_symlink(dir.file("loopB.mov"), p);
             fs::create_symlink(p, dir.file("loopB.mov"));
             return true;
         }},
        {"socket.wav", "socket", [](const auto&, const std::string& p) { return makeSocket(p); }},
        {"zero.mxf", "character_device",
         [](const auto&, const std::string& p) {
             // The status expected is that of the device behind the link, not of the link. Reading
             // /dev/zero never reaches an end, so an import that opened it could not rely on end
             // of file to stop.
             fs::create_symlink("/dev/zero", p);
             return true;
         }},
    };
    return files;
}

}  // namespace

// Imports each special file alone, on its own thread, so that a blocked open shows up as a timeout
// with the file's name instead of hanging the whole run.
TEST(SpecialFiles, AreReportedNotImportableWithoutBeingOpened)
{
    fixtures::TempDir dir;
    LogCapture log;
    TestVantor v;
    for (const SpecialFile& f : specialFiles()) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.file(f.name);
        ASSERT_TRUE(f.make(dir, path));
        auto pending = std::async(std::launch::async, [&] { return v.importFile(path); });
        const bool answered = pending.wait_for(kPatience) == std::future_status::ready;
        // This has to come before the assertion. ASSERT_TRUE returns from the test, and the
        // destructor of a future made by std::async waits for its thread, so an import still
        // blocked on the fifo would hang the test right there.
        if (!answered) hostile::releaseFifoReaders(path);
        ASSERT_TRUE(answered) << "the import of " << path << " blocked";
        EXPECT_EQ(pending.get(), nullptr);
        EXPECT_TRUE(log.contains(fmt::format("MEDIA_NOT_IMPORTABLE path={} status={}", path, f.status)));
        // No decoder ever started on it.
        EXPECT_FALSE(log.contains("path: " + path + " firstFrameWidth"));
    }
    // A refused path leaves no record behind, not even an empty one.
    EXPECT_TRUE(v.getAllFileInfo().empty());
}

// The same files in one batch with a real movie: the bad ones must neither stall the batch nor
// cost the good one its record.
TEST(SpecialFiles, AnImportHoldingThemFinishesOnceWithEveryFileReported)
{
    if (!fixtures::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not on PATH";
    fixtures::TempDir dir;
    const std::string cam = dir.file("cam.mov");
    ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mpeg4",
                                     "-timecode", "10:00:00:00", cam}));
    std::vector<std::string> paths{cam};
    for (const SpecialFile& f : specialFiles()) {
        paths.push_back(dir.file(f.name));
        ASSERT_TRUE(f.make(dir, paths.back())) << f.name;
    }

    TestVantor v;
    // The limit is for the whole batch: 3 × 20 s = 60 s.
    const hostile::ImportReport report = hostile::importAndWait(v, paths, 3 * kPatience);
    ASSERT_TRUE(report.finished) << "the import never finished";
    EXPECT_EQ(report.finishes, 1);
    // Comparing the whole map checks two things at once: the movie is reported exactly once, and
    // no special file has a record, since that would add a key.
    EXPECT_EQ(report.records, (std::map<std::string, int>{{cam, 1}}));
    // One empty answer for each row of the table, so six now. The helper link loopB.mov is not in
    // the list of paths and does not count.
    EXPECT_EQ(report.empty, static_cast<int>(specialFiles().size()));
}


// Two stages on one facade: first a file with nothing to decode, then a batch in which that file
// sits beside a movie with one bad sound track and a good recording, followed by the exports.
TEST(UndecodableSound, ClaimedChannelsWithoutACodecNeverReachTheExports)
{
    if (!fixtures::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not on PATH";
    fixtures::TempDir dir;
    LogCapture log;
    const std::string bad = dir.file("broken.mp4");
    // 2048 is the channel count the file claims; the log line checked below must repeat it.
    ASSERT_TRUE(fixtures::writeFile(bad, hostile::unknownCodecWave(2048)));

    // Nothing in it decodes: the import fails and says why.
    TestVantor v;
    EXPECT_EQ(v.importFile(bad), nullptr);
    EXPECT_TRUE(log.contains("AUDIO_TRACK_NOT_DECODABLE path=" + bad));
    EXPECT_TRUE(log.contains("channels=2048 reason=decoder_not_found"));
    EXPECT_TRUE(log.contains("MEDIA_NOT_DECODABLE path=" + bad + " status=no_decodable_stream"));

    // A camera file whose first sound stream has an unknown code keeps its picture and
    // its other sound; the track numbers follow the tracks that decode, also on demand.
    const std::string ltc = dir.file("ltc.wav");
    ltc_signal::Spec spec;
    // Ten o'clock, the same start as the movie's own timecode below, so both timecodes of the
    // movie agree.
    spec.start = {10, 0, 0, 0};
    spec.seconds = 3;
    ASSERT_TRUE(decoder_fixtures::writeLtcWav(ltc, 1, {{0, spec}}, 3));
    const std::string cam = dir.file("cam.mov");
    // The LTC sound is mapped twice and encoded once big-endian and once little-endian. The two
    // tracks then carry different codes in the container, so the first can be spoiled without
    // touching the second.
    ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-i", ltc,
                                     "-map", "0:v", "-map", "1:a", "-map", "1:a", "-c:v", "mpeg4", "-c:a:0",
                                     "pcm_s16be", "-c:a:1", "pcm_s16le", "-timecode", "10:00:00:00", cam}));
    const std::string original = fixtures::readFile(cam);
    // Without this code in the file there would be nothing to replace, and the checks below would
    // run on an intact movie.
    ASSERT_NE(original.find("twos"), std::string::npos);
    // The new code is as long as the old one, four bytes, so nothing else in the file has to move.
    ASSERT_TRUE(fixtures::writeFile(cam, hostile::withCode(original, "twos", "zzzz")));
    const std::string rec = dir.file("rec.wav");
    fixtures::WaveSpec wave;
    wave.bextDescription = "sSPEED=025.00-ND\r\n";
    // Counted in samples since midnight: 36000 s × 48000 = 1,728,000,000, which is 10:00:00.
    wave.timeReference = uint64_t{36000} * 48000;
    // Three seconds of 48000 samples at two bytes each, 288,000 bytes.
    wave.dataBytes = 3 * 48000 * 2;
    ASSERT_TRUE(fixtures::writeFile(rec, fixtures::broadcastWave(wave)));

    ASSERT_TRUE(hostile::importAndWait(v, {bad, cam, rec}, 3 * kPatience).finished);
    const MapSyncInfo files = v.getAllFileInfo();
    // The movie and the recording; the broken file was in the batch but has no record.
    ASSERT_EQ(files.size(), 2u);
    const MediaFileInfo& movie = *files.at(cam);
    EXPECT_EQ(movie.videoTracks.size(), 1u);
    ASSERT_EQ(movie.audioTracks.size(), 1u);
    EXPECT_EQ(movie.audioTracks[0].codecName, "pcm_s16le");
    // The surviving track becomes number 1, while its source ID still counts the track dropped
    // before it.
    EXPECT_EQ(movie.audioTracks[0].trackNumber, 1);
    EXPECT_EQ(movie.audioTracks[0].sourceTrackID, 2);
    // Only the first eight characters, HH:MM:SS, are compared, so the frame field is left open.
    EXPECT_EQ(movie.timeCode.audioTC.substr(0, 8), "10:00:00");
    EXPECT_EQ(v.readAudioTC(cam, 25, 1, 0).substr(0, 8), "10:00:00");

    // The day exports as it would without the broken file.
    v.sync(0);
    const std::string xml = dir.file("day.xml");
    ASSERT_EQ(v.saveAsXML(xml, 25, 1920, 1080, 48000, false, 0, true), 0);
    // The bound is 204,800 bytes, or 100 bytes for each of the 2048 claimed channels, so a
    // document that described them all would hardly fit.
    EXPECT_LT(fs::file_size(xml), 200u * 1024);
    EXPECT_GE(v.saveAsAAF(dir.file("day.aaf")), 0) << v.lastExportError();
    EXPECT_EQ(v.lastExportError(), "");
}

namespace {

// One way for an AAF export to fail, with the state that leads to it and what the message has to
// say.
struct AafFailure {
    const char* name;
    // Prepares the facade (records through the fake decoder) and returns the target.
    std::function<std::string(TestVantor&, FakeMedia&, const fixtures::TempDir&)> setUp;
    float rate;
    std::vector<std::string> mentions;  // texts the message must hold ("$" = the target)
};

// A zero bit depth is the only thing that sets this record apart from an ordinary wave file; the
// first case below expects the export to refuse it by name.
MediaFileInfo waveWithoutBitDepth(const std::string& path)
{
    MediaFileInfo m = sound(path, 36000, 10);
    m.timeCode.bwf.isWave = true;
    m.audioTracks[0].bitDepth = 0;
    return m;
}

}  // namespace

TEST(AafExportFailures, NameTheFileAndTheReason)
{
    // The last two cases import nothing. The wrong extension must still be the reason given there,
    // so it has to be noticed before the empty timeline is.
    const std::vector<AafFailure> cases = {
        {"a sound file the AAF cannot describe",
         [](TestVantor& v, FakeMedia& m, const fixtures::TempDir& d) {
             importAll(v, m, {movie("/day/A001.mov", 36000, 10, 0, 25, 1), waveWithoutBitDepth("/day/bad.wav")});
             v.sync(0);
             return d.file("day.aaf");
         },
         25,
         {"/day/bad.wav", "audio track 1 cannot be described"}},
        {"a target folder that does not exist",
         [](TestVantor& v, FakeMedia& m, const fixtures::TempDir& d) {
             importAll(v, m, {movie("/day/A001.mov", 36000, 10)});
             v.sync(0);
             return d.file("missing/day.aaf");
         },
         25,
         {"$"}},
        {"a composition rate outside the table",
         [](TestVantor& v, FakeMedia& m, const fixtures::TempDir& d) {
             importAll(v, m, {movie("/day/A001.mov", 36000, 10)});
             v.sync(0);
             return d.file("day.aaf");
         },
         26,
         {"$", "composition rate 26"}},
        {"nothing synced",
         [](TestVantor&, FakeMedia&, const fixtures::TempDir& d) { return d.file("day.aaf"); },
         25,
         {"$", "nothing to export"}},
        {"a name without the extension",
         [](TestVantor&, FakeMedia&, const fixtures::TempDir& d) { return d.file("day.txt"); },
         25,
         {"$", ".aaf"}},
    };
    for (const AafFailure& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempDir dir;
        LogCapture log;
        FakeMedia media;
        TestVantor v;
        const std::string target = c.setUp(v, media, dir);
        EXPECT_LT(v.saveAsAAF(target, c.rate), 0);
        const std::string message = v.lastExportError();
        // Searching backwards from position 0 can only match at the start, so this checks a
        // prefix.
        EXPECT_EQ(message.rfind("AAF export to " + target + " failed: ", 0), 0u) << message;
        for (const std::string& m : c.mentions) {
            // The target lies in a temporary folder and is known only at run time, hence the
            // placeholder in the table.
            const std::string text = m == "$" ? target : m;
            EXPECT_NE(message.find(text), std::string::npos) << message << " lacks " << text;
            EXPECT_TRUE(log.contains(text)) << text;
        }
        // Taken by copy because the loop strips the line ending before it looks at the last
        // characters.
        for (std::string line : log.lines()) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            EXPECT_FALSE(line.ends_with("message:") || line.ends_with("message: ")) << "no reason in: " << line;
        }
        // A failed export must not leave a file at the target.
        EXPECT_FALSE(fs::exists(target));
    }
}

// A document that cannot be written is reported under the name asked for, never
// under the name of the temporary file it is written to first.
TEST(XmlExportFailures, TheReasonNamesTheFileAskedFor)
{
    fixtures::TempDir dir;
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {movie("/day/A001.mov", 36000, 10, 0, 25, 1)});
    v.sync(0);
    // Both targets lie in a folder that is never made, so creating the file is the step that
    // fails. The kind doubles as the first word of the expected message.
    const struct {
        const char* kind;
        std::string target;
        std::function<int(const std::string&)> save;
    } cases[] = {
        {"xmeml", dir.file("nofolder/day.xml"), [&](const std::string& path) { return v.saveAsXML(path); }},
        {"FCPXML", dir.file("nofolder/day.fcpxml"), [&](const std::string& path) { return v.saveAsFcpXML(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_LT(c.save(c.target), 0);
        const std::string message = v.lastExportError();
        EXPECT_EQ(message, std::string(c.kind) + " export to " + c.target + " failed: cannot create " + c.target +
                               ": No such file or directory");
        EXPECT_EQ(message.find(".part"), std::string::npos) << message;
    }
}

// The order of the steps matters: an AAF failure sets the message, an XML failure replaces it,
// which shows that the exports share one message, and a success then empties it.
TEST(AafExportFailures, ASuccessfulExportClearsTheMessage)
{
    fixtures::TempDir dir;
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {movie("/day/A001.mov", 36000, 10, 0, 25, 1)});
    v.sync(0);
    ASSERT_LT(v.saveAsAAF(dir.file("nofolder/day.aaf")), 0);
    ASSERT_NE(v.lastExportError(), "");
    ASSERT_LT(v.saveAsXML(dir.file("nofolder/day.xml")), 0);
    EXPECT_NE(v.lastExportError().find("xmeml export to " + dir.file("nofolder/day.xml") + " failed: "),
              std::string::npos);
    // The records are the same as in the failed attempt; only the folder exists this time.
    EXPECT_GE(v.saveAsAAF(dir.file("day.aaf")), 0);
    EXPECT_EQ(v.lastExportError(), "");
}
