// Saving: the target is replaced in one step or left as it was, and the DaVinci
// flavour's audio folder holds one MOV file per split camera track.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "define/utils.h"
#include "fcpxml_fixtures.h"
#include "media_fixtures.h"

namespace {

using namespace fcpxml_test;
namespace fs = std::filesystem;

// Returns the bare names directly inside the folder, without descending. directory_iterator gives
// no fixed order, hence the sort; the tests compare the whole list, so a leftover temporary file
// or folder makes them fail.
std::vector<std::string> listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A sync of one camera with two stereo tracks (at sourcePath) and a recorder;
// the recorder comes first in path order, the camera is asset_1.
SyncInfo stereoCameraSync(const std::string& sourcePath)
{
    // Both files start at 36000 s, which is 10:00:00:00, and last 2 s, so they overlap completely.
    auto camera = makeMovie(sourcePath, 25, false, "10:00:00:00", 2.0, {2, 2});
    auto wave = makeWave("/media/Sound/R001.WAV", 25, false, Time(36000, 1), 2.0, 2);
    SyncBuilder builder;
    builder.addGroup({camera, wave});
    builder.placeVideo(camera, 0);
    // The second argument picks the file's audio track and the third the sync's. The camera's two
    // stereo tracks fill audio tracks 0 and 1, which leaves 2 for the recorder.
    builder.placeAudio(camera, 0, 0);
    builder.placeAudio(camera, 1, 1);
    builder.placeAudio(wave, 0, 2);
    return builder.build(false);
}

TEST(FcpxmlSave, WritesTheTargetDirectlyWhenNoAudioIsSplit)
{
    fixtures::TempDir dir;
    const std::string target = dir.file("a.fcpxml");
    ASSERT_TRUE(fixtures::writeFile(target, "old document"));
    // The first round replaces the old document, and the later ones replace the export of the
    // round before.
    for (int32_t version : {kV15, kV16, kV17}) {
        SCOPED_TRACE(version);
        ExportParams params;
        params.version = version;
        ASSERT_TRUE(exportDocument(stereoCameraSync("/media/A001.mov"), params, target));
        // The camera has two stereo tracks here as well, yet these versions must not create an
        // audio folder beside the target.
        EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"a.fcpxml"});
        // This also shows that the target was replaced, since the old text is not XML and could
        // not validate.
        EXPECT_EQ(dtdProblems(target, version), "");
    }
    // The DaVinci flavour without split audio (mono camera tracks) writes the target directly too.
    auto camera = makeMovie("/media/B001.mov", 25, false, "10:00:00:00", 2.0, {1, 1});
    SyncBuilder builder;
    builder.addGroup({camera});
    builder.placeVideo(camera, 0);
    ExportParams params;
    params.version = kDaVinci;
    ASSERT_TRUE(exportDocument(builder.build(false), params, target));
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"a.fcpxml"});
    EXPECT_EQ(dtdProblems(target, kDaVinci), "");
}

TEST(FcpxmlSave, AFailedSaveLeavesTheTargetAndNoStrayFile)
{
    fixtures::TempDir dir;
    const SyncInfo info = stereoCameraSync("/media/A001.mov");
    // A folder that does not exist.
    EXPECT_FALSE(exportDocument(info, ExportParams(), dir.file("missing/a.fcpxml")));
    EXPECT_TRUE(listing(dir.path()).empty());
    // A target that is a folder cannot be replaced by a file.
    fs::create_directory(dir.file("b.fcpxml"));
    // The file inside makes the folder non-empty and shows afterwards that the failed save did not
    // clear it out.
    ASSERT_TRUE(fixtures::writeFile(dir.file("b.fcpxml/inside.txt"), "kept"));
    EXPECT_FALSE(exportDocument(info, ExportParams(), dir.file("b.fcpxml")));
    // The listing would also reveal a temporary document left beside the target after the last
    // step failed.
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"b.fcpxml"});
    EXPECT_EQ(fixtures::readFile(dir.file("b.fcpxml/inside.txt")), "kept");
}

// The camera's path lies in a folder that was never created, so its stereo tracks cannot be read
// and split. The export has to fail before the target is touched and take its own audio folder
// away again.
TEST(FcpxmlSave, DaVinciAudioExportFailureRemovesItsFolderAndKeepsTheTarget)
{
    fixtures::TempDir dir;
    const std::string target = dir.file("a.fcpxml");
    ASSERT_TRUE(fixtures::writeFile(target, "old document"));
    ExportParams params;
    params.version = kDaVinci;
    // Must exist before the export runs, or the message would be written before anything captures
    // it.
    fixtures::LogCapture log;
    EXPECT_FALSE(exportDocument(stereoCameraSync(dir.file("gone/A001.mov")), params, target));
    EXPECT_TRUE(log.contains("FCPXML audio export failed: ")) << log.text();
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"a.fcpxml"});
    EXPECT_EQ(fixtures::readFile(target), "old document");
}

TEST(FcpxmlSave, DaVinciFailsWhenAFileHoldsTheFolderName)
{
    fixtures::TempDir dir;
    const std::string target = dir.file("a.fcpxml");
    ASSERT_TRUE(fixtures::writeFile(dir.file("a.fcpxml.audio"), "not a folder"));
    ExportParams params;
    params.version = kDaVinci;
    fixtures::LogCapture log;
    EXPECT_FALSE(exportDocument(stereoCameraSync(dir.file("A001.mov")), params, target));
    EXPECT_TRUE(log.contains("FCPXML audio export failed: ")) << log.text();
    // There was no target before, so none may appear, and cleaning up must not delete a file the
    // export did not create.
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"a.fcpxml.audio"});
    EXPECT_EQ(fixtures::readFile(dir.file("a.fcpxml.audio")), "not a folder");
}

// One stream as ffprobe reports it, with times in seconds.
struct ProbedStream {
    std::string codecType;
    int channels = 0;
    double duration = 0;
    double start = 0;
};

// Runs ffprobe and turns its CSV output into one entry per line with four fields. If ffprobe
// prints nothing the list is empty, which the caller's check of the stream count reports.
std::vector<ProbedStream> probe(const std::string& path)
{
    std::string output;
    fixtures::runProcess({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,channels,duration,start_time",
                          "-of", "csv=p=0", path},
                         &output);
    std::vector<ProbedStream> streams;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, ',')) fields.push_back(field);
        // Four fields are read below, so a shorter line has to be skipped to keep the indexes in
        // range.
        if (fields.size() < 4) continue;
        ProbedStream s;
        s.codecType = fields[0];
        s.channels = std::atoi(fields[1].c_str());
        // ffprobe prints the fields in its own order, not in the order of -show_entries:
        // start_time comes before duration, although the request names duration first.
        s.start = std::atof(fields[2].c_str());
        s.duration = std::atof(fields[3].c_str());
        streams.push_back(s);
    }
    return streams;
}

TEST(FcpxmlSave, DaVinciWritesOneMovPerCameraTrackBesideTheDocument)
{
    if (!audioMovWriterWorks()) GTEST_SKIP() << "the audio MOV writer is not available";
    fixtures::TempDir dir;
    // The space and the accented letter are there for the URL check further down, which a plain
    // name would pass without any encoding.
    const std::string source = makeTwoStereoTrackMovie(dir.file("A 001 é.mov"));
    ASSERT_FALSE(source.empty());
    const std::string target = dir.file("a.fcpxml");
    ASSERT_TRUE(fixtures::writeFile(target, "old document"));
    fs::create_directory(dir.file("a.fcpxml.audio"));  // taken: the export moves on to -1

    ExportParams params;
    params.version = kDaVinci;
    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(stereoCameraSync(source), params, target, doc));

    // Asset ids follow the media paths' order, which depends on where the temporary folder is.
    const std::string camera = values(doc, "//asset[@hasVideo='1']/@id").at(0);
    // The names are built from the camera's asset id and the number of its audio track, counted
    // from 1.
    const std::vector<std::string> names{camera + "_audio_1.mov", camera + "_audio_2.mov"};
    const std::string folder = dir.file("a.fcpxml.audio-1");
    EXPECT_EQ(listing(folder), names);
    // The folder that already had the name must not be written into.
    EXPECT_TRUE(listing(dir.file("a.fcpxml.audio")).empty());
    EXPECT_EQ(values(doc, ("//asset[starts-with(@id,'" + camera + "_audio_')]/@src").c_str()),
              (std::vector<std::string>{UrlEncodePath(folder + "/" + names[0]), UrlEncodePath(folder + "/" + names[1])}));
    // The accented letter takes two bytes in UTF-8, C3 and A9, so it becomes two escapes, and the
    // space becomes %20. The end of the path is enough, because the temporary folder in front of
    // it varies.
    EXPECT_NE(values(doc, ("//asset[@id='" + camera + "']/@src").c_str()).front().find("A%20001%20%C3%A9.mov"),
              std::string::npos);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto streams = probe(folder + "/" + name);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].codecType, "audio");
        EXPECT_EQ(streams[0].channels, 2);
        // The length may differ by a few hundredths of a second, but the start is held to a
        // millisecond, since a late start would shift the sound against the picture.
        EXPECT_NEAR(streams[0].duration, 2.0, 0.05);
        EXPECT_NEAR(streams[0].start, 0.0, 0.001);
    }
    for (const std::string& problem : checkDocument(doc, stereoCameraSync(source), params)) ADD_FAILURE() << problem;
}

}  // namespace
