// The first-frame picture: placement on the canvas, rotation, the choice of the
// picture stream and key frame, and the failures that leave the image empty.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

extern "C" {
#include <libavutil/frame.h>
}

#include "decoder_fixtures.h"
#include "media_fixtures.h"
#include "ffmpegDecoder/ffmpeg_decoder.h"
#include "ffmpegDecoder/first_frame.h"

namespace fs = std::filesystem;
using decoder_fixtures::ffmpeg;

namespace {

TEST(FitFrameToCanvas, PlacesTheTurnedPictureCentred)
{
    // The expected numbers follow from the smaller of the width and height ratios of the turned
    // picture, with the spare space halved and its fraction dropped. For the portrait phone,
    // 1920x1080 turned is 1080x1920, so the scale is 200/1920 and 1080 becomes 112.5, rounded to
    // 113. The picture is 200x113 before the turn and 113x200 after it, at column (360 - 113) / 2
    // = 123.
    struct Row {
        const char* name;
        int w, h, cw, ch, rotation;
        CanvasPlacement expected;
    } rows[] = {
        {"landscape", 1920, 1080, 360, 200, 0, {356, 200, 356, 200, 2, 0}},
        {"portrait phone", 1920, 1080, 360, 200, 90, {200, 113, 113, 200, 123, 0}},
        {"upside down", 1920, 1080, 360, 200, 180, {356, 200, 356, 200, 2, 0}},
        {"pal", 720, 576, 360, 200, 0, {250, 200, 250, 200, 55, 0}},
        {"tall canvas", 100, 100, 50, 200, 270, {50, 50, 50, 50, 0, 75}},
        {"tiny picture", 1, 1000, 360, 200, 0, {1, 200, 1, 200, 179, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto p = fitFrameToCanvas(r.w, r.h, r.cw, r.ch, r.rotation);
        // Stops the test when there is no placement, because the checks below dereference it.
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->scaledWidth, r.expected.scaledWidth);
        EXPECT_EQ(p->scaledHeight, r.expected.scaledHeight);
        EXPECT_EQ(p->placedWidth, r.expected.placedWidth);
        EXPECT_EQ(p->placedHeight, r.expected.placedHeight);
        EXPECT_EQ(p->offsetX, r.expected.offsetX);
        EXPECT_EQ(p->offsetY, r.expected.offsetY);
    }
    // A zero width of canvas or picture gives no placement. That differs from the tiny picture
    // above, whose width of 0.2 is raised to one column.
    EXPECT_FALSE(fitFrameToCanvas(1920, 1080, 0, 200, 0));
    EXPECT_FALSE(fitFrameToCanvas(0, 1080, 360, 200, 0));
}

TEST(ConvertFirstFrame, RotatesClockwise)
{
    // A 3x2 BGRA picture whose pixels carry their own index in the blue byte.
    AVFrame* frame = av_frame_alloc();
    // av_frame_get_buffer sizes its allocation from width, height and format, so these must be set
    // before the call.
    frame->width = 3;
    frame->height = 2;
    frame->format = AV_PIX_FMT_BGRA;
    ASSERT_GE(av_frame_get_buffer(frame, 0), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Rows lie linesize bytes apart, which may be more than 3 * 4 = 12 because the
            // allocation can be padded for alignment.
            uint8_t* p = frame->data[0] + y * frame->linesize[0] + x * 4;
            // The six pixels get 10, 20 and so on up to 60, so a 10 identifies the top-left one
            // and differs from an unpainted zero.
            p[0] = static_cast<uint8_t>(10 * (y * 3 + x) + 10);
            p[1] = p[2] = 0;
            p[3] = 255;
        }
    // The canvas has the size of the turned picture, so nothing is scaled and one pixel can be
    // followed to one index. At 90 the top-left pixel lands top right on a canvas 2 wide, index 1.
    // At 180 it lands bottom right, index 5. At 270 it lands bottom left, 2 * 2 + 0 = 4.
    struct Row {
        int rotation, cw, ch;
        int topLeftAt;  // canvas index of the picture's top-left pixel
    } rows[] = {{0, 3, 2, 0}, {90, 2, 3, 1}, {180, 3, 2, 5}, {270, 2, 3, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rotation);
        const std::vector<uint8_t> image = convertFirstFrame(frame, r.rotation, r.cw, r.ch);
        ASSERT_EQ(image.size(), static_cast<std::size_t>(r.cw * r.ch * 4));
        EXPECT_EQ(image[r.topLeftAt * 4], 10);
        EXPECT_EQ(image[r.topLeftAt * 4 + 3], 255);
    }
    EXPECT_TRUE(convertFirstFrame(frame, 0, 0, 200).empty());
    av_frame_free(&frame);
}

// Maps a fixture's file name to the function that makes it. A maker puts helper files in dir,
// writes the result to out and returns whether ffmpeg succeeded.
std::map<std::string, decoder_fixtures::LazyFixtures::Maker> recipes()
{
    std::map<std::string, decoder_fixtures::LazyFixtures::Maker> m;
    // Makers capture this helper by value, since they are called from the map after this function
    // has returned.
    const auto bluePng = [](const fs::path& dir) {
        return ffmpeg({"-f", "lavfi", "-i", "color=blue:size=64x64", "-frames:v", "1", (dir / "blue.png").string()});
    };
    // Red video with a blue cover picture after it.
    m["cover.mp4"] = [=](const fs::path& dir, const fs::path& out) {
        // The red video is mapped first and so becomes stream 0. With -g 10 at 25 frames per
        // second there is a key frame at least every 0.4 seconds, so the search finds a second
        // one.
        return bluePng(dir) &&
               ffmpeg({"-f", "lavfi", "-i", "color=red:size=320x180:rate=25", "-i", (dir / "blue.png").string(), "-t",
                       "2", "-map", "0:v", "-map", "1:v", "-c:v:0", "libx264", "-preset", "ultrafast", "-g", "10",
                       "-c:v:1", "png", "-disposition:v:1", "attached_pic", out.string()});
    };
    // Audio with only a cover picture.
    m["song.m4a"] = [=](const fs::path& dir, const fs::path& out) {
        return bluePng(dir) && ffmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000", "-i", (dir / "blue.png").string(),
                                       "-t", "1", "-map", "0:a", "-map", "1:v", "-c:a", "aac", "-c:v", "png",
                                       "-disposition:v", "attached_pic", out.string()});
    };
    // One key frame, with reordering delay: its picture only leaves the decoder when drained.
    m["one_key.mp4"] = [](const fs::path&, const fs::path& out) {
        // The 50 frames stay far below the key frame interval of 1000, and scene cut detection is
        // off, so no second key frame appears.
        return ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-t", "2", "-c:v", "libx264", "-preset",
                       "medium", "-bf", "3", "-g", "1000", "-keyint_min", "1000", "-sc_threshold", "0",
                       out.string()});
    };
    // Red above blue.
    m["flat.mp4"] = [](const fs::path&, const fs::path& out) {
        return ffmpeg({"-f", "lavfi", "-i",
                       "color=red:size=320x90:rate=25,format=yuv420p[a];color=blue:size=320x90:rate=25,"
                       "format=yuv420p[b];[a][b]vstack",
                       "-t", "1", "-c:v", "libx264", "-preset", "ultrafast", out.string()});
    };
    // ffmpeg drops the rotate tag on re-encode, so it is set in a copy pass; its tag
    // turns counter-clockwise, so 270 there is 90 clockwise.
    m["portrait.mp4"] = [](const fs::path& dir, const fs::path& out) {
        // The first pass encodes the same picture as flat.mp4 and the second copies it with the
        // tag added. The second runs only if the first worked.
        return ffmpeg({"-f", "lavfi", "-i",
                       "color=red:size=320x90:rate=25,format=yuv420p[a];color=blue:size=320x90:rate=25,"
                       "format=yuv420p[b];[a][b]vstack",
                       "-t", "1", "-c:v", "libx264", "-preset", "ultrafast", (dir / "upright.mp4").string()}) &&
               ffmpeg({"-i", (dir / "upright.mp4").string(), "-c", "copy", "-metadata:s:v:0", "rotate=270",
                       out.string()});
    };
    m["tone.wav"] = [](const fs::path&, const fs::path& out) {
        return ffmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", "1", "-c:a", "pcm_s16le", out.string()});
    };
    return m;
}

class FirstFrameFileTest : public ::testing::Test {
protected:
    // Shared by the tests of the suite and released in TearDownTestSuite, ahead of the destruction
    // of static objects.
    static std::unique_ptr<decoder_fixtures::LazyFixtures> media;

    static void SetUpTestSuite()
    {
        decoder_fixtures::startLog();
        media = std::make_unique<decoder_fixtures::LazyFixtures>("first_frame", recipes());
    }
    static void TearDownTestSuite() { media.reset(); }

    static fs::path file(const std::string& name)
    {
        fs::path path = media->get(name);
        // A non-fatal check, because ASSERT needs a function returning void. After a failure the
        // caller goes on with an empty path.
        EXPECT_FALSE(path.empty()) << "fixture " << name;
        return path;
    }

    // Width and height are the canvas for the picture. The info is returned even if the import
    // failed, so a test must check imageData before it reads pixels.
    static std::shared_ptr<MediaFileInfo> import(const std::string& name, int width = 360, int height = 200)
    {
        auto info = std::make_shared<MediaFileInfo>();
        FfmpegDecoder decoder(file(name).string());
        EXPECT_EQ(decoder.getMediaFileInfo(info, width, height, false, MXFImportAudioType::All), 0);
        return info;
    }

    // Blue, green, red of the canvas pixel.
    static std::array<int, 3> pixel(const MediaFileInfo& info, int x, int y)
    {
        // The image is row after row without padding, so x and y must lie inside it. In a 360 wide
        // image, (180, 100) starts at byte (100 * 360 + 180) * 4 = 144720.
        const uint8_t* p = info.imageData.data() + (static_cast<std::size_t>(y) * info.imageWidth + x) * 4;
        return {p[0], p[1], p[2]};
    }
};

std::unique_ptr<decoder_fixtures::LazyFixtures> FirstFrameFileTest::media;

TEST_F(FirstFrameFileTest, PictureComesFromTheVideoTrackNotTheCover)
{
    const auto info = import("cover.mp4");
    // The file holds two video streams, but the cover is not listed as a track beside the real
    // video.
    ASSERT_EQ(info->videoTracks.size(), 1u);
    EXPECT_EQ(info->videoTracks[0].codecName, "h264");
    ASSERT_FALSE(info->imageData.empty());
    const auto centre = pixel(*info, 180, 100);
    EXPECT_GT(centre[2], 200);  // red
    EXPECT_LT(centre[0], 60);

    FfmpegDecoder decoder(file("cover.mp4").string());
    EXPECT_EQ(decoder.videoStreamIndex(), 0);
}

TEST_F(FirstFrameFileTest, AudioWithCoverArtIsAMovieWithItsPicture)
{
    const auto info = import("song.m4a");
    EXPECT_EQ(info->fileType, MediaFileType::Movie);
    ASSERT_EQ(info->videoTracks.size(), 1u);
    EXPECT_EQ(info->videoTracks[0].codecName, "png");
    ASSERT_FALSE(info->imageData.empty());
    // The 64x64 cover grows to 200x200 and covers columns 80 to 279, so the canvas centre lies
    // within it.
    const auto centre = pixel(*info, 180, 100);
    EXPECT_GT(centre[0], 200);  // blue
}

TEST_F(FirstFrameFileTest, OnlyKeyFrameIsDrainedAtTheEndOfThePass)
{
    const std::string line = file("one_key.mp4").string() + ", not found second key frame, use first key frame";
    // Must exist before the import, which is what logs the line.
    const fixtures::LogCapture log;
    const auto info = import("one_key.mp4");
    EXPECT_EQ(info->imageData.size(), 360u * 200u * 4u);
    EXPECT_EQ(log.countLines(line), 1) << log.text();
    const auto centre = pixel(*info, 180, 100);
    // The test pattern has no single colour to expect here, so the check is just that the pixel is
    // not black like the bars.
    EXPECT_GT(centre[0] + centre[1] + centre[2], 0);
}

TEST_F(FirstFrameFileTest, DisplayRotationTurnsThePicture)
{
    const auto info = import("portrait.mp4");
    ASSERT_EQ(info->videoTracks.size(), 1u);
    const VideoTrack& v = info->videoTracks[0];
    EXPECT_EQ(v.displayRotation, 90);
    EXPECT_EQ(v.displayWidth, 180);
    EXPECT_EQ(v.displayHeight, 320);
    ASSERT_EQ(info->imageData.size(), 360u * 200u * 4u);
    // 180x320 shown in 360x200: 113 wide from column 123, the picture's top (red) on the right.
    EXPECT_EQ(pixel(*info, 122, 100), (std::array<int, 3>{0, 0, 0}));
    // The picture covers columns 123 to 235. Columns 126 and 232 lie three inside its edges, clear
    // of blending with the bars, while 122 and 237 above and below are outside it.
    EXPECT_GT(pixel(*info, 126, 100)[0], 200);
    EXPECT_GT(pixel(*info, 232, 100)[2], 200);
    EXPECT_EQ(pixel(*info, 237, 100), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(FirstFrameFileTest, FailedConversionLeavesAnEmptyImageOfTheCanvasSize)
{
    const std::string warning = "VIDEO_THUMBNAIL_CONVERSION_FAILED path: " + file("flat.mp4").string();
    const fixtures::LogCapture log;
    // A canvas width of 0 makes the conversion fail although the video itself decodes. The
    // requested size is still reported.
    const auto info = import("flat.mp4", 0, 200);
    EXPECT_TRUE(info->imageData.empty());
    EXPECT_EQ(info->imageWidth, 0);
    EXPECT_EQ(info->imageHeight, 200);
    EXPECT_GT(log.countLines(warning), 0) << log.text();
}

TEST_F(FirstFrameFileTest, AudioOnlyFileHasNoPicture)
{
    const std::string line = file("tone.wav").string() + ", not found second key frame";
    const fixtures::LogCapture log;
    const auto info = import("tone.wav");
    EXPECT_TRUE(info->imageData.empty());
    // Without a picture stream the size stays 0x0, although import() asked for 360x200.
    EXPECT_EQ(info->imageWidth, 0);
    EXPECT_EQ(info->imageHeight, 0);
    EXPECT_EQ(log.countLines(line), 0) << log.text();
}

}  // namespace
