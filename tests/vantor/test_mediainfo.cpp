// File duration through the MediaInfo library, loaded at run time.

#include <gtest/gtest.h>

#include "define/mediainfo_reader.h"
#include "media_fixtures.h"

using namespace fixtures;

namespace {

// Fixed strings exercise the duration parser on its own, then a clip that ffmpeg generates on the
// spot takes the whole path from file to seconds. The second test skips itself when the library or
// ffmpeg is absent, while the parser checks need neither.
TEST(MediaInfo, DurationTextIsMillisecondsAsADecimalNumber)
{
    EXPECT_DOUBLE_EQ(parseMediaInfoDuration("12345").value(), 12.345);
    EXPECT_DOUBLE_EQ(parseMediaInfoDuration("1000.5").value(), 1.0005);
    // The whole string has to be a plain decimal, so a unit, a leading space, an exponent or an
    // error message gives no value.
    for (const char* bad : {"", "abc", "12345 ms", " 12", "Unable to load MediaInfo.dll", "nan", "inf", "1e3"})
        EXPECT_FALSE(parseMediaInfoDuration(bad)) << bad;
}

TEST(MediaInfo, ReadsTheDurationOfARealFile)
{
    if (!isMediaInfoAvailable()) GTEST_SKIP() << "libmediainfo.so.0 not installed";
    if (!haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg not on PATH";
    TempDir dir;
    const std::string path = dir.file("tone.mov");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=d=2:r=48000", "-c:a", "pcm_s16le", path}));
    double duration = -1;
    ASSERT_TRUE(getDurationByMediaInfo(path, duration));
    EXPECT_NEAR(duration, 2.0, 0.05);

    // Paths go to the library as UTF-8.
    const std::string accented = dir.file("t\xc3\xb6ne \xc3\xa9t\xc3\xa9.mov");
    ASSERT_TRUE(writeFile(accented, readFile(path)));
    duration = -1;
    ASSERT_TRUE(getDurationByMediaInfo(accented, duration));
    EXPECT_NEAR(duration, 2.0, 0.05);

    // Starting from -1 shows that a failed call writes 0.0 itself.
    duration = -1;
    EXPECT_FALSE(getDurationByMediaInfo(dir.file("missing.mov"), duration));
    EXPECT_EQ(duration, 0.0);

    ASSERT_TRUE(writeFile(dir.file("noise.mov"), std::string(4096, '\x5a')));
    EXPECT_FALSE(getDurationByMediaInfo(dir.file("noise.mov"), duration));
    EXPECT_EQ(duration, 0.0);
}

}  // namespace
