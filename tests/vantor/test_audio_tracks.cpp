// The audio reading pass: per-channel sample lists of each sample kind, the
// sample-rate estimate, missing streams and channels a stream did not declare.

#include <gtest/gtest.h>

#include <filesystem>

extern "C" {
#include <libavformat/avformat.h>
}

#include "decoder_fixtures.h"
#include "media_fixtures.h"
#include "ffmpegDecoder/audio_track_reader.h"

namespace fs = std::filesystem;
using decoder_fixtures::ffmpeg;

namespace {

// An opened container with its audio streams listed, closed on destruction.
struct Container {
    // Stays null when opening fails, because avformat_open_input resets the pointer on error. A
    // null value is therefore the only sign that a container did not open.
    AVFormatContext* fc = nullptr;
    AudioReadSource source;

    // Nothing is thrown on a failed open: the source keeps its defaults and lists no streams, so a
    // test notices through its check on the number of entries. An instance must not be copied,
    // since both destructors would then close the same context.
    explicit Container(const fs::path& path)
    {
        if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) return;
        // Probing packets fills in codec parameters that a container header alone may not give, so
        // it has to come before the loop that reads codecpar.
        avformat_find_stream_info(fc, nullptr);
        source.formatContext = fc;
        source.path = path.string();
        // The lists hold container stream indices, not positions among the audio streams. Only the
        // first video stream is kept, as the index is no longer negative after it.
        for (unsigned i = 0; i < fc->nb_streams; ++i) {
            if (fc->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                source.fileAudioStreams.push_back(static_cast<int32_t>(i));
            if (fc->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && source.videoStreamIndex < 0)
                source.videoStreamIndex = static_cast<int32_t>(i);
        }
    }
    // avformat_close_input accepts a pointer to null, so this also holds after a failed open.
    ~Container() { avformat_close_input(&fc); }

    // The requested indices go to the reader unchecked against fileAudioStreams, which lets a test
    // ask for a stream the file does not have.
    std::vector<AudioTrackSamples> read(const std::vector<int32_t>& streams)
    {
        return readAudioTrackDataAndFirstFrame(source, streams, false, nullptr, 360, 200);
    }
};

class AudioTrackReadingTest : public ::testing::Test {
protected:
    // Static because googletest builds a new fixture object for each test while the media files
    // are made once for the suite.
    static fs::path dir;

    // Runs once before the first test. A failed ASSERT returns from this function, so the files
    // after it are not made.
    static void SetUpTestSuite()
    {
        decoder_fixtures::startLog();
        dir = decoder_fixtures::scratchDir("audio_tracks");
        // The sine source is mono, and -ac 2 spreads it over both channels, which is why the test
        // can demand equal lists. The 24-bit PCM is packed, with channels interleaved.
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-ac", "2", "-t", "2",
                            "-c:a", "pcm_s24le", (dir / "stereo24.mov").string()}));
        // The pan filter copies the single input channel into each of the six outputs. AAC decodes
        // to planar float, one plane per channel.
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-af",
                            "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-t", "2", "-c:a", "aac",
                            (dir / "surround.m4a").string()}));
        // Unsigned 8-bit samples match none of the three list kinds (16-bit, 32-bit, float), and
        // 44100 keeps the rate apart from the other files' 48000.
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "2", "-c:a",
                            "pcm_u8", (dir / "eight_bit.wav").string()}));
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-ac", "2", "-t", "2",
                            "-c:a", "aac", (dir / "stereo.m4a").string()}));
    }
    static void TearDownTestSuite()
    {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

fs::path AudioTrackReadingTest::dir;

TEST_F(AudioTrackReadingTest, PackedIntegerTrackGivesOneListPerChannel)
{
    Container c(dir / "stereo24.mov");
    const auto entries = c.read(c.source.fileAudioStreams);
    ASSERT_EQ(entries.size(), 1u);
    const AudioTrackSamples& e = entries[0];
    // FFmpeg decodes 24-bit PCM into 32-bit samples, hence Int32 for a 24-bit file.
    EXPECT_EQ(e.sampleType, AudioTrackSamples::Int32);
    ASSERT_TRUE(e.samplesInt32);
    ASSERT_EQ(e.samplesInt32->size(), 2u);
    EXPECT_EQ((*e.samplesInt32)[0].size(), (*e.samplesInt32)[1].size());
    // Two seconds at 48 kHz are 96000 samples per channel. The bound asks only for more than one
    // second.
    EXPECT_GT((*e.samplesInt32)[0].size(), 48000u);
    EXPECT_EQ((*e.samplesInt32)[0], (*e.samplesInt32)[1]);  // the same tone on both
    // The two numbers count differently: the stream index starts at 0, the track ordinal at 1.
    EXPECT_EQ(e.avStreamIndex, 0);
    EXPECT_EQ(e.uiTrackOrdinal, 1);
    EXPECT_EQ(e.declared, 48000);
    EXPECT_EQ(e.effective, 48000);
    EXPECT_FALSE(e.fallback);
    EXPECT_EQ(e.reason, "matches-declared");
}

TEST_F(AudioTrackReadingTest, PlanarFloatTrackGivesSixLists)
{
    Container c(dir / "surround.m4a");
    const auto entries = c.read(c.source.fileAudioStreams);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].sampleType, AudioTrackSamples::Float);
    ASSERT_TRUE(entries[0].samplesFloat);
    ASSERT_EQ(entries[0].samplesFloat->size(), 6u);
    for (const auto& channel : *entries[0].samplesFloat) EXPECT_EQ(channel.size(), (*entries[0].samplesFloat)[0].size());
    EXPECT_GT((*entries[0].samplesFloat)[5].size(), 0u);
}

TEST_F(AudioTrackReadingTest, UnreadSampleFormatStillFeedsTheEstimate)
{
    Container c(dir / "eight_bit.wav");
    const auto entries = c.read(c.source.fileAudioStreams);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].sampleType, AudioTrackSamples::None);
    EXPECT_FALSE(entries[0].samplesInt16 || entries[0].samplesInt32 || entries[0].samplesFloat);
    // The rate estimate is fed by decoded frames even though none of their samples are stored, so
    // 44100 is still found.
    EXPECT_GT(entries[0].observations, 2u);
    EXPECT_EQ(entries[0].effective, 44100);
}

TEST_F(AudioTrackReadingTest, MissingStreamGivesADefaultEntry)
{
    Container c(dir / "stereo24.mov");
    const std::string line = "AUDIO_SAMPLE_RATE path: " + c.source.path +
                             " avStreamIndex: -1 uiTrackOrdinal: -1 fourCC:  codecID: -1 codecName: unknown channels: 0";
    const fixtures::LogCapture log;
    // The file has one stream, index 0, so 7 names nothing. The entry is still returned, which
    // keeps one result per requested stream.
    const auto entries = c.read({7});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].sampleType, AudioTrackSamples::None);
    EXPECT_EQ(entries[0].avStreamIndex, -1);
    EXPECT_EQ(entries[0].reason, "insufficient-observations");
    EXPECT_TRUE(entries[0].fallback);
    EXPECT_EQ(log.countLines(line), 1) << log.text();
    // An empty request gives an empty result, not a default entry.
    EXPECT_TRUE(c.read({}).empty());
}

TEST_F(AudioTrackReadingTest, ChannelsTheStreamDidNotDeclareAreDroppedAndToldOnce)
{
    Container c(dir / "stereo.m4a");
    // The stream now declares one channel; the decoder still gives two.
    AVCodecParameters* par = c.fc->streams[0]->codecpar;
    // The old layout must be released before a new one is written over it. The change is made
    // after probing, so it overrides what the file declared.
    av_channel_layout_uninit(&par->ch_layout);
    av_channel_layout_default(&par->ch_layout, 1);
    const std::string line = c.source.path + " stream->codecpar->ch_layout.nb_channels: 1  frame->ch_layout.nb_channels: 2";
    const fixtures::LogCapture log;
    const auto entries = c.read(c.source.fileAudioStreams);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries[0].samplesFloat);
    // The declared count fixes the number of lists: one here, although each decoded frame carries
    // two channels.
    ASSERT_EQ(entries[0].samplesFloat->size(), 1u);
    // Reading ends with the first frame that had the extra channel.
    EXPECT_EQ((*entries[0].samplesFloat)[0].size(), 1024u);
    EXPECT_EQ(log.countLines(line), 1) << log.text();
}

}  // namespace
