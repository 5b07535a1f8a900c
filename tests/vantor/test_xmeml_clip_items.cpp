// The elements of xmeml clips and clip items: files and their ids and URLs,
// rates, timecodes, durations, audio channels, master clips, the motion filter,
// and the text and URL helpers behind them.

#include <gtest/gtest.h>

#include "define/xml_text.h"
#include "xmeml/xmeml_support.h"
#include "xmeml_fixtures.h"

namespace {

using namespace xmeml_test;

// Builds small synced timelines from made-up media, exports them as xmeml, loads the result back
// and compares its elements. On the usual path a fixture makes a file, SyncBuilder groups it,
// places it and builds a SyncInfo, writeAndLoad turns that and the ExportParams into a document,
// and texts gathers what an XPath expression matches. The expected lists also fix how many
// elements there are, so an extra one fails the test. The last tests call the URL and text helpers
// directly.
SyncSetting setting(SyncType type = SyncType::TC)
{
    SyncSetting s;
    s.syncType = type;
    return s;
}

// One file alone on the timeline (video when it has video, else its first audio track).
SyncInfo single(const FilePtr& file, SyncSetting s = setting())
{
    SyncBuilder b(s);
    b.addGroup({file});
    if (!file->videoTracks.empty())
        b.placeVideo(file, 0);
    else
        b.placeAudio(file, 0, 0);
    return b.build(false);
}

// With synced clips left out, a path such as //sequence//clipitem matches the timeline's items
// alone, and the expected lists count on that.
ExportParams timelineOnly()
{
    ExportParams params;
    params.includeSyncedClips = false;
    return params;
}

TEST(XmemlClipItems, MotionScaleFitsClipIntoSequence)
{
    struct Row {
        int32_t clipWidth, clipHeight, sequenceWidth, sequenceHeight;
        std::vector<std::string> scale;  // empty: no filter
    };
    // The scale is the smaller of the width and height ratios, so the whole picture fits. For
    // 1080x1920 in 1920x1080 these are 1.78 and 0.5625, giving 56.25. Equal sizes write no filter,
    // which shows as an empty list.
    const Row rows[] = {
        {1920, 1080, 1280, 720, {"66.67"}},
        {3840, 2160, 1920, 1080, {"50.00"}},
        {1920, 1080, 1920, 1080, {}},
        {1080, 1920, 1920, 1080, {"56.25"}},  // portrait phone clip: height decides
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.clipWidth);
        auto a = makeMovie("/media/A001.mov", 25, false, "10:00:00:00", 10, {2}, row.clipWidth, row.clipHeight);
        ExportParams params = timelineOnly();
        params.width = row.sequenceWidth;
        params.height = row.sequenceHeight;
        pugi::xml_document doc;
        ASSERT_TRUE(writeAndLoad(single(a), params, "clip_scale.xml", doc));
        EXPECT_EQ(texts(doc, "//sequence//clipitem/filter/effect[effectid='basic']/parameter/value"), row.scale);
        EXPECT_EQ(texts(doc, "//sequence//clipitem/pixelaspectratio"), std::vector<std::string>{"Square"});
    }
    EXPECT_EQ(xmeml::scalePercentText(0.001), "0.10");
    EXPECT_EQ(xmeml::scalePercentText(2.0), "200.00");
}

TEST(XmemlClipItems, FileIsGivenOnceThenReferredToById)
{
    auto a = makeMovie("/media/Day 1/A001.mov", 25, false, "10:00:00:00", 10, {2});
    pugi::xml_document doc;
    ASSERT_TRUE(writeAndLoad(single(a), timelineOnly(), "clip_file_id.xml", doc));

    // FNV-1a 64 of "a" is a published test vector.
    EXPECT_EQ(xmeml::fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    // The id joins the bare file name to a hash of the full source path, so files of one name in
    // different folders can be told apart. A different hash function would change the ids, hence
    // the check against a known value.
    const std::string id = "A001_" + std::to_string(xmeml::fnv1a64(a->sourceURL)) + "_file";
    pugi::xpath_node_set files = doc.select_nodes("//file");
    // An XPath node set has no promised order; sorting puts it in document order, so files[0] is
    // the first mention, the one that must carry the content.
    files.sort();
    ASSERT_GE(files.size(), 3u);  // master clip video, its two audio channels, the timeline
    EXPECT_EQ(files[0].node().attribute("id").value(), id);
    EXPECT_STREQ(files[0].node().child("name").text().get(), "A001.mov");
    EXPECT_STREQ(files[0].node().child("pathurl").text().get(), "file://localhost/media/Day%201/A001.mov");
    for (size_t i = 1; i < files.size(); ++i) {
        EXPECT_EQ(files[i].node().attribute("id").value(), id);
        EXPECT_FALSE(files[i].node().first_child());
    }
}

TEST(XmemlClipItems, FilesKeepTheirOwnRateOrTakeTheSequenceRate)
{
    // The movie's 23.976 is written as timebase 24 with the NTSC flag TRUE. The sound file brings
    // no frame rate of its own and takes the sequence's 25, so one document holds two rates.
    auto a = makeMovie("/media/A001.mov", 23.976f, false, "10:00:00:00", 10, {2});
    auto z = makeAudioFile("/media/Z001.m4a", 10, {2});
    SyncBuilder b(setting());
    b.addGroup({a, z});
    b.placeVideo(a, 0);
    b.placeAudio(z, 0, 0);
    pugi::xml_document doc;
    ASSERT_TRUE(writeAndLoad(b.build(false), timelineOnly(), "clip_rates.xml", doc));
    EXPECT_EQ(texts(doc, "//file[name='A001.mov']/rate/*"), (std::vector<std::string>{"TRUE", "24"}));
    EXPECT_EQ(texts(doc, "//file[name='Z001.m4a']/rate/*"), (std::vector<std::string>{"FALSE", "25"}));
    EXPECT_EQ(texts(doc, "//sequence/rate/*"), (std::vector<std::string>{"FALSE", "25"}));
}

TEST(XmemlClipItems, TimeOfDaySyncsWrapTimecodeToOneDay)
{
    struct Row {
        SyncType type;
        std::string label;
        std::string frame;
    };
    // One day at 25 fps is 24 x 3600 x 25 = 2160000 frames, so 24:00:00:10 is frame 2160010. The
    // TC and TC_Date rows take off the full day and leave 10; the other two keep the count.
    const Row rows[] = {
        {SyncType::TC, "00:00:00:10", "10"},
        {SyncType::TC_Date, "00:00:00:10", "10"},
        {SyncType::TC_Ubits, "24:00:00:10", "2160010"},
        {SyncType::TC_Soundroll, "24:00:00:10", "2160010"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto a = makeMovie("/media/A001.mov", 25, false, "24:00:00:10", 10, {2});
        pugi::xml_document doc;
        ASSERT_TRUE(writeAndLoad(single(a, setting(row.type)), timelineOnly(), "clip_day.xml", doc));
        // [name] picks the full file element, because later references to the same file have no
        // children.
        EXPECT_EQ(texts(doc, "//file[name]/timecode/string"), std::vector<std::string>{row.label});
        EXPECT_EQ(texts(doc, "//file[name]/timecode/frame"), std::vector<std::string>{row.frame});
    }
}

TEST(XmemlClipItems, WaveDurationsRoundOthersTruncate)
{
    // 10.02 s at 25 fps is 250.5 frames.
    auto wave = makeWave("/media/R001.WAV", 25, false, Time(36000, 1), 10.02, 1);
    auto other = makeAudioFile("/media/Z001.m4a", 10.02, {1});
    for (const auto& [file, duration] : {std::pair{wave, "251"}, std::pair{other, "250"}}) {
        SCOPED_TRACE(file->file);
        const SyncInfo info = single(file);
        pugi::xml_document doc;
        ASSERT_TRUE(writeAndLoad(info, timelineOnly(), "clip_duration.xml", doc));
        EXPECT_EQ(texts(doc, "//file[name]/duration"), std::vector<std::string>{duration});
        EXPECT_EQ(texts(doc, "//clip/duration"), std::vector<std::string>{duration});
        // The timeline piece never reaches past the media's last whole frame.
        const pugi::xml_node item = doc.select_node("//sequence//clipitem").node();
        EXPECT_STREQ(item.child("out").text().get(), duration);
        EXPECT_STREQ(item.child("end").text().get(), duration);
        EXPECT_TRUE(checkDocument(doc, info, timelineOnly(), {{"R001.WAV", 900000}}).empty());
    }
}

TEST(XmemlClipItems, SoundWithoutFrameRateHoldsItsWholeFrames)
{
    // An RF64 recording without a speed line: 288,000 samples at 96 kHz, 3.000 s, no timecode rate.
    sync_fixtures::AudioSpec audio;
    audio.channels = 1;
    audio.sampleRate = 96000;
    auto sound = sync_fixtures::makeWave("/media/S001.WAV", 25, false, Time(), 3, audio);
    // Both places that can hold a rate are cleared, the bwf part and the file timecode; a rate
    // left in either would defeat the case under test.
    auto& bwf = sound->timeCode.bwf;
    bwf.rate = {};
    bwf.valid = false;
    bwf.status = "invalid_or_missing_rate";
    sound->timeCode.fileTC.clear();
    sound->timeCode.fileTcFPS = 0;
    struct Row {
        float fps;
        bool isDF;
        const char* frames;
    };
    // The duration is cut to whole sequence frames, not rounded: 3 s is 71.93 frames at 23.976 and
    // 89.91 at 29.97, so 71 and 89. Rounding to 72 or 90 would reach past the end of the sound.
    for (const Row& row : {Row{23.976f, false, "71"}, Row{29.97f, true, "89"}, Row{25, false, "75"}}) {
        SCOPED_TRACE(row.fps);
        ExportParams params = timelineOnly();
        params.fps = row.fps;
        params.isDF = row.isDF;
        const SyncInfo info = single(sound);
        pugi::xml_document doc;
        ASSERT_TRUE(writeAndLoad(info, params, "clip_no_speed.xml", doc));
        EXPECT_EQ(texts(doc, "//file[name]/duration"), std::vector<std::string>{row.frames});
        const pugi::xml_node item = doc.select_node("//sequence//clipitem").node();
        EXPECT_STREQ(item.child("in").text().get(), "0");
        EXPECT_STREQ(item.child("out").text().get(), row.frames);
        EXPECT_STREQ(item.child("end").text().get(), row.frames);
        EXPECT_TRUE(checkDocument(doc, info, params, {}).empty());
    }
}

TEST(XmemlClipItems, MasterClipSpansItsMediaAndSilencesTimecodeChannel)
{
    auto r = makeWave("/media/R001.WAV", 25, false, Time(36000, 1), 20, 3, 3);
    r->scene = "12A";
    r->take = "4";
    r->reelOrTape = "SR01";
    pugi::xml_document doc;
    ASSERT_TRUE(writeAndLoad(single(r), timelineOnly(), "clip_master.xml", doc));
    const pugi::xml_node clip = doc.select_node("//clip[@id='R001_clip_1']").node();
    ASSERT_TRUE(clip);
    // 20 s at 25 fps are 500 frames. The out point is the frame after the last one, so it equals
    // the duration when in is 0.
    EXPECT_EQ(texts(clip, "name | duration | in | out | masterclipid | ismasterclip"),
              (std::vector<std::string>{"R001", "500", "0", "500", "R001_clip_1", "TRUE"}));
    EXPECT_EQ(texts(clip, "logginginfo/*"), (std::vector<std::string>{"12A", "4", ""}));
    EXPECT_EQ(texts(clip, "media/audio/track/clipitem/sourcetrack/trackindex"),
              (std::vector<std::string>{"1", "2", "3"}));
    // [filter] keeps only the clip items that carry a filter: channel 3, the last argument of
    // makeWave above, is the timecode channel and the one to be silenced.
    EXPECT_EQ(texts(clip, "media/audio/track/clipitem[filter]/sourcetrack/trackindex"),
              std::vector<std::string>{"3"});
    for (const std::string& master : texts(clip, ".//clipitem/masterclipid")) EXPECT_EQ(master, "R001_clip_1");
    EXPECT_EQ(texts(doc, "//file[name]/timecode/reel/name"), std::vector<std::string>{"SR01"});
    EXPECT_TRUE(doc.select_nodes("//sequence//clipitem/masterclipid").empty());
}

TEST(XmemlClipItems, AudioChannelsOfFileCountAcrossTracks)
{
    struct Row {
        int32_t type;
        std::vector<std::string> rates;
    };
    // Two mono tracks of different sample rates: Premiere Pro files every channel at
    // the first track's rate, Final Cut Pro 7 at each track's own.
    const Row rows[] = {{0, {"48000", "48000"}}, {1, {"48000", "96000"}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        auto z = makeAudioFile("/media/Z001.mxf", 10, {1, 1});
        z->audioTracks[0].sampleRate = 48000;
        z->audioTracks[1].sampleRate = 96000;
        z->audioTracks[1].bitDepth = 24;
        ExportParams params = timelineOnly();
        params.type = row.type;
        pugi::xml_document doc;
        ASSERT_TRUE(writeAndLoad(single(z), params, "clip_channels.xml", doc));
        EXPECT_EQ(texts(doc, "//file[name]/media/audio/samplecharacteristics/samplerate"), row.rates);
        EXPECT_EQ(texts(doc, "//file[name]/media/audio/audiochannel/sourcechannel"),
                  (std::vector<std::string>{"1", "2"}));
        // One depth is expected for two channels, for both types: it is the 24 set on the second
        // track, so depth does not follow the first track as the sample rate does for type 0.
        EXPECT_EQ(texts(doc, "//file[name]/media/audio/samplecharacteristics/depth"), std::vector<std::string>{"24"});
    }
}

TEST(XmemlClipItems, TimelineChannelsOfUnequalTracksDoNotCollide)
{
    // A camera with a stereo track and a mono track: the mono track is channel 3.
    SyncSetting s = setting();
    s.keepCameraAudio = true;
    auto a = makeMovie("/media/A001.mov", 25, false, "10:00:00:00", 10, {2, 1});
    SyncBuilder b(s);
    b.addGroup({a});
    b.placeVideo(a, 0);
    b.placeAudio(a, 0, 0);
    b.placeAudio(a, 1, 1);
    pugi::xml_document doc;
    ASSERT_TRUE(writeAndLoad(b.build(false), ExportParams{}, "clip_unequal.xml", doc));
    // An index is the channel count of the earlier tracks plus the channel within its own: 1 and 2
    // for the stereo track, 2 + 1 = 3 for the mono one. Multiplying the track's position by its
    // own channel count would give 1 x 1 + 1 = 2 and collide with the second stereo channel.
    EXPECT_EQ(texts(doc, "//sequence[name='Day 1 SyncMap']/media/audio/track/clipitem/sourcetrack/trackindex"),
              (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(texts(doc, "//bin[name='Remaining Media']//audio/track/clipitem/sourcetrack/trackindex"),
              (std::vector<std::string>{"1", "2", "3"}));
}

TEST(XmemlSupport, FileUrlsEncodeWhatUrlsMayNotHold)
{
    const std::pair<std::string, std::string> rows[] = {
        {"/media/My Files/a#1[2].mov", "file://localhost/media/My%20Files/a%231%5B2%5D.mov"},
        {"C:\\My Files\\a.mov", "file://localhost/C:/My%20Files/a.mov"},
        {"/media/caf\xC3\xA9/\xE6\x97\xA5.wav", "file://localhost/media/caf%C3%A9/%E6%97%A5.wav"},
        {"/m/a+b'c&d=e.mov", "file://localhost/m/a+b'c&d=e.mov"},
        {"/m/<\"x\">%,;^`{|}?.mov", "file://localhost/m/%3C%22x%22%3E%25%2C%3B%5E%60%7B%7C%7D%3F.mov"},
        {"/m/line\nbreak\t.mov", "file://localhost/m/line%0Abreak%09.mov"},
        {"//server/share/a.mov", "file://server/share/a.mov"},
    };
    // Unlike UrlEncodePath, this turns "?" into %3F, so the rest of the name cannot be read as a
    // query.
    for (const auto& [path, url] : rows) EXPECT_EQ(xmeml::fileUrlFromPath(path), url) << path;
    EXPECT_EQ(xmeml::fileUrlFromPath("relative/a.mov").rfind("file://localhost/", 0), 0u);
}

TEST(XmemlSupport, SafeTextKeepsValidUtf8AndReplacesTheRest)
{
    const std::string r = "\xEF\xBF\xBD";
    // Each rejected byte gets its own replacement mark, so a three-byte surrogate half gives
    // three. Tab, line feed and carriage return are the control characters below the space that
    // XML 1.0 permits, and they stay. A NUL is replaced and the text goes on, where UrlEncodePath
    // would stop.
    const std::pair<std::string, std::string> rows[] = {
        {"Scene 12A", "Scene 12A"},
        {"tab\tline\nreturn\r", "tab\tline\nreturn\r"},
        {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xAC", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xAC"},
        {"a\x01" "b\x1F", "a" + r + "b" + r},
        {"\xFF\xFE", r + r},
        {"\xC3", r},                    // truncated sequence
        {"\xC0\xAF", r + r},            // overlong "/"
        {"\xED\xA0\x80", r + r + r},    // surrogate half
        {"\xEF\xBF\xBE", r + r + r},    // U+FFFE is not an XML character
        {std::string("a\0b", 3), "a" + r + "b"},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(XmlSafeText(in), out) << ::testing::PrintToString(in);
}

}  // namespace
