// Media file tests by name: video, audio, or neither.

#include <gtest/gtest.h>

#include "common_test_support.h"

#include "common/utils/media_files.h"

using namespace clavory;

// Checks how a path's text alone decides whether it counts as video, audio or neither, and how the
// last component is cut from it under Windows and POSIX rules. The tests with tables walk them row
// by row and attach the row's path to a failure, so a broken rule can be found by its path. The
// paths need not exist on disk, since the expected answers follow from the spelling.
TEST(MediaFileNames, KindBySuffixAlone)
{
    enum Kind { Neither, Video, Audio };
    struct Row {
        const char* path;
        Kind kind;
    };
    const Row rows[] = {
        {"C:/media/a001_c002.mov", Video},
        {"C:\\media\\A001_C002.MOV", Video},  // one component on Linux, its suffix still .MOV
        {"D:/sound/T01.WAV", Audio},
        {"/cards/A001.Braw", Video},
        {"/cards/A001_C001.R3D", Video},
        {"/cards/clip.CRM", Video},
        {"/cards/sound_only.mxf", Video},  // MXF is video even when it carries only sound
        {"/cards/voice.m4a", Audio},
        {"/cards/voice.mp4", Video},
        {"/x/take.mpeg", Video},
        {"/x/take.3gp", Video},
        {"/x/take.pcm", Audio},
        {"/x/take.flac", Audio},
        {"/x/take.tar.wav", Audio},  // only the last suffix counts
        {"/x/clip.mp4.txt", Neither},
        {"/x/._A001.MOV", Neither},  // resource-fork companions begin with a dot
        {"._A001.MOV", Neither},
        {"/x/.mov", Neither},
        {"/x/clip.", Neither},
        {"/x/clip", Neither},
        {"D:/cards/reel.mxf/", Video},  // a folder named like a file: no file-system test
        {"D:/card/A001.MOV//", Video},
        {"/x/A001.MOV/.", Video},
        {"/x/.hidden/take.wav", Audio},
        {"", Neither},
        {"/", Neither},
        {"/x/picture.jpg", Neither},
        {"/x/T\xC3\x96N.WAV", Audio},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // The literals hold UTF-8 bytes (\xC3\x96 is one letter), so they are decoded explicitly
        // before the checks.
        const QString path = QString::fromUtf8(row.path);
        EXPECT_EQ(is_video_file(path), row.kind == Video);
        EXPECT_EQ(is_audio_file(path), row.kind == Audio);
        // Asking three questions per row also proves that no listed path is video and audio at
        // once: take.flac must answer false, true, true.
        EXPECT_EQ(is_media_file(path), row.kind != Neither);
    }
}

TEST(MediaFileNames, WindowsRulesForTheFileName)
{
    struct Row {
        const char* path;
        const char* windows_name;
        const char* posix_name;
    };
    // The flag, not the host system, selects the rules. With true, a backslash also separates and
    // a drive prefix is cut off, so C:clip.mov gives clip.mov and a bare root gives an empty name.
    // With false, the backslash paths come back whole.
    const Row rows[] = {
        {"C:\\media\\A001.MOV", "A001.MOV", "C:\\media\\A001.MOV"},
        {"D:/card/A001.MOV/", "A001.MOV", "A001.MOV"},
        {"C:clip.mov", "clip.mov", "C:clip.mov"},
        {"C:\\", "", "C:\\"},
        {"\\\\server\\share\\", "", "\\\\server\\share\\"},
        {"\\\\server\\share\\take.wav", "take.wav", "\\\\server\\share\\take.wav"},
        {"/x/y/", "y", "y"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(path_file_name(row.path, true), row.windows_name);
        EXPECT_EQ(path_file_name(row.path, false), row.posix_name);
    }
}

TEST(MediaFileNames, MaxIntIsTheLargest32BitInteger) { EXPECT_EQ(MaxInt, 2147483647); }
