// File timecode and metadata sources: stream and container tags, embedded XML and
// the final choice of the file timecode, on dictionaries and on files made here.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <streambuf>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "define/bwf_reader.h"
#include "define/dates.h"
#include "define/file_timecode.h"
#include "media_fixtures.h"

using namespace fixtures;

namespace {

// An owned FFmpeg dictionary filled in order.
class Dict {
public:
    // av_dict_set with flags 0 copies both strings, so the arguments need to live no longer than
    // this constructor. A repeated key replaces the earlier entry.
    Dict(std::initializer_list<std::pair<const char*, const char*>> tags)
    {
        for (const auto& [k, v] : tags) av_dict_set(&dict_, k, v, 0);
    }
    ~Dict() { av_dict_free(&dict_); }
    // The destructor frees dict_, so a copy sharing the pointer would free the same dictionary
    // twice.
    Dict(const Dict&) = delete;
    Dict& operator=(const Dict&) = delete;
    const AVDictionary* get() const { return dict_; }

private:
    // Must start as null: av_dict_set allocates the dictionary on the first insertion and writes
    // its address here. An empty tag list leaves it null, which av_dict_free accepts.
    AVDictionary* dict_ = nullptr;
};

// Gives the info one audio track, because a time reference counts samples and means nothing
// without a sample rate. At the default 48000, one hour is 172800000 samples.
MediaFileInfo withAudio(int32_t sampleRate = 48000)
{
    MediaFileInfo info;
    AudioTrack track;
    track.sampleRate = sampleRate;
    info.audioTracks.push_back(track);
    return info;
}

// What the FFmpeg decoder does with a file, in its order, reduced to the metadata steps.
void importLikeDecoder(const std::string& path, MediaFileInfo& info)
{
    // Null makes avformat_open_input allocate the context itself.
    AVFormatContext* context = nullptr;
    // A failed ASSERT returns from this helper but not from the calling test, which goes on with
    // whatever info holds by then.
    ASSERT_EQ(avformat_open_input(&context, path.c_str(), nullptr, nullptr), 0) << path;
    ASSERT_GE(avformat_find_stream_info(context, nullptr), 0);
    info.sourceURL = path;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && info.videoTracks.empty()) {
            VideoTrack track;
            track.frameRate = static_cast<float>(av_q2d(stream->r_frame_rate));
            // The rate of the first video stream is taken just when none is known yet; below 0.001
            // counts as unknown, so a value set by the caller survives.
            if (info.frameRate < 0.001f) info.frameRate = track.frameRate;
            getStreamMateData(stream, track.trackMateData, info);
            info.videoTracks.push_back(track);
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            AudioTrack track;
            track.sampleRate = par->sample_rate;
            getStreamMateData(stream, track.trackMateData, info);
            info.audioTracks.push_back(track);
        } else if (par->codec_type == AVMEDIA_TYPE_DATA || par->codec_type == AVMEDIA_TYPE_UNKNOWN) {
            getStreamMateData(stream, info.timeCode.streamTags, info);
            // The tmcd tag is what counts as a timecode track. An MXF file can carry a container
            // timecode without such a stream, and then the flag stays false.
            if (par->codec_tag == MKTAG('t', 'm', 'c', 'd')) info.hasTimecodeTrack = true;
        }
    }
    // The wave result has to be in place before the next calls: isWave makes getFormatMateData
    // skip the speed keys and the time reference, and keeps getFileXMLMateData from scanning the
    // file.
    info.timeCode.bwf = readBwfTimecode(path);
    // Handing over the iXML text here lets getFileXMLMateData parse it directly. It may be empty
    // for a wave file without iXML, in which case no XML is read at all.
    if (info.timeCode.bwf.isWave) info.xmlMateData = info.timeCode.bwf.ixmlText;
    getFormatMateData(context, info);
    getFileXMLMateData(path, info);
    // Has to come last, since it chooses among the stream, container, wave and time reference
    // values gathered above.
    getFileTC(info);
    avformat_close_input(&context);
}

TEST(StreamTags, TimecodeAndArtistSetTheFileTimecode)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> tags;
        const char* fileTC;
    };
    // The third and fourth cases keep the preset 09:00:00:00, because artist sets a timecode just
    // in the form TC=value. In the last case both tags qualify and the one later in the dictionary
    // decides, so 01:00:00:00 gives way to 03:00:00:00.
    const Case cases[] = {
        {"timecode tag", {{"handler_name", "TimeCodeHandler"}, {"timecode", "01:00:00:00"}}, "01:00:00:00"},
        {"artist names the timecode", {{"artist", "TC=02:00:00:00"}}, "02:00:00:00"},
        {"artist with another key", {{"artist", "Jane=Doe"}}, "09:00:00:00"},
        {"artist without =", {{"artist", "Jane Doe"}}, "09:00:00:00"},
        {"later tag wins", {{"timecode", "01:00:00:00"}, {"artist", "TC=03:00:00:00"}}, "03:00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AVDictionary* raw = nullptr;
        for (const auto& [k, v] : c.tags) av_dict_set(&raw, k, v, 0);
        MediaFileInfo info;
        info.timeCode.fileTC = "09:00:00:00";
        // The stale entry proves that the output map is replaced and not merged into.
        MapString out{{"stale", "x"}};
        const MapString returned = getStreamMateData(raw, out, info);
        // Freeing the dictionary before the checks means the maps must hold their own copies of
        // the strings.
        av_dict_free(&raw);
        EXPECT_EQ(info.timeCode.fileTC, c.fileTC);
        EXPECT_EQ(out.size(), c.tags.size());
        EXPECT_EQ(out.count("stale"), 0u);
        EXPECT_EQ(returned, out);
    }
}

// One row of a container tag test: tags go in, setup prepares the info beforehand and check looks
// at the result. A null setup is skipped, but check is called unconditionally and must be set.
struct TagCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> tags;
    std::function<void(MediaFileInfo&)> setup;
    std::function<void(const MediaFileInfo&)> check;
};

void runTagCases(const std::vector<TagCase>& cases)
{
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        AVDictionary* raw = nullptr;
        for (const auto& [k, v] : c.tags) av_dict_set(&raw, k, v, 0);
        MediaFileInfo info = withAudio();
        if (c.setup) c.setup(info);
        getFormatMateData(raw, info);
        av_dict_free(&raw);
        // Tags stay in mateData unchanged even when a rule has also used them for another field. A
        // missing key makes at() throw, which fails the test.
        for (const auto& [k, v] : c.tags) EXPECT_EQ(info.mateData.at(k), v);
        c.check(info);
    }
}

TEST(FormatTags, CameraAndTimecodeRules)
{
    // Sets the flag alone, so the wave case shows the effect of isWave without a real wave result
    // behind it.
    auto wave = [](MediaFileInfo& i) { i.timeCode.bwf.isWave = true; };
    runTagCases({
        {"timecode fills an empty file timecode", {{"timecode", "01:00:00:00"}}, nullptr,
         [](auto& i) { EXPECT_EQ(i.timeCode.fileTC, "01:00:00:00"); }},
        {"stream timecode beats the container's", {{"timecode", "01:00:00:00"}},
         [](auto& i) { i.timeCode.fileTC = "02:00:00:00"; },
         [](auto& i) { EXPECT_EQ(i.timeCode.fileTC, "02:00:00:00"); }},
        {"artist TC= replaces it", {{"artist", "TC=10:00:00:00"}}, [](auto& i) { i.timeCode.fileTC = "02:00:00:00"; },
         [](auto& i) { EXPECT_EQ(i.timeCode.fileTC, "10:00:00:00"); }},
        {"artist without = changes nothing", {{"artist", "Jane"}}, [](auto& i) { i.timeCode.fileTC = "02:00:00:00"; },
         [](auto& i) { EXPECT_EQ(i.timeCode.fileTC, "02:00:00:00"); }},
        {"album FR= gives the rate", {{"album", "FR=29.97DF"}}, nullptr,
         [](auto& i) {
             // The rate 29.97 is raised to the exact 30000/1001, about 29.97003. The two differ by
             // some 16 float steps and EXPECT_FLOAT_EQ allows 4, so the check tells them apart.
             EXPECT_FLOAT_EQ(i.timeCode.fileTcFPS, 30000.0f / 1001.0f);
             EXPECT_TRUE(i.timeCode.isDF);
         }},
        {"title SC= TK= gives the take", {{"title", "SC=12 TK=3"}}, nullptr,
         [](auto& i) { EXPECT_EQ(i.take, "3"); }},
        {"title SC= alone gives nothing", {{"title", "SC=12"}}, nullptr, [](auto& i) { EXPECT_EQ(i.take, ""); }},
        {"encoded_by maker, model and serial", {{"encoded_by", "Maker: Model 123"}}, nullptr,
         [](auto& i) {
             // The text before the colon is the maker, and the last word after it is the serial
             // number: "Maker: Model 123" gives Maker, Model and 123.
             EXPECT_EQ(i.manufacturer, "Maker");
             EXPECT_EQ(i.modelName, "Model");
             EXPECT_EQ(i.serialNumber, "123");
         }},
        {"encoded_by without serial", {{"encoded_by", "Maker: Model"}}, nullptr,
         [](auto& i) {
             EXPECT_EQ(i.modelName, "Model");
             // With a single word after the colon, that word serves as both model and serial
             // number.
             EXPECT_EQ(i.serialNumber, "Model");
         }},
        {"encoded_by plain", {{"encoded_by", "Lavf59"}}, [](auto& i) { i.manufacturer = "Sony"; },
         [](auto& i) {
             // Without a colon the whole text becomes the model, and a manufacturer found earlier
             // stays.
             EXPECT_EQ(i.manufacturer, "Sony");
             EXPECT_EQ(i.modelName, "Lavf59");
         }},
        {"arri camera keys",
         {{"com.arri.camera.ReelName", "A001"}, {"com.arri.camera.SceneName", "12"},
          {"com.arri.camera.TakeName", "4"}, {"com.arri.camera.CameraModel", "ALEXA"},
          {"com.arri.camera.CameraSerialNumber", "K1"}, {"originator_reference", "UID-1"}},
         nullptr,
         [](auto& i) {
             EXPECT_EQ(i.reelOrTape, "A001");
             EXPECT_EQ(i.scene, "12");
             EXPECT_EQ(i.take, "4");
             EXPECT_EQ(i.modelName, "ALEXA");
             EXPECT_EQ(i.serialNumber, "K1");
             EXPECT_EQ(i.fileUUID, "UID-1");
         }},
        {"comment lines",
         {{"comment", "sSPEED=023.976-ND\r\nuBITS=$12345678\r\nsTAKE=7\nsSCENE=12A\nsTAPE=R1\nsNOTE=\nnothing"}},
         nullptr,
         [](auto& i) {
             // The comment mixes CRLF and LF line ends, and neither may leak into a value. The
             // speed loses its leading zero, the user bits lose their dollar sign, and the empty
             // sNOTE= and the line without an equals sign disturb nothing.
             EXPECT_FLOAT_EQ(i.timeCode.fileTcFPS, 23.976f);
             EXPECT_FALSE(i.timeCode.isDF);
             EXPECT_EQ(i.timeCode.fileUbits, "12345678");
             EXPECT_EQ(i.take, "7");
             EXPECT_EQ(i.scene, "12A");
             EXPECT_EQ(i.reelOrTape, "R1");
         }},
        {"speed only while no rate is known", {{"comment", "sSPEED=023.976-ND"}},
         [](auto& i) { i.timeCode.fileTcFPS = 25; }, [](auto& i) { EXPECT_FLOAT_EQ(i.timeCode.fileTcFPS, 25.0f); }},
        {"speed markers", {{"comment", "aSPEED=029.970-DF"}}, nullptr,
         [](auto& i) {
             // This key keeps the number as written, 29.97, unlike zSPEED below, which yields the
             // exact 30000/1001.
             EXPECT_FLOAT_EQ(i.timeCode.fileTcFPS, 29.97f);
             EXPECT_TRUE(i.timeCode.isDF);
         }},
        {"NDF is non-drop", {{"comment", "sSPEED=029.970-NDF"}}, nullptr,
         [](auto& i) { EXPECT_FALSE(i.timeCode.isDF); }},
        {"zspeed and dframerate", {{"comment", "dFRAMERATE=25\nzSPEED=29.97DF"}}, nullptr,
         [](auto& i) {
             // The zSPEED rate is the result although dFRAMERATE=25 stands before it in the same
             // comment.
             EXPECT_FLOAT_EQ(i.timeCode.fileTcFPS, 30000.0f / 1001.0f);
             EXPECT_TRUE(i.timeCode.isDF);
         }},
        {"broadcast-wave files skip the speed keys", {{"comment", "sSPEED=023.976-ND\ndFRAMERATE=25\nsTAKE=2"}}, wave,
         [](auto& i) {
             // For wave files the rate belongs to the wave reader, so it stays 0 here, while sTAKE
             // from the same comment is still taken.
             EXPECT_EQ(i.timeCode.fileTcFPS, 0.0f);
             EXPECT_EQ(i.take, "2");
         }},
    });
}

TEST(FormatTags, CreationDateTagsJoinIntoAReadableDate)
{
    // Checks that a joined date can be parsed again, which a wrong separator or a doubled day
    // would prevent.
    auto readable = [](const MediaFileInfo& i) {
        EXPECT_TRUE(parseIsoDateTime(i.originalCreationDate)) << i.originalCreationDate;
    };
    runTagCases({
        {"broadcast-wave day and time", {{"date", "2023-01-02"}, {"creation_time", "03:04:05"}}, nullptr,
         [&](auto& i) {
             // The day and the bare time are joined with a space, and the next case gets the same
             // text with the tags in reverse order.
             EXPECT_EQ(i.originalCreationDate, "2023-01-02 03:04:05");
             readable(i);
         }},
        {"time before day", {{"creation_time", "03:04:05"}, {"date", "2023-01-02"}}, nullptr,
         [&](auto& i) { EXPECT_EQ(i.originalCreationDate, "2023-01-02 03:04:05"); }},
        {"complete creation time and a day",
         {{"creation_time", "2023-01-02T03:04:05.000000Z"}, {"date", "2023-01-02"}}, nullptr,
         [&](auto& i) {
             // A creation time that already contains its day is used alone; putting the date tag
             // in front would repeat the day.
             EXPECT_EQ(i.originalCreationDate, "2023-01-02T03:04:05.000000Z");
             readable(i);
         }},
        {"a year and a complete creation time", {{"date", "2023"}, {"creation_time", "2023-01-02T03:04:05.000000Z"}},
         nullptr, [&](auto& i) { EXPECT_EQ(i.originalCreationDate, "2023-01-02T03:04:05.000000Z"); }},
        {"modification date", {{"modification_date", "2023-04-05 06:07:08"}}, nullptr,
         [&](auto& i) { EXPECT_EQ(i.originalCreationDate, "2023-04-05 06:07:08"); }},
        {"exiftool's date wins",
         {{"creation_time", "2023-01-02T03:04:05.000000Z"}, {"modification_date", "2024-01-01 00:00:00"}},
         [](auto& i) {
             // With this flag set, neither creation_time nor modification_date may overwrite the
             // date already stored.
             i.hasOriginalCreationDate = true;
             i.originalCreationDate = "2020-01-01 00:00:00";
         },
         [&](auto& i) { EXPECT_EQ(i.originalCreationDate, "2020-01-01 00:00:00"); }},
    });
}

TEST(FormatTags, HugeTagsAreHarmless)
{
    // The start looks like a date and is followed by 1048576 digits, so code that recognises the
    // beginning still meets an absurd length.
    const std::string huge = "2023-01-02T" + std::string(1 << 20, '1');
    const std::string lines = [] {
        std::string text;
        for (int i = 0; i < 100000; ++i) text += "sSCENE=" + std::to_string(i) + "\n";
        return text;
    }();
    Dict tags{{"date", huge.c_str()}, {"creation_time", huge.c_str()}, {"comment", lines.c_str()},
              {"time_reference", huge.c_str()}, {"artist", huge.c_str()}};
    MediaFileInfo info = withAudio();
    getFormatMateData(tags.get(), info);
    // The 100000 sSCENE lines overwrite one another and the last one stays.
    EXPECT_EQ(info.scene, "99999");
    // A value that is not a plain number leaves the time reference at -1, the mark for none.
    EXPECT_EQ(info.timeCode.timeReference, -1);
    // A numerator of 1048576 digits overflows the integer types, and that has to come back as 0
    // without an exception.
    EXPECT_EQ(parseRateFraction(std::string(1 << 20, '7') + "/1"), 0.0f);
}

TEST(FormatTags, TimeReferenceMustBeASamplePositionWithinOneDay)
{
    struct Case {
        const char* name;
        const char* value;
        int32_t sampleRate;
        int64_t expected;
        const char* fileTC;
    };
    // The limit is 86400 seconds times the sample rate, with the end included: at 48000 that is
    // 4147200000, which gives 24:00:00:00, and one sample more is refused. This value exceeds a
    // signed 32-bit integer. At 192000, one hour is 691200000 samples.
    const Case cases[] = {
        {"one hour", "172800000", 48000, 172800000, "01:00:00:00"},
        {"midnight", "0", 48000, 0, "00:00:00:00"},
        {"a whole day at 48 kHz needs 64 bits", "4147200000", 48000, 4147200000, "24:00:00:00"},
        {"past one day", "4147200001", 48000, -1, ""},
        {"negative", "-1", 48000, -1, ""},
        {"not a number", "soon", 48000, -1, ""},
        {"at 192 kHz", "691200000", 192000, 691200000, "01:00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dict tags{{"time_reference", c.value}};
        MediaFileInfo info = withAudio(c.sampleRate);
        // Samples become a timecode only through a frame rate, so one is set in advance; 172800000
        // / 48000 = 3600 seconds, which is 01:00:00:00.
        info.timeCode.fileTcFPS = 25;
        getFormatMateData(tags.get(), info);
        EXPECT_EQ(info.timeCode.timeReference, c.expected);
        getFileTC(info);
        EXPECT_EQ(info.timeCode.fileTC, c.fileTC);
        // The timecode rate ends up as the frame rate even in the cases whose time reference was
        // refused.
        EXPECT_FLOAT_EQ(info.frameRate, 25.0f);
    }

    Dict tags{{"time_reference", "172800000"}};
    // Without an audio track there is no sample rate to measure the day limit with, so the same
    // valid value is refused.
    MediaFileInfo noAudio;
    getFormatMateData(tags.get(), noAudio);
    EXPECT_EQ(noAudio.timeCode.timeReference, -1);
    getFileTC(noAudio);
    EXPECT_EQ(noAudio.timeCode.fileTC, "");

    MediaFileInfo wave = withAudio();
    // In a wave file the sample position comes from the wave reader, and the container tag of the
    // same name is passed over.
    wave.timeCode.bwf.isWave = true;
    getFormatMateData(tags.get(), wave);
    EXPECT_EQ(wave.timeCode.timeReference, -1);
}

TEST(FileTimecode, CalculateFromTheTimeReference)
{
    MediaFileInfo info = withAudio();
    info.timeCode.timeReference = 172800000;
    info.timeCode.fileTcFPS = 25;
    EXPECT_EQ(calculateFileTC2(info), "01:00:00:00");
    info.timeCode.fileTcFPS = 29.97f;
    // 3600 seconds at 30000/1001 make 107892 whole frames. Counted at 30 per second that is 3596
    // seconds and 12 frames, or 00:59:56:12.
    EXPECT_EQ(calculateFileTC2(info), "00:59:56:12");  // exact NTSC count without drop frame
    info.timeCode.timeReference = 0;
    // Zero counts as no reference in this function, whereas getFileTC above turns a time reference
    // of 0 into 00:00:00:00.
    EXPECT_EQ(calculateFileTC2(info), "");
    info.timeCode.timeReference = 172800000;
    // The sample rate is the divisor, so zero has to end in an empty text before any division.
    info.audioTracks.front().sampleRate = 0;
    EXPECT_EQ(calculateFileTC2(info), "");
    info.audioTracks.clear();
    EXPECT_EQ(calculateFileTC2(info), "");
}

TEST(FileTimecode, IxmlRateFromTheFirstHundredLines)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        float fps;
    };
    const Case cases[] = {
        {"fraction", "junk\n<BWFXML>\n<SPEED><TIMECODE_RATE>30000/1001</TIMECODE_RATE>\n", 30000.0f / 1001.0f},
        {"no end marker", "<TIMECODE_RATE> 25 / 1 \n", 25.0f},
        {"no fraction", "<TIMECODE_RATE>25</TIMECODE_RATE>\n", 0.0f},
        {"zero denominator", "<TIMECODE_RATE>25/0</TIMECODE_RATE>\n", 0.0f},
        {"beyond line 100", std::string(100, '\n') + "<TIMECODE_RATE>25/1</TIMECODE_RATE>\n", 0.0f},
        {"long binary line first", std::string(300000, 'x') + "\n<TIMECODE_RATE>24/1</TIMECODE_RATE>\n", 24.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("f" + std::to_string(n++));
        ASSERT_TRUE(writeFile(path, c.text));
        EXPECT_FLOAT_EQ(getIXMLTimecodeRate(path), c.fps);
    }
    // A file that cannot be opened gives 0, the same answer as a file without a rate.
    EXPECT_EQ(getIXMLTimecodeRate(dir.file("missing")), 0.0f);
    EXPECT_EQ(parseRateFraction("30000/1001"), 30000.0f / 1001.0f);
    // Accepted is exactly one slash between two whole numbers, with a denominator other than zero;
    // everything else gives 0.
    for (const char* bad : {"25", "25/0", "a/b", "25/1/2", "", "25.0/1"}) EXPECT_EQ(parseRateFraction(bad), 0.0f) << bad;
}

std::string scan(const std::string& bytes)
{
    std::istringstream in(bytes);
    return scanEmbeddedXml(in);
}

TEST(EmbeddedXml, HeadAndTailScans)
{
    const std::string block = "<BWFXML><UBITS>1</UBITS></BWFXML>";
    // Scanning drops the line feeds but keeps the carriage returns, so this text comes back with a
    // bare \r between its elements.
    const std::string multiLine = "<NonRealTimeMeta a=\"1\">\r\n<Device/>\r\n</NonRealTimeMeta>";
    std::string manyLines;
    // These 600 lines push whatever follows them past the 500 lines that the head scan covers.
    for (int i = 0; i < 600; ++i) manyLines += "line " + std::to_string(i) + "\n";
    const std::string padding(6000, 'p');
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"one line block", "\x01\x02garbage" + block + "trailing\nmore\n", block},
        {"lines joined without line feeds", "bin\nxx" + multiLine + "yy\n", "<NonRealTimeMeta a=\"1\">\r<Device/>\r</NonRealTimeMeta>"},
        {"first marker of the list wins", "<NonRealTimeMeta/> <ClipMain>\n</ClipMain>\n", "<ClipMain>\n</ClipMain>" },
        {"tail of a long file", manyLines + padding + "\n" + block + "\n", block},
        {"beyond the head, before the tail", manyLines + block + "\n" + padding + "\n" + padding, ""},
        {"short file past line 500", std::string(600, '\n') + block, ""},
        {"unclosed head block leaves the tail", "<ClipMain>\n" + manyLines + padding + "\n" + block, block},
        {"nothing", manyLines, ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected = c.expected;
        // Line feeds are dropped, so the expected text of a joined block has none.
        std::erase(expected, '\n');
        EXPECT_EQ(scan(c.bytes), expected);
    }
}

// A terabyte of one byte value without a line feed, made up as it is read.
class EndlessRun : public std::streambuf {
public:
    // Sums the bytes handed out over all reads and is not reset by seeking, so it measures the
    // total work of head and tail together.
    size_t produced = 0;

protected:
    // The stream calls this when the buffer is used up. Afterwards position_ is the offset of the
    // buffer's end, not of the next unread character.
    int_type underflow() override
    {
        if (position_ >= kSize) return traits_type::eof();
        std::fill(std::begin(buffer_), std::end(buffer_), 'r');
        setg(buffer_, buffer_, buffer_ + sizeof buffer_);
        position_ += sizeof buffer_;
        produced += sizeof buffer_;
        return 'r';
    }
    // Turns the three seek origins into an absolute offset: 4096 bytes before the end becomes 2^40
    // - 4096. A scan of the tail depends on this.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::end ? kSize : position_;
        return seekpos(base + off, std::ios_base::in);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override
    {
        position_ = pos;
        // Empties the buffer so that the next read goes through underflow; otherwise characters
        // from before the seek would be delivered first.
        setg(buffer_, buffer_, buffer_);
        return pos;
    }

private:
    // The cast comes before the shift, because shifting a plain int by 40 bits is undefined.
    static constexpr off_type kSize = off_type(1) << 40;
    off_type position_ = 0;
    char buffer_[65536];
};

TEST(EmbeddedXml, LongRunsWithoutLineFeedsStayBounded)
{
    // A marker that straddles the point where a long run is cut is still found.
    const std::string block = "<BWFXML><TAKE>2</TAKE></BWFXML>";
    // The offsets lie around multiples of 65536. At 65536 - 10 the marker ends before the boundary
    // but its block crosses it, at 65536 - 3 just "<BW" comes before it, at 65536 the block starts
    // on it, and at 196607 a single character precedes the third multiple.
    for (size_t offset : {65536 - 10, 65536 - 3, 65536, 65536 * 3 - 1}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(scan(std::string(offset, 'z') + block + std::string(100, 'z')), block);
    }

    // A stream of a terabyte without a single line feed: the scan reads a bounded head
    // and the tail, never the whole run.
    EndlessRun run;
    std::istream in(&run);
    EXPECT_EQ(scanEmbeddedXml(in), "");
    // The bound is 64 MiB, so the buffer of 65536 bytes may be refilled at most 1023 times out of
    // a possible 16777216.
    EXPECT_LT(run.produced, size_t(64) << 20);
}

TEST(EmbeddedXml, OversizedBlockIsDropped)
{
    std::string bytes = "<BWFXML>\n";
    // About 12 million bytes in all. The lines stay shorter than the 65536 bytes tested above, so
    // the size of the block is what matters here and not the length of a line. The closing tag is
    // present, yet nothing is returned, not even a shortened block.
    for (int i = 0; i < 200; ++i) bytes += std::string(60000, 'x') + "\n";
    bytes += "</BWFXML>\n";
    EXPECT_EQ(scan(bytes), "");
}

TEST(FileXml, BwfXmlFieldsAreRead)
{
    // TRACK_COUNT says 2 but three tracks follow, which shows below that the count limits the
    // channel names to Boom and Lav.
    const std::string ixml = ixmlDocument(
        "<TIMECODE_RATE>30000/1001</TIMECODE_RATE><TIMECODE_FLAG>DF</TIMECODE_FLAG>",
        "<UBITS>00112233</UBITS><TAKE>5</TAKE><SCENE>7B</SCENE><TAPE>SR01</TAPE><FILE_UID>UID9</FILE_UID>"
        "<TRACK_LIST><TRACK_COUNT>2</TRACK_COUNT><TRACK><NAME>Boom</NAME></TRACK><TRACK><NAME>Lav</NAME></TRACK>"
        "<TRACK><NAME>Extra</NAME></TRACK></TRACK_LIST>");
    TempDir dir;

    // Broadcast-wave: the iXML chunk text is the XML, its SPEED belongs to the wave reader.
    MediaFileInfo wave;
    wave.timeCode.bwf.isWave = true;
    // The trailing zero bytes must not keep the text from being parsed.
    wave.xmlMateData = ixml + std::string(3, '\0');
    // No file exists at this path: with the XML already in xmlMateData, the file is not needed.
    getFileXMLMateData(dir.file("unused.wav"), wave);
    EXPECT_EQ(wave.timeCode.fileUbits, "00112233");
    EXPECT_EQ(wave.take, "5");
    EXPECT_EQ(wave.scene, "7B");
    EXPECT_EQ(wave.reelOrTape, "SR01");
    EXPECT_EQ(wave.fileUUID, "UID9");
    EXPECT_EQ(wave.channelNames, (VectorString{"Boom", "Lav"}));
    // The text does say DF and 30000/1001, but for a wave file both are left to the wave reader.
    EXPECT_FALSE(wave.timeCode.isDF);
    EXPECT_EQ(wave.timeCode.fileTcFPS, 0.0f);
    // rfind with position 0 tests for a prefix. The stored XML is replaced by an indented form of
    // itself.
    EXPECT_EQ(wave.xmlMateData.rfind("<?xml version=\"1.0\"?>\n<BWFXML>\n\t<SPEED>\n\t\t<TIMECODE_RATE>", 0), 0u)
        << wave.xmlMateData;

    // Any other file: found by scanning, and its SPEED counts.
    const std::string path = dir.file("clip.mxf");
    // The length is given explicitly so the string does not depend on a terminating zero. The XML
    // starts after the binary bytes, on a line of its own.
    ASSERT_TRUE(writeFile(path, std::string("\x06\x0e\x2b\x34\x02\x05", 6) + std::string(5000, '\xee') + "\n" + ixml));
    MediaFileInfo other;
    getFileXMLMateData(path, other);
    EXPECT_TRUE(other.timeCode.isDF);
    EXPECT_FLOAT_EQ(other.timeCode.fileTcFPS, 30000.0f / 1001.0f);
    EXPECT_EQ(other.take, "5");

    // A broadcast-wave file without iXML is not scanned.
    MediaFileInfo plain;
    plain.timeCode.bwf.isWave = true;
    // The file does contain the iXML written above, so empty fields prove that isWave alone stops
    // the scan.
    getFileXMLMateData(path, plain);
    EXPECT_EQ(plain.take, "");
    EXPECT_EQ(plain.xmlMateData, "");

    MediaFileInfo whole;
    whole.xmlMateData = ixmlDocument("<TIMECODE_RATE>25</TIMECODE_RATE>");
    getFileXMLMateData(path, whole);
    // A rate without a slash is refused. The 0 also shows that the file at path was not read,
    // since its own XML would have given 30000/1001.
    EXPECT_EQ(whole.timeCode.fileTcFPS, 0.0f);
}

TEST(FileXml, PanasonicAndSonyDeviceData)
{
    TempDir dir;
    MediaFileInfo pana;
    pana.manufacturer = "X";
    pana.xmlMateData =
        "<ClipMain><ClipContent><EssenceList><Video><TimecodeType>Drop</TimecodeType></Video></EssenceList>"
        "<ClipMetadata><Device><Manufacturer>Panasonic</Manufacturer><ModelName>AG-CX350</ModelName></Device>"
        "</ClipMetadata></ClipContent></ClipMain>";
    getFileXMLMateData(dir.file("p.mov"), pana);
    EXPECT_TRUE(pana.timeCode.isDF);
    // The manufacturer is appended to what was there, so X becomes XPanasonic.
    EXPECT_EQ(pana.manufacturer, "XPanasonic");
    EXPECT_EQ(pana.modelName, "AG-CX350");

    // NonRealTimeMeta in a file that is not XAVC: device and date, never the timecode.
    const std::string path = dir.file("n.mp4");
    ASSERT_TRUE(writeFile(path, "head\n<NonRealTimeMeta xmlns=\"urn:schemas-professionalDisc:nonRealTimeMeta:ver.2.00\">\n"
                                "<LtcChangeTable tcFps=\"25\" halfStep=\"false\"><LtcChange frameCount=\"0\" "
                                "value=\"00000010\" status=\"increment\"/></LtcChangeTable>\n"
                                "<CreationDate value=\"2023-05-01T10:20:30+02:00\"/>\n"
                                "<Device manufacturer=\"Sony\" modelName=\"ILME-FX6V\" serialNo=\"5001\"/>\n"
                                "</NonRealTimeMeta>\n"));
    MediaFileInfo sony;
    // Equal to tcFps in the table, so a differing rate cannot be the reason why the timecode is
    // ignored.
    sony.frameRate = 25;
    sony.modelName = "kept";
    getFileXMLMateData(path, sony);
    // In an XAVC file the same table value gives 10:00:00:00; without that brand the timecode
    // stays empty while the device and date are still read.
    EXPECT_EQ(sony.timeCode.fileTC, "");
    EXPECT_EQ(sony.manufacturer, "Sony");
    // An existing model name is kept, whereas the empty manufacturer and serial number are filled.
    EXPECT_EQ(sony.modelName, "kept");
    EXPECT_EQ(sony.serialNumber, "5001");
    EXPECT_EQ(sony.originalCreationDate, "2023-05-01T10:20:30+02:00");

    MediaFileInfo broken;
    broken.xmlMateData = "<ClipMain><ClipContent>";
    getFileXMLMateData(path, broken);
    // Text that cannot be parsed stays as it was and changes no other field.
    EXPECT_EQ(broken.xmlMateData, "<ClipMain><ClipContent>");
    EXPECT_FALSE(broken.timeCode.isDF);
}

std::string nrtMetaBox(const std::string& ltcValue)
{
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NonRealTimeMeta "
        "xmlns=\"urn:schemas-professionalDisc:nonRealTimeMeta:ver.2.00\">\n<LtcChangeTable tcFps=\"25\" "
        "halfStep=\"false\"><LtcChange frameCount=\"0\" value=\"" +
        ltcValue + "\" status=\"increment\"/></LtcChangeTable>\n<Device manufacturer=\"Sony\"/>\n</NonRealTimeMeta>\n";
    // The payload is 4 zero bytes, the handler type, 12 reserved bytes and an empty name with its
    // terminating zero, which makes 13 zeros at the end.
    const std::string hdlr = fullBox("hdlr", std::string(4, '\0') + "nrtm" + std::string(13, '\0'));
    return fullBox("meta", hdlr + fullBox("xml ", xml));
}

TEST(FileXml, XavcTimecodeFromTheLtcChangeTable)
{
    if (!haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg not on PATH";
    TempDir dir;
    const std::string plain = dir.file("plain.mp4");
    const std::string withTmcd = dir.file("tmcd.mov");
    // The brand ends up as major_brand in the container tags, and the table is used for the
    // timecode just with that brand.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=d=0.2:r=25", "-c:v", "mpeg4", "-brand", "XAVC", plain}));
    // -f mp4 overrides the .mov extension, so this file differs from the plain one by its timecode
    // track.
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "testsrc=d=0.2:r=25", "-c:v", "mpeg4", "-timecode", "01:00:00:00",
                           "-brand", "XAVC", "-f", "mp4", withTmcd}));
    const std::string plainBytes = readFile(plain);
    const std::string tmcdBytes = readFile(withTmcd);

    struct Case {
        const char* name;
        std::string bytes;
        std::string ltc;
        const char* fileTC;
        const char* logged;
    };
    // The table value is read in reversed pairs, with the hours last: 00000010 is 10:00:00:00. In
    // 0A000010 the first pair is not decimal, so the table is refused and the timecode stays
    // empty.
    const Case cases[] = {
        {"table replaces", plainBytes, "00000010", "10:00:00:00",
         "SONY_XML_TIMECODE path=" /* checked below with the values */},
        {"timecode track is kept", tmcdBytes, "00000010", "01:00:00:00", "SONY_XML_TIMECODE_RETAIN_TMCD"},
        {"unsupported table", plainBytes, "0A000010", "", "SONY_XML_TIMECODE_UNSUPPORTED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("xavc.mp4");
        // Appending the box after the finished file leaves the media data offsets valid.
        ASSERT_TRUE(writeFile(path, c.bytes + nrtMetaBox(c.ltc)));
        LogCapture log;
        MediaFileInfo info;
        importLikeDecoder(path, info);
        EXPECT_EQ(info.mateData["major_brand"], "XAVC");
        EXPECT_EQ(info.timeCode.fileTC, c.fileTC);
        EXPECT_EQ(info.manufacturer, "Sony");
        // The text " path=" in the first case matters: the two other messages begin with the same
        // words, and without it they would match as well.
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
    LogCapture log;
    MediaFileInfo info;
    ASSERT_TRUE(writeFile(dir.file("xavc.mp4"), plainBytes + nrtMetaBox("00000010")));
    importLikeDecoder(dir.file("xavc.mp4"), info);
    // previous= is empty because no tag or track supplied a timecode before the table did.
    EXPECT_TRUE(log.contains("SONY_XML_TIMECODE path=" + dir.file("xavc.mp4") +
                             " previous= selected=10:00:00:00 rate=25/1 df=false"))
        << log.text();
    EXPECT_FLOAT_EQ(info.timeCode.fileTcFPS, 25.0f);
}

TEST(FileTimecode, MovieTimecodeSources)
{
    if (!haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg not on PATH";
    TempDir dir;
    const std::vector<std::string> picture{"-f", "lavfi", "-i", "testsrc=d=0.2:r=25"};
    const std::vector<std::string> sound{"-f", "lavfi", "-i", "sine=d=0.2:r=48000"};
    // The first list is taken by value, so picture and sound stay unchanged for the other cases.
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* file;
        const char* fileTC;
        bool timecodeTrack;
    };
    // The sound file has no timecode of its own: 172800000 samples at 48000 are 3600 seconds, and
    // dFRAMERATE=25 supplies the rate that makes them 01:00:00:00. The use_metadata_tags flag lets
    // the muxer write the key time_reference, which it would otherwise leave out.
    const Case cases[] = {
        {"timecode track", join(picture, {"-c:v", "mpeg4", "-timecode", "01:00:00:00"}), "a.mov", "01:00:00:00", true},
        {"artist TC= beats the track",
         join(picture, {"-c:v", "mpeg4", "-timecode", "01:00:00:00", "-metadata", "artist=TC=02:00:00:00"}), "b.mov",
         "02:00:00:00", true},
        {"mxf container timecode",
         join(join(picture, sound), {"-c:v", "mpeg2video", "-c:a", "pcm_s16le", "-timecode", "10:00:00:00"}), "c.mxf",
         "10:00:00:00", false},
        {"time reference of a sound file",
         join(sound, {"-c:a", "pcm_s24le", "-movflags", "use_metadata_tags", "-metadata", "time_reference=172800000",
                      "-metadata", "comment=dFRAMERATE=25"}),
         "d.mov", "01:00:00:00", false},
        {"no timecode at all", join(picture, {"-c:v", "mpeg4"}), "e.mp4", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.file);
        ASSERT_TRUE(runFfmpeg(join(c.args, {path})));
        MediaFileInfo info;
        importLikeDecoder(path, info);
        EXPECT_EQ(info.timeCode.fileTC, c.fileTC);
        EXPECT_EQ(info.hasTimecodeTrack, c.timecodeTrack);
        EXPECT_FALSE(info.timeCode.bwf.isWave);
    }
}

TEST(FileTimecodeBwf, ValidResultBeatsContainerTags)
{
    TempDir dir;
    WaveSpec spec;
    // The rate is in the description text, and the sample position is in the binary field of the
    // same chunk.
    spec.bextDescription = "sSPEED=025.00-ND";
    spec.timeReference = 172800000;
    const std::string path = dir.file("take.wav");
    ASSERT_TRUE(writeFile(path, broadcastWave(spec)));
    LogCapture log;
    MediaFileInfo info;
    info.timeCode.fileTC = "05:00:00:00";  // as a container tag would have left it
    importLikeDecoder(path, info);
    // The valid wave result replaces the 05:00:00:00 set before the import.
    EXPECT_EQ(info.timeCode.fileTC, "01:00:00:00");
    EXPECT_FLOAT_EQ(info.timeCode.fileTcFPS, 25.0f);
    EXPECT_FALSE(info.timeCode.isDF);
    EXPECT_EQ(info.timeCode.timeReference, 172800000);
    EXPECT_FLOAT_EQ(info.frameRate, 25.0f);
    // 172800000 * 25 / 48000 = 90000 frames, which is the frames value in the log and 3600 seconds
    // at 25.
    EXPECT_TRUE(log.contains("BWF_TIMECODE algorithm=bwf-ticks-v1 source=bext SPEED status=valid samples=172800000 "
                             "sample_rate=48000 rate=25/1 df=false tick=90000 frames=90000 bext_speed=025.00-ND "
                             "ixml_rate= ixml_flag= conflict=false warning="))
        << log.text();
}

TEST(FileTimecodeBwf, ContainerTimecodeRescuesAMissingRate)
{
    if (!haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg not on PATH";
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> metadata;
        const char* fileTC;
        const char* status;
    };
    // A rescue needs both a container rate and a timecode that fits it. At 25 frames per second
    // the last field runs from 0 to 24, so frame 30 is refused.
    const Case cases[] = {
        {"rescued", {"album=FR=25", "artist=TC=10:00:00:00"}, "10:00:00:00", "valid_file_tc"},
        {"no container rate", {"artist=TC=10:00:00:00"}, "", "invalid_or_missing_rate"},
        {"timecode beyond the rate", {"album=FR=25", "artist=TC=10:00:00:30"}, "", "invalid_or_missing_rate"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("take" + std::to_string(n++) + ".wav");
        // The description has a take but no speed, so the wave reader gets a sample position
        // without a rate.
        std::vector<std::string> args{"-f", "lavfi", "-i", "sine=d=0.2:r=48000", "-write_bext", "1", "-metadata",
                                      "time_reference=172800000", "-metadata", "description=sTAKE=1"};
        for (const std::string& m : c.metadata) args.insert(args.end(), {"-metadata", m});
        args.push_back(path);
        ASSERT_TRUE(runFfmpeg(args));
        MediaFileInfo info;
        importLikeDecoder(path, info);
        const BwfTimecodeResult& bwf = info.timeCode.bwf;
        EXPECT_EQ(info.timeCode.fileTC, c.fileTC);
        EXPECT_EQ(bwf.status, c.status);
        // Even a rescued result is not marked valid: status and source show that the timecode came
        // from the container.
        EXPECT_FALSE(bwf.valid);
        EXPECT_EQ(info.timeCode.timeReference, 172800000);
        if (std::string(c.status) == "valid_file_tc") {
            EXPECT_EQ(bwf.source, "File-TC");
            // The label is the container's timecode, not the 01:00:00:00 that the samples would
            // give at 25.
            EXPECT_EQ(bwf.label, "10:00:00:00");
            EXPECT_EQ(bwf.rate.num, 25);
            EXPECT_TRUE(bwf.warning.ends_with("file_tc_fallback: invalid_or_missing_rate")) << bwf.warning;
            EXPECT_FLOAT_EQ(info.timeCode.fileTcFPS, 25.0f);
        } else {
            // The third case did have FR=25 in its tags, so a failed rescue must also clear the
            // rate taken from the container.
            EXPECT_EQ(info.timeCode.fileTcFPS, 0.0f);
            EXPECT_FALSE(info.timeCode.isDF);
        }
    }
}

TEST(FileTimecodeBwf, BrokenStructureIsNotRescued)
{
    TempDir dir;
    const std::string path = dir.file("broken.wav");
    // Two fmt chunks: FFmpeg still reads it, the wave reader refuses the structure.
    const std::string chunks = chunk("fmt ", fmtPayload(48000)) + chunk("fmt ", fmtPayload(48000)) +
                               chunk("bext", bextPayload("", 172800000)) + chunk("data", std::string(960, '\0'));
    ASSERT_TRUE(writeFile(path, riffWave(chunks)));
    MediaFileInfo info;
    info.timeCode.bwf = readBwfTimecode(path);
    ASSERT_EQ(info.timeCode.bwf.status, "invalid_fmt");
    // The same tags rescue a file whose rate is merely missing, so the empty timecode below is due
    // to the refused structure.
    Dict tags{{"album", "FR=25"}, {"artist", "TC=10:00:00:00"}};
    info.audioTracks.emplace_back();
    getFormatMateData(tags.get(), info);
    getFileTC(info);
    EXPECT_EQ(info.timeCode.fileTC, "");
    EXPECT_EQ(info.timeCode.bwf.status, "invalid_fmt");
}

}  // namespace
