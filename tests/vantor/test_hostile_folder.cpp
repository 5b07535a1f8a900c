// A shoot day gone wrong: a folder of good media and damaged copies of it (cut, flipped,
// zeroed, noisy, lying box and chunk sizes, doubled tails), an empty file, a folder named
// like a movie, a FIFO, a looping pair of links, names starting with "-" or holding shell
// characters. All of it goes through the facade: import, sync, every export. Everything
// must end, the good files must come through, and every export is either written or
// refused with a message.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>
#include <filesystem>
#include <map>

#include <pugixml.hpp>

#include "decoder_fixtures.h"
#include "fcpxml_fixtures.h"
#include "hostile_media.h"
#include "ltc_signal.h"
#include "media_fixtures.h"
#include "sync_fixture.h"
#include "xmeml_fixtures.h"

using namespace synctest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The good files are also in paths. Damaged copies are in paths alone, since importing or refusing
// them is equally acceptable.
struct Folder {
    std::vector<std::string> paths;  // everything to import
    std::vector<std::string> good;   // files that must import
    std::vector<std::string> never;  // paths that must not import
};

// The good media of the day, then its damaged copies beside it.
bool makeFolder(const fixtures::TempDir& dir, Folder& folder)
{
    const std::string mov = dir.file("A001C001.mov");
    const std::string mp4 = dir.file("A002C001.mp4");
    const std::string wav = dir.file("T001.wav");
    const std::string ltc = dir.file("T002_ltc.wav");
    // The good files start within about a second of 10:00:00:00 and last two seconds, so they
    // overlap and the sync has something to lay out.
    if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "2", "-c:v", "mpeg4", "-c:a",
                              "pcm_s16le", "-timecode", "10:00:00:00", mov}))
        return false;
    if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                              "sine=frequency=660:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset",
                              "ultrafast", "-c:a", "aac", "-timecode", "10:00:01:00", mp4}))
        return false;
    fixtures::WaveSpec wave;
    wave.channels = 2;
    wave.bits = 24;
    wave.bextDescription = "sSPEED=025.00-ND\r\nsTAKE=1\r\n";
    // The time reference counts samples since midnight: 36000 seconds at 48000 per second is
    // 10:00:00.
    wave.timeReference = uint64_t{36000} * 48000;
    // Two seconds of 48000 samples in 2 channels of 3 bytes, 576000 bytes.
    wave.dataBytes = 2 * 48000 * 2 * 3;
    if (!fixtures::writeFile(wav, fixtures::broadcastWave(wave))) return false;
    ltc_signal::Spec spec;
    spec.start = {10, 0, 0, 10};
    spec.seconds = 2;
    if (!decoder_fixtures::writeLtcWav(ltc, 2, {{1, spec}}, 2)) return false;
    folder.good = {mov, mp4, wav, ltc};

    // Writes a file and puts it on the import list in one step, so that no damaged copy is left
    // out of the import.
    const auto add = [&](const std::string& name, const std::string& bytes) {
        folder.paths.push_back(dir.file(name));
        return fixtures::writeFile(folder.paths.back(), bytes);
    };
    bool ok = true;
    // Runs while good holds just the four originals. The oddly named copies are added further down
    // and get no damaged versions.
    for (const std::string& path : folder.good) {
        const std::string name = fs::path(path).filename().string();
        const std::string bytes = fixtures::readFile(path);
        const size_t n = bytes.size();
        // Keeps the fixed offsets below, 700 and 256, well inside the file, so that the damage
        // takes effect.
        ok = ok && n > 4096;
        ok = ok && add("cut_half_" + name, hostile::truncated(bytes, n / 2));
        ok = ok && add("cut_head_" + name, hostile::truncated(bytes, 700));
        ok = ok && add("flipped_" + name, hostile::bitFlipped(bytes));
        ok = ok && add("zeroed_" + name, hostile::zeroed(bytes, n / 3, 2 * n / 3));
        ok = ok && add("noise_" + name, hostile::noiseAfter(bytes, 256));
        ok = ok && add("doubled_" + name, hostile::doubledTail(bytes));
    }
    for (const std::string& path : {mov, mp4}) {
        const std::string name = fs::path(path).filename().string();
        const std::string bytes = fixtures::readFile(path);
        // The sizes are chosen for their meaning in the MP4 box format. 0xFFFFFFF0 reaches far
        // past the end of the file, and 9 leaves one byte after the 8-byte header. A size of 1
        // announces a 64-bit size in the following bytes, and 0 means that the box runs to the end
        // of the file.
        ok = ok && add("moov_huge_" + name, hostile::withBoxSize(bytes, "moov", 0xFFFFFFF0u));
        ok = ok && add("stsz_short_" + name, hostile::withBoxSize(bytes, "stsz", 9));
        ok = ok && add("mdat_wide_" + name, hostile::withBoxSize(bytes, "mdat", 1));
        ok = ok && add("trak_zero_" + name, hostile::withBoxSize(bytes, "trak", 0));
    }
    {
        const std::string bytes = fixtures::readFile(wav);
        // Chunk sizes do not count the 8-byte chunk header. 7 is too short for the fixed fields of
        // bext and is odd as well, although chunks are padded to even lengths.
        ok = ok && add("data_huge_T001.wav", hostile::withChunkSize(bytes, "data", 0xFFFFFFF0u));
        ok = ok && add("fmt_huge_T001.wav", hostile::withChunkSize(bytes, "fmt ", 0xFFFFFFFFu));
        ok = ok && add("bext_odd_T001.wav", hostile::withChunkSize(bytes, "bext", 7));
        ok = ok && add("riff_zero_T001.wav", hostile::withChunkSize(bytes, "RIFF", 0));
    }
    ok = ok && add("claims_2048_channels.mp4", hostile::unknownCodecWave(2048));
    ok = ok && add("empty.wav", "");

    // Good files under names a careless program would trip over.
    const std::string dash = dir.file("-rf A003C001.mov");
    // A shell given this name unquoted or in double quotes would run touch and leave a file called
    // pwned, which the test looks for after the import.
    const std::string shell = dir.file("T003 $(touch pwned); `touch pwned`|&'\".wav");
    fs::copy_file(mov, dash);
    fs::copy_file(wav, shell);
    folder.good.push_back(dash);
    folder.good.push_back(shell);

    const std::string movieFolder = dir.file("A004C001.mov");
    fs::create_directory(movieFolder);
    const std::string fifo = dir.file("T004.wav");
    // Opening a FIFO for reading normally blocks until a writer appears. None does here, so a
    // plain open would hang the import.
    ok = ok && ::mkfifo(fifo.c_str(), 0600) == 0;
    const std::string loop = dir.file("A005C001.mp4");
    // A link may be made before its target exists, which is how the two can point at each other.
    // Following either one fails with too many links.
    fs::create_symlink(dir.file("A005C002.mp4"), loop);
    fs::create_symlink(loop, dir.file("A005C002.mp4"));
    // empty.wav must stay last: add() has already listed it, and the insert below leaves off the
    // final element to avoid importing it twice.
    folder.never = {movieFolder, fifo, loop, dir.file("A005C002.mp4"), dir.file("empty.wav")};

    folder.paths.insert(folder.paths.end(), folder.good.begin(), folder.good.end());
    folder.paths.insert(folder.paths.end(), folder.never.begin(), folder.never.end() - 1);
    return ok;
}

// One export to try: run writes to the given path and returns a negative code when it refuses.
struct Export {
    const char* name;
    const char* file;
    std::function<int(Vantor&, const std::string&)> run;
    // xmllint's complaints against the format's DTD; none for AAF.
    std::function<std::string(const std::string&)> dtdProblems;
};

// The one call is compiled out under the address and thread sanitizers, where the function would
// otherwise cause an unused warning.
[[maybe_unused]] long maxResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The peak of the whole process so far, not current use. Linux gives it in kilobytes.
    return usage.ru_maxrss;
}

}  // namespace

TEST(HostileFolder, ImportsSyncsAndExportsWhateverLiesInIt)
{
    if (!fixtures::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not on PATH";
    fixtures::TempDir dir;
    Folder folder;
    ASSERT_TRUE(makeFolder(dir, folder));

    TestVantor v;
    // Generous: the whole folder takes seconds, even in a sanitizer build on a busy machine.
    const hostile::ImportReport report = hostile::importAndWait(v, folder.paths, 240s);
    // Stops here after a timeout, as the results below would be incomplete.
    ASSERT_TRUE(report.finished) << "the import never finished";
    EXPECT_EQ(report.finishes, 1);
    // Paths without a record and paths with records must add up to the number handed in, so that a
    // file dropped silently shows up as a difference.
    int reported = report.empty;
    for (const auto& [path, n] : report.records) reported += n;
    EXPECT_EQ(reported, static_cast<int>(folder.paths.size()));

    const MapSyncInfo files = v.getAllFileInfo();
    for (const std::string& path : folder.good) EXPECT_TRUE(files.count(path)) << path << " was not imported";
    for (const std::string& path : folder.never) EXPECT_FALSE(files.count(path)) << path << " was imported";
    // Covers damaged files that were imported too. A channel count taken unchecked from a header,
    // such as 2048, would multiply the tracks in the exports.
    for (const auto& [path, info] : files)
        for (const AudioTrack& track : info->audioTracks)
            EXPECT_LE(track.channelCount, 8) << path << " claims " << track.channelCount << " channels";
    // No file name ever reached a shell.
    EXPECT_FALSE(fs::exists(dir.file("pwned")));
    // The working directory is checked as well, since touch with a bare name writes there and not
    // beside the media.
    EXPECT_FALSE(fs::exists("pwned"));

    // Runs the sync types one after another on the same files, then type 0 again, so the exports
    // work on a result produced after repeated syncs.
    for (int type = 3; type >= 0; --type) v.sync(type);
    const SyncInfo result = v.sync(0);
    EXPECT_FALSE(result.layoutGroups.empty());

    const auto fcpxmlDtd = [](int version) {
        // The version is captured by value because the returned function outlives the call that
        // made it.
        return [version](const std::string& p) { return fcpxml_test::dtdProblems(p, version); };
    };
    const std::vector<Export> exports = {
        {"AAF, AMA link", "day_link.aaf", [](Vantor& v, const std::string& p) { return v.saveAsAAF(p, 25, false, 0); },
         nullptr},
        {"AAF, batch import", "day_batch.aaf",
         [](Vantor& v, const std::string& p) { return v.saveAsAAF(p, 25, false, 1); }, nullptr},
        {"FCPXML 1.5", "day15.fcpxml",
         [](Vantor& v, const std::string& p) { return v.saveAsFcpXML(p, 25, 1920, 1080, 48000, false, false, 0); },
         fcpxmlDtd(0)},
        {"FCPXML 1.6", "day16.fcpxml",
         [](Vantor& v, const std::string& p) { return v.saveAsFcpXML(p, 25, 1920, 1080, 48000, false, false, 1); },
         fcpxmlDtd(1)},
        {"FCPXML 1.7", "day17.fcpxml",
         [](Vantor& v, const std::string& p) { return v.saveAsFcpXML(p, 25, 1920, 1080, 48000, false, false, 2); },
         fcpxmlDtd(2)},
        {"DaVinci", "day_resolve.fcpxml", [](Vantor& v, const std::string& p) { return v.saveAsDaVinci(p); },
         fcpxmlDtd(100)},
        {"xmeml, Premiere Pro", "day_premiere.xml",
         [](Vantor& v, const std::string& p) { return v.saveAsXML(p, 25, 1920, 1080, 48000, false, 0, true); },
         xmeml_test::dtdProblems},
        {"xmeml, Final Cut Pro 7", "day_fcp7.xml",
         [](Vantor& v, const std::string& p) { return v.saveAsXML(p, 25, 1920, 1080, 48000, false, 1, true); },
         xmeml_test::dtdProblems},
    };
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        const std::string target = dir.file(e.file);
        const int code = e.run(v, target);
        // A refusal must explain itself and leave no partial file behind.
        if (code < 0) {
            EXPECT_NE(v.lastExportError(), "") << "refused without a message";
            EXPECT_FALSE(fs::exists(target));
            continue;
        }
        // A success must leave the message empty, even if the export before it was refused.
        EXPECT_EQ(v.lastExportError(), "");
        ASSERT_TRUE(fs::is_regular_file(target));
        // A day of some forty small files: a swollen document means a track carried
        // channels it never had.
        EXPECT_LT(fs::file_size(target), 4u * 1024 * 1024);
        // Empty for the AAF rows, whose nullptr makes an empty std::function; calling that would
        // throw.
        if (e.dtdProblems) {
            pugi::xml_document document;
            EXPECT_TRUE(document.load_file(target.c_str())) << target << " is not well-formed";
            EXPECT_EQ(e.dtdProblems(target), "");
        }
    }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Far above what the day needs, far below what a swollen export takes.
    EXPECT_LT(maxResidentKilobytes(), 1024L * 1024);
#endif
}
