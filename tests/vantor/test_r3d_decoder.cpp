// The R3D decoder's own logic against a fake SDK: initialisation and load failures,
// clip folders, the frame-0 decode scale, dates, device identity, and loading the
// SDK bridge from R3DSDKPATH.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "decoder_fixtures.h"
#include "media_fixtures.h"
#include "r3dDecoder/r3d_decoder.h"
#include "r3dDecoder/r3d_sdk.h"

namespace fs = std::filesystem;

namespace {

// A test edits the clip data held by the fake SDK, then runs an import. The decoder opens a fake
// clip that reads those values and appends each decode request to the same data, so the test can
// inspect it after the clip is gone. Which SDK is in use belongs to the decoder class and not to
// one decoder object, so Init comes before an import that should succeed and UnInit after each
// test. The scale, date and loading tests run without the fixture, and the last two change
// environment variables and put them back.
struct FakeClipData {
    int32_t loadStatus = 0;
    std::size_t files = 1;
    int32_t width = 4096;
    int32_t height = 2160;
    float fps = 24;
    uint64_t frames = 48;
    std::string timecode = "01:00:00:00";
    float timecodeFps = 24;
    std::size_t audioChannels = 0;
    std::map<std::string, std::string> text;
    std::map<std::string, int64_t> numbers;
    int32_t decodeStatus = 0;
    // What the decoder asked for.
    std::vector<r3d::DecodeRequest> requests;
};

// Holds a reference and no copy, so the FakeSdk that owns the data must outlive every clip it
// hands out.
class FakeClip : public r3d::Clip {
public:
    explicit FakeClip(FakeClipData& d) : d_(d) {}
    int32_t loadStatus() const override { return d_.loadStatus; }
    std::size_t fileCount() const override { return d_.files; }
    std::size_t videoTrackCount() const override { return 1; }
    int32_t width() const override { return d_.width; }
    int32_t height() const override { return d_.height; }
    float videoFrameRate() const override { return d_.fps; }
    uint64_t videoFrameCount() const override { return d_.frames; }
    std::string timecodeOfFirstFrame() const override { return d_.timecode; }
    float timecodeFrameRate() const override { return d_.timecodeFps; }
    std::size_t audioChannelCount() const override { return d_.audioChannels; }
    std::string metadataText(const std::string& key) const override
    {
        // An unknown key gives an empty string here and 0 in metadataInt, so a test sets just the
        // keys it needs.
        auto it = d_.text.find(key);
        return it == d_.text.end() ? std::string() : it->second;
    }
    int64_t metadataInt(const std::string& key) const override
    {
        auto it = d_.numbers.find(key);
        return it == d_.numbers.end() ? 0 : it->second;
    }
    // The indexed calls walk the text map alone; entries in numbers can be reached by key but are
    // not enumerated.
    std::size_t metadataCount() const override { return d_.text.size(); }
    // Index order is the map's key order, and i must stay below metadataCount() or std::next runs
    // past the end.
    std::string metadataKeyAt(std::size_t i) const override { return std::next(d_.text.begin(), i)->first; }
    std::string metadataTextAt(std::size_t i) const override { return std::next(d_.text.begin(), i)->second; }
    int32_t decodeVideoFrame(uint64_t frame, const r3d::DecodeRequest& r) override
    {
        // A request for another frame than the first fails the running test from inside the fake.
        EXPECT_EQ(frame, 0u);
        // Recorded before the status is looked at, so failing decodes leave a request too.
        d_.requests.push_back(r);
        if (d_.decodeStatus == 0) {
            // Paint every pixel blue, green, red, alpha = 1, 2, 3, 4.
            auto* p = static_cast<uint8_t*>(r.buffer);
            // The i + 3 bound skips an incomplete last pixel, so a size that is not a multiple of
            // 4 does not cause a write past the buffer.
            for (std::size_t i = 0; i + 3 < r.bufferSize; i += 4) {
                p[i] = 1;
                p[i + 1] = 2;
                p[i + 2] = 3;
                p[i + 3] = 4;
            }
        }
        return d_.decodeStatus;
    }

private:
    FakeClipData& d_;
};

// Clips opened from one FakeSdk share its clip data. The path given to openClip is ignored, so
// file names matter just to the decoder's own path handling.
class FakeSdk : public r3d::Sdk {
public:
    int32_t initStatus = 0;
    bool finalized = false;
    FakeClipData clip;
    int32_t initialize() override { return initStatus; }
    void finalize() override { finalized = true; }
    std::unique_ptr<r3d::Clip> openClip(const std::string&) override { return std::make_unique<FakeClip>(clip); }
};

// Gives each test a new fake SDK and a scratch folder named after the test. Init is left to the
// test, because some of them check what happens without it or when it fails.
class R3dDecoderTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeSdk> sdk = std::make_shared<FakeSdk>();
    fs::path dir;

    void SetUp() override
    {
        decoder_fixtures::startLog();
        dir = decoder_fixtures::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        sdk->clip.text = {{"camera_model", "MODEL X"}, {"camera_pin", "123 456"}, {"redcode", "REDCODE 8:1"},
                          {"local_date", "20230102"}, {"local_time", "030405"},
                          {"original_filename", "A001_C002_0102AB_001.R3D"}};
    }
    void TearDown() override
    {
        // The initialisation state outlives the fixture object. Without this call a later test
        // that expects status 16 would find the SDK still set up.
        R3dDecoder::UnInit();
        // The error_code overload reports a failed removal through ec, so TearDown does not throw.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Creates the record before decoding, so the caller can inspect info even when the returned
    // code reports a failure.
    int import(const fs::path& path, std::shared_ptr<MediaFileInfo>& info, int w = 360, int h = 200)
    {
        info = std::make_shared<MediaFileInfo>();
        R3dDecoder decoder(path.string());
        return decoder.getMediaFileInfo(info, w, h, true, MXFImportAudioType::All);
    }
};

// Initialisation failures come back as -10000 minus the status: 16 gives -10016 without Init, and
// 7 gives -10007 after an Init that failed.
TEST_F(R3dDecoderTest, WithoutInitialisationTheClipFailsAndTheRecordIsUntouched)
{
    decoder_fixtures::writeFile(dir / "A001.R3D", "x");
    std::shared_ptr<MediaFileInfo> info;
    EXPECT_EQ(R3dDecoder::InitStatus(), 16);
    EXPECT_EQ(import(dir / "A001.R3D", info), -10016);
    EXPECT_TRUE(info->sourceURL.empty());
    EXPECT_TRUE(info->videoTracks.empty());

    sdk->initStatus = 7;
    EXPECT_FALSE(R3dDecoder::Init(sdk));
    EXPECT_EQ(import(dir / "A001.R3D", info), -10007);
}

// Load failures have their own range, -20000 minus the clip status, so 3 gives -20003 and cannot
// be mistaken for an initialisation failure.
TEST_F(R3dDecoderTest, ClipThatDoesNotLoadGivesItsStatus)
{
    ASSERT_TRUE(R3dDecoder::Init(sdk));
    sdk->clip.loadStatus = 3;
    std::shared_ptr<MediaFileInfo> info;
    EXPECT_EQ(import(dir / "A001.R3D", info), -20003);
    EXPECT_TRUE(info->file.empty());
}

TEST_F(R3dDecoderTest, SingleFileClipFillsTheRecord)
{
    ASSERT_TRUE(R3dDecoder::Init(sdk));
    decoder_fixtures::writeFile(dir / "A001.R3D", std::string(1000, 'r'));
    sdk->clip.audioChannels = 4;
    sdk->clip.numbers = {{"samplerate", 48000}, {"sample_size", 24}};
    std::shared_ptr<MediaFileInfo> info;
    ASSERT_EQ(import(dir / "A001.R3D", info), 0);
    EXPECT_EQ(info->file, "A001.R3D");
    EXPECT_EQ(info->sourceURL, (dir / "A001.R3D").string());
    EXPECT_EQ(info->fileSize, 1000u);
    // A one-file clip outside an RDC folder reports 0 parts, not 1, and no reel folder.
    EXPECT_EQ(info->r3dFileListCount, 0);
    EXPECT_TRUE(info->r3dReelIDFull.empty());
    EXPECT_EQ(info->fileType, MediaFileType::Movie);
    EXPECT_EQ(info->fileContainerType, "Redcode");
    // RED is followed by the model and the pin with their spaces removed: "MODEL X" and "123 456"
    // become MODELX123456.
    EXPECT_EQ(info->uniqueDeviceID, "REDMODELX123456");
    EXPECT_FLOAT_EQ(info->frameRate, 24);
    // 48 frames at 24 frames per second last 2 seconds.
    EXPECT_DOUBLE_EQ(info->fileDuration, 2.0);
    EXPECT_EQ(info->timeCode.fileTC, "01:00:00:00");
    EXPECT_FLOAT_EQ(info->timeCode.fileTcFPS, 24);
    ASSERT_EQ(info->videoTracks.size(), 1u);
    EXPECT_EQ(info->videoTracks[0].codecName, "REDCODE 8:1");
    EXPECT_EQ(info->videoTracks[0].fourCC, "REDC");
    EXPECT_EQ(info->videoTracks[0].displayWidth, 4096);
    // The four channels form one track with a channel count of 4, not four tracks.
    ASSERT_EQ(info->audioTracks.size(), 1u);
    EXPECT_EQ(info->audioTracks[0].sourceTrackID, 2);
    EXPECT_EQ(info->audioTracks[0].channelCount, 4);
    EXPECT_EQ(info->audioTracks[0].sampleRate, 48000);
    EXPECT_EQ(info->audioTracks[0].bitDepth, 24);
    EXPECT_EQ(info->audioTracks[0].codecName, "LPCM");
    EXPECT_EQ(info->mateData.at("camera_pin"), "123 456");
    // The raw date keeps the camera's local time. The other one is converted with the process time
    // zone, so the pair holds only where that zone is an hour ahead of UTC on this date.
    EXPECT_EQ(info->rawOriginalCreationDate, "2023-01-02 03:04:05");
    EXPECT_EQ(info->originalCreationDate, "2023-01-02 02:04:05");  // Berlin is UTC+1 in January

    // 4096 wide for a 360 request: 1/16, asked in BGRA with rows of width x 4 bytes.
    ASSERT_EQ(sdk->clip.requests.size(), 1u);
    EXPECT_EQ(sdk->clip.requests[0].decodeMode, r3d::kDecodeSixteenth);
    EXPECT_EQ(sdk->clip.requests[0].pixelType, r3d::kPixelTypeBgra8);
    EXPECT_EQ(sdk->clip.requests[0].bytesPerRow, 256u * 4u);
    // The record takes the scaled clip size, 4096 / 16 = 256 by 2160 / 16 = 135, and not the
    // requested 360 by 200.
    EXPECT_EQ(info->imageWidth, 256);
    EXPECT_EQ(info->imageHeight, 135);
    ASSERT_EQ(info->imageData.size(), 256u * 135u * 4u);
    // Byte 2 of a BGRA pixel is red, which the fake paints as 3, so the channel order is kept.
    EXPECT_EQ(info->imageData[2], 3);

    R3dDecoder decoder((dir / "A001.R3D").string());
    EXPECT_EQ(decoder.readAudioTC(info, 0, 0, 0), "");
}

// The import starts from part 002, yet the record names part 001, as original_filename does. The
// size is the sum of the parts, 100 + 200 + 400 = 700: the lower-case extension counts and the
// 5000-byte RMD file does not.
TEST_F(R3dDecoderTest, MultiPartClipInRdcFolderCountsItsParts)
{
    ASSERT_TRUE(R3dDecoder::Init(sdk));
    const fs::path rdc = dir / "A001_C002_0102AB.RDC";
    fs::create_directories(rdc);
    decoder_fixtures::writeFile(rdc / "A001_C002_0102AB_001.R3D", std::string(100, 'a'));
    decoder_fixtures::writeFile(rdc / "A001_C002_0102AB_002.R3D", std::string(200, 'b'));
    decoder_fixtures::writeFile(rdc / "A001_C002_0102AB_003.r3d", std::string(400, 'c'));
    decoder_fixtures::writeFile(rdc / "A001_C002_0102AB.RMD", std::string(5000, 'm'));
    sdk->clip.files = 3;
    std::shared_ptr<MediaFileInfo> info;
    ASSERT_EQ(import(rdc / "A001_C002_0102AB_002.R3D", info), 0);
    EXPECT_EQ(info->r3dFileListCount, 3);
    EXPECT_EQ(info->r3dReelIDFull, rdc.string());
    EXPECT_EQ(info->file, "A001_C002_0102AB_001.R3D");
    EXPECT_EQ(info->sourceURL, (rdc / "A001_C002_0102AB_001.R3D").string());
    EXPECT_EQ(info->fileSize, 700u);
    // The fake reports 0 audio channels by default, and then no audio track is added.
    EXPECT_FALSE(info->audioTracks.size());
}

// The name in the clip's metadata is joined to the clip folder, so just its last component may be
// used, whether the separators are slashes or backslashes. The values ".." and empty leave no
// usable name and fall back to B_001.R3D. The named file need not exist: B_009.R3D is never
// written, yet the import returns 0.
TEST_F(R3dDecoderTest, OriginalFilenameStaysInsideTheClipFolder)
{
    ASSERT_TRUE(R3dDecoder::Init(sdk));
    const fs::path rdc = dir / "B.RDC";
    fs::create_directories(rdc);
    decoder_fixtures::writeFile(rdc / "B_001.R3D", "x");
    struct Row {
        const char* original;
        const char* file;
    } rows[] = {{"../../etc/passwd", "passwd"},
                {"/abs/elsewhere/B_009.R3D", "B_009.R3D"},
                {"C:\\clips\\B_007.R3D", "B_007.R3D"},
                {"..", "B_001.R3D"},
                {"", "B_001.R3D"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.original);
        sdk->clip.text["original_filename"] = r.original;
        std::shared_ptr<MediaFileInfo> info;
        ASSERT_EQ(import(rdc / "B_001.R3D", info), 0);
        EXPECT_EQ(info->file, r.file);
        EXPECT_EQ(fs::path(info->sourceURL).parent_path(), rdc);
    }
}

// The preview picture is optional, so a decode status of 5 leaves imageData empty while the import
// still returns 0.
TEST_F(R3dDecoderTest, FailedFrameDecodeKeepsTheImport)
{
    ASSERT_TRUE(R3dDecoder::Init(sdk));
    sdk->clip.decodeStatus = 5;
    std::shared_ptr<MediaFileInfo> info;
    EXPECT_EQ(import(dir / "A001.R3D", info), 0);
    EXPECT_TRUE(info->imageData.empty());
}

// The largest divisor wins whose result is at least two thirds of the requested width. For 2048
// and 360 the limit is 240: 2048 / 8 = 256 passes and 2048 / 16 = 128 does not, so the answer is
// 8. At 400 even a half, 200, is too small, which leaves 1. A requested height of 0 gives 16 even
// for a width of 4000.
TEST(R3dScale, SmallestScaleStillTwoThirdsOfTheRequest)
{
    struct Row {
        int32_t clipWidth, requestedWidth, requestedHeight, divisor;
    } rows[] = {{8192, 360, 200, 16}, {4096, 360, 200, 16}, {2048, 360, 200, 8}, {1024, 360, 200, 4},
                {600, 360, 200, 2},   {400, 360, 200, 1},   {8192, 4000, 0, 16}, {8192, 4000, 2000, 2}};
    for (const Row& r : rows)
        EXPECT_EQ(R3dDecoder::firstFrameDivisor(r.clipWidth, r.requestedWidth, r.requestedHeight), r.divisor)
            << r.clipWidth << " for " << r.requestedWidth << "x" << r.requestedHeight;
}

// Shanghai is eight hours ahead of UTC, so 03:04:05 on 2 January becomes 19:04:05 on the day
// before, which also tests the change of date.
TEST(R3dDates, LocalCameraTimeBecomesUtc)
{
    const char* saved = std::getenv("TZ");
    // Copied at once because setenv may invalidate the pointer from getenv; after that, saved just
    // tells whether the variable was set.
    const std::string old = saved ? saved : "";
    setenv("TZ", "Asia/Shanghai", 1);
    // Makes the C library take up the new zone before the conversion; the call after the restore
    // does the same for later tests.
    tzset();
    std::string out;
    EXPECT_EQ(R3dDecoder::toUtcCreationDate("20230102", "030405", out), 0);
    EXPECT_EQ(out, "2023-01-01 19:04:05");
    if (saved) setenv("TZ", old.c_str(), 1); else unsetenv("TZ");
    tzset();

    // Text too short for a date and time is passed on unconverted, joined by a space, and still
    // counts as success. Two empty parts return -1, but out is overwritten with the lone space all
    // the same.
    EXPECT_EQ(R3dDecoder::toUtcCreationDate("2023010", "03", out), 0);
    EXPECT_EQ(out, "2023010 03");
    EXPECT_EQ(R3dDecoder::toUtcCreationDate("", "", out), -1);
    EXPECT_EQ(out, " ");
}

// Each row gets one stage further into loading: no variable, a relative path, a folder without the
// bridge, then a file that is no library. The status is the same for all four, so the reason text
// tells them apart.
TEST(R3dSdkLoading, BridgeComesOnlyFromAnAbsoluteR3dSdkPath)
{
    decoder_fixtures::startLog();
    const char* saved = std::getenv(r3d::kSdkPathVariable);
    const std::string old = saved ? saved : "";
    const fs::path dir = decoder_fixtures::scratchDir("r3d_sdk_path");
    decoder_fixtures::writeFile(dir / "libvantor_r3d_bridge.so", "not a library");

    struct Row {
        const char* name;
        // No value means the variable is removed from the environment.
        std::optional<std::string> value;
        const char* reason;
    } rows[] = {{"unset", std::nullopt, "is not set"},
                {"relative", std::string("lib"), "is not an absolute path"},
                {"empty folder", fs::temp_directory_path().string(), "no libvantor_r3d_bridge.so"},
                {"not a library", dir.string(), "cannot load"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.value) setenv(r3d::kSdkPathVariable, r.value->c_str(), 1); else unsetenv(r3d::kSdkPathVariable);
        int32_t status = 0;
        std::string reason;
        EXPECT_EQ(r3d::loadR3dSdk(status, reason), nullptr);
        EXPECT_EQ(status, r3d::kStatusLibraryNotFound);
        EXPECT_NE(reason.find(r.reason), std::string::npos) << reason;
    }
    // The last row leaves the variable pointing at dir, so Init without an argument fails on the
    // same bad bridge. Moving that row would break the checks from here on.
    const std::string unavailable = "R3D_SDK_UNAVAILABLE status: 1 reason: cannot load " + dir.string();
    const fixtures::LogCapture log;
    EXPECT_FALSE(R3dDecoder::Init());
    EXPECT_EQ(log.countLines(unavailable), 1) << log.text();
    EXPECT_EQ(R3dDecoder::InitStatus(), r3d::kStatusLibraryNotFound);

    // A clip then fails with a reason in the log.
    auto info = std::make_shared<MediaFileInfo>();
    R3dDecoder decoder((dir / "A.R3D").string());
    // The initialisation range again: library not found is status 1, hence -10001.
    EXPECT_EQ(decoder.getMediaFileInfo(info, 360, 200, false, MXFImportAudioType::All), -10001);
    EXPECT_GE(log.countLines("R3D_IMPORT_FAILED path: " + (dir / "A.R3D").string()), 1) << log.text();
    // No fixture cleans up after this test, so the stored status is reset by hand before other
    // tests see it.
    R3dDecoder::UnInit();
    if (saved) setenv(r3d::kSdkPathVariable, old.c_str(), 1); else unsetenv(r3d::kSdkPathVariable);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
