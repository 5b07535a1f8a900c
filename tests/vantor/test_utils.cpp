// Path pieces, text splitting and joining, URL path encoding, UUIDs, format keys,
// the channel-mute test and the file facts every decoder fills first.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "define/decoder_base.h"
#include "define/utils.h"
#include "media_fixtures.h"

namespace fs = std::filesystem;

// Pins the exact results of small path, text and format helpers, mostly through tables whose rows
// run in one loop, so a new edge case is one more row. Functions that print are called between the
// start and end of a capture, and some tests compare the captured text too. The FileBaseInfo tests
// use real entries in a temporary folder and call the decoder's static functions without making a
// decoder.
TEST(UtilsPaths, ExtensionParentAndName)
{
    // The cuts treat dots differently. RemoveFileExtension cuts at the last dot of the whole path,
    // even one in a folder name, so "C:/x.y/clip" becomes "C:/x". GetFileExtension looks at the
    // last name alone, gives lower case with the dot, and takes neither the leading dot of
    // ".hidden" nor ".." for an extension.
    const struct {
        const char* path;
        const char* withoutExtension;
        const char* extension;
        const char* parent;
        const char* name;
    } cases[] = {
        {"/a.b/clip", "/a", "", "/a.b", "clip"},
        {"clip", "clip", "", "", "clip"},
        {"C:/x/A001.MOV", "C:/x/A001", ".mov", "C:/x", "A001.MOV"},
        {"C:/x/A001.R3D", "C:/x/A001", ".r3d", "C:/x", "A001.R3D"},
        {"C:/x/.hidden", "C:/x/", "", "C:/x", ".hidden"},
        {"C:/x.y/clip", "C:/x", "", "C:/x.y", "clip"},
        {"a/b/c.mov", "a/b/c", ".mov", "a/b", "c.mov"},
        {"a/b/take.2.WaV", "a/b/take.2", ".wav", "a/b", "take.2.WaV"},
        {"/media/Caméra/A.MXF", "/media/Caméra/A", ".mxf", "/media/Caméra", "A.MXF"},
        {"a/..", "a/.", "", "a", ".."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RemoveFileExtension(c.path), c.withoutExtension);
        EXPECT_EQ(GetFileExtension(c.path), c.extension);
        EXPECT_EQ(GetParentPath(c.path), c.parent);
        EXPECT_EQ(DecoderBase::getFileName(c.path), c.name);
    }
    EXPECT_EQ(DecoderBase::getFileName("C:\\x\\a.wav"), "a.wav");
    EXPECT_EQ(DecoderBase::getFileName("a.wav"), "a.wav");
    EXPECT_EQ(DecoderBase::getFileName("C:\\x/y\\a.wav"), "a.wav");
}

TEST(UtilsPaths, CompositionNameIsTheFilesOwnName)
{
    struct Row {
        const char* path;
        const char* extension;
        const char* name;
    };
    // The folder is dropped, and the name is cut where the extension text occurs, even with more
    // text behind it: "scene.aaf.bak" with ".aaf" gives "scene". A name without the extension
    // stays whole.
    const Row rows[] = {
        {"/out/day1.xml", ".xml", "day1"},
        {"C:\\out\\Day 1.xml", ".xml", "Day 1"},
        {"a.fcpxml", ".fcpxml", "a"},
        {"/out/cut.xml.d/day1.xml", ".xml", "day1"},  // a folder holding the extension plays no part
        {"/out/x.aaf/take.aaf", ".aaf", "take"},
        {"C:/out/scene.aaf.bak", ".aaf", "scene"},
        {"/out/notes", ".xml", "notes"},
    };
    for (const auto& r : rows) EXPECT_EQ(CompositionNameFromPath(r.path, r.extension), r.name) << r.path;
}

TEST(UtilsText, SplitKeepsEmptyPieces)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Split("a::b", ":"), (V{"a", "", "b"}));
    EXPECT_EQ(Split("", ":"), (V{""}));
    EXPECT_EQ(Split("01:02", "::"), (V{"01:02"}));
    EXPECT_EQ(Split(":a:", ":"), (V{"", "a", ""}));
    // Matching goes from left to right and resumes behind the whole separator: "::::" is two
    // separators with one empty piece between them, and in ":::" the first two colons match while
    // the third is left as text.
    EXPECT_EQ(Split("a::b::::c", "::"), (V{"a", "b", "", "c"}));
    EXPECT_EQ(Split(":::", "::"), (V{"", ":"}));
    EXPECT_EQ(Split("abc", ""), (V{"abc"}));
}

TEST(UtilsText, JoinSkipsSeparatorWhileEmpty)
{
    using V = std::vector<std::string>;
    // The separator goes in only once the result holds text, so leading empty pieces vanish while
    // later ones leave their mark. Join therefore does not undo Split: ":a:" splits to "", "a", ""
    // and joins back with ":" as "a:".
    EXPECT_EQ(Join(V{"", "a"}, "_"), "a");
    EXPECT_EQ(Join(V{"a", "", "b"}, "_"), "a__b");
    EXPECT_EQ(Join(V{"a", ""}, "_"), "a_");
    EXPECT_EQ(Join(V{}, "_"), "");
    EXPECT_EQ(Join(V{"Mix", "Boom", "Lav1"}, "_"), "Mix_Boom_Lav1");
}

TEST(UtilsText, NarrowAndWideConversions)
{
    EXPECT_EQ(Utf8ToAnsi("/media/Caméra/é.wav"), "/media/Caméra/é.wav");
    EXPECT_EQ(WideToUtf8(L"abc"), "abc");
    EXPECT_EQ(WideToUtf8(L"caf\u00e9 \u6587 \U0001F3AC"), "caf\xC3\xA9 \xE6\x96\x87 \xF0\x9F\x8E\xAC");
    // UTF-16 surrogate pairs held in wchar_t are combined; a lone surrogate is replaced.
    EXPECT_EQ(WideToUtf8(std::wstring{wchar_t(0xD83C), wchar_t(0xDFAC)}), "\xF0\x9F\x8E\xAC");
    // The expected literal is in two parts because "a" is a hex digit and would otherwise be read
    // into the escape before it.
    EXPECT_EQ(WideToUtf8(std::wstring{wchar_t(0xDC00), L'a'}), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(WideToUtf8(std::wstring{wchar_t(0x110000)}), "\xEF\xBF\xBD");
}

TEST(UtilsText, UrlEncodePath)
{
    // The input is a std::string so that a row can carry a NUL byte; encoding ends there, and the
    // eight bytes of the last row give "cut". Bytes outside ASCII are escaped one by one, so "é"
    // becomes %C3%A9.
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"C:\\My Files\\a#1[2].mov", "C:/My%20Files/a%231%5B2%5D.mov"},
        {"/clips/\xC3\xA9t\xC3\xA9.mov", "/clips/%C3%A9t%C3%A9.mov"},
        {"a+b'c", "a+b'c"},
        {"50%,x;y^z", "50%25%2Cx%3By%5Ez"},
        {"line\nbreak\r", "line%0Abreak%0D"},
        {"A-z0_9/:&?=~.", "A-z0_9/:&?=~."},
        {std::string("cut\0here", 8), "cut"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEncodePath(c.in), c.out) << c.in;
}

TEST(UtilsIdentifiers, GenerateUuidIsRandomVersionFour)
{
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 200; ++i) {
        const std::string uuid = GenerateUUID();
        EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid);
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(seen.size(), 200u);
    const std::string one = *seen.begin();
    EXPECT_NE(printed.find("Generated UUID on Windows: " + one + "\n"), std::string::npos);
    EXPECT_NE(printed.find("Generated UUID on Windows string: " + one + "\n"), std::string::npos);
}

TEST(UtilsFormatKeys, AudioAndVideoKeys)
{
    MediaFileInfo m;
    EXPECT_EQ(GetAudioFormatKey(m), "");
    EXPECT_EQ(GetVideoFormatKey(m), "");

    AudioTrack a;
    a.codecName = "pcm_s24le";
    a.sampleRate = 48000;
    a.bitDepth = 24;
    a.channelCount = 8;
    m.audioTracks = {a};
    m.channelNames = {"Mix", "Boom", "Lav1"};
    // The key runs codec, sample rate, bit depth, track count x channel count, then the channel
    // names. Names are taken as given: three names for eight channels are not filled up, and with
    // no names the key ends in "_".
    EXPECT_EQ(GetAudioFormatKey(m), "pcm_s24le_48000_24_1x8_Mix_Boom_Lav1");

    a.codecName = "pcm_s16le";
    a.bitDepth = 16;
    a.channelCount = 1;
    m.audioTracks = {a, a};
    m.channelNames.clear();
    EXPECT_EQ(GetAudioFormatKey(m), "pcm_s16le_48000_16_2x1_");

    VideoTrack v;
    v.codecName = "h264";
    v.videoWidth = 1920;
    v.videoHeight = 1080;
    m.videoTracks = {v};
    m.frameRate = 25;
    EXPECT_EQ(GetVideoFormatKey(m), "h264_1920x1080_25NDF");

    v.codecName = "prores";
    v.videoWidth = 3840;
    v.videoHeight = 2160;
    m.videoTracks = {v};
    // 30000/1001 is about 29.97003 and must print as 29.97, while a whole rate such as 25 prints
    // without decimals; the DF or NDF ending follows timeCode.isDF.
    m.frameRate = 30000.0f / 1001.0f;
    m.timeCode.isDF = true;
    EXPECT_EQ(GetVideoFormatKey(m), "prores_3840x2160_29.97DF");
}

TEST(UtilsChannels, IsAudioChannelMuted)
{
    AudioTrack t;
    t.channelMuteMask = 3;
    // The mask is a channel number counted from 1, not a set of bits: as bits, 3 would mute
    // channels 1 and 2.
    for (int32_t ch : {0, 1, 2, 4, -1}) EXPECT_FALSE(IsAudioChannelMuted(t, ch)) << ch;
    EXPECT_TRUE(IsAudioChannelMuted(t, 3));

    t.channelMuteMaskExpand = {5, 7};
    EXPECT_TRUE(IsAudioChannelMuted(t, 3));
    EXPECT_TRUE(IsAudioChannelMuted(t, 5));
    EXPECT_TRUE(IsAudioChannelMuted(t, 7));
    EXPECT_FALSE(IsAudioChannelMuted(t, 6));

    t.channelMuteMask = 0;
    t.channelMuteMaskExpand.clear();
    EXPECT_FALSE(IsAudioChannelMuted(t, 1));  // 0 means no channel
}

// Whole seconds of the real-time clock `clock`.
static time_t wallSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec;
}

class FileBaseInfo : public testing::Test {
protected:
    fixtures::TempDir folder_;
    // Members are initialised in the order they are declared, so folder_ must stay above dir_,
    // which reads its path.
    const fs::path dir_{folder_.path()};
};

TEST_F(FileBaseInfo, FillsNamePathDateAndSize)
{
    // The file system stamps a new file from the kernel's tick clock, or from the
    // precise clock: no earlier than the tick clock before the file is made, and
    // no later than the precise clock once it is read.
    const time_t before = wallSeconds(CLOCK_REALTIME_COARSE);
    const fs::path file = dir_ / "A001 Scène.wav";
    // The unnamed stream closes at the end of this statement, so all 1234 bytes are in the file
    // before its size is read.
    std::ofstream(file, std::ios::binary) << std::string(1234, 'x');

    MediaFileInfo info;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DecoderBase::fillFileBaseInfo(file.string(), info));
    const std::string printed = testing::internal::GetCapturedStdout();
    const time_t after = wallSeconds(CLOCK_REALTIME);

    EXPECT_EQ(info.file, "A001 Scène.wav");
    EXPECT_EQ(info.sourceURL, file.string());
    EXPECT_EQ(info.fileSize, 1234u);
    ASSERT_TRUE(std::regex_match(info.fileCreationDate, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << info.fileCreationDate;
    EXPECT_EQ(info.rawFileCreationDate, info.fileCreationDate + "Z");
    EXPECT_NE(printed.find("create date: " + info.fileCreationDate + "\n"), std::string::npos);

    // The date is the creation time in UTC (birth time, or the change time where the
    // file system keeps no birth time): the file was just made.
    std::tm utc{};
    utc.tm_isdst = 0;
    ASSERT_EQ(std::sscanf(info.fileCreationDate.c_str(), "%d-%d-%d %d:%d:%d", &utc.tm_year, &utc.tm_mon,
                          &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec),
              6);
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    // timegm reads the fields as UTC; mktime would take them as local time and shift the result by
    // the zone's offset.
    const time_t created = timegm(&utc);
    EXPECT_GE(created, before);
    EXPECT_LE(created, after);
}

TEST_F(FileBaseInfo, MissingFileLeavesDateEmptyAndRawUntouched)
{
    MediaFileInfo info;
    // A missing file still returns true, so the result does not tell whether the file could be
    // read. The preset value shows that the raw date is left alone then.
    info.rawFileCreationDate = "kept";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(DecoderBase::fillFileBaseInfo((dir_ / "missing.mov").string(), info));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(info.file, "missing.mov");
    EXPECT_EQ(info.sourceURL, (dir_ / "missing.mov").string());
    EXPECT_EQ(info.fileCreationDate, "");
    EXPECT_EQ(info.rawFileCreationDate, "kept");
    EXPECT_EQ(info.fileSize, 0u);
    EXPECT_NE(errors.find("Failed to open the file.\n"), std::string::npos);
    EXPECT_EQ(DecoderBase::getFileSize((dir_ / "missing.mov").string()), 0u);
}

TEST_F(FileBaseInfo, FifoDoesNotBlock)
{
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
    // blocking open would hang the test.
    const fs::path fifo = dir_ / "pipe.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    MediaFileInfo info;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DecoderBase::fillFileBaseInfo(fifo.string(), info));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(info.fileSize, 0u);
    EXPECT_EQ(DecoderBase::getFileSize(dir_.string()), 0u);  // a folder has no file size
}
