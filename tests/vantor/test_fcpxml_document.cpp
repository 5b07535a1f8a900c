// The document shell, the formats and the assets of an FCPXML export.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fcpxml_fixtures.h"

namespace {

using namespace fcpxml_test;

// Gives each file a group of its own and places nothing on a track. The tests that call it look at
// the assets and formats of the export, which need neither sync partners nor tracks.
SyncInfo onlyFiles(const std::vector<FilePtr>& files)
{
    SyncBuilder builder;
    for (const FilePtr& f : files) builder.addGroup({f});
    return builder.build(false);
}

std::string attr(const pugi::xml_document& doc, const std::string& query)
{
    const auto found = values(doc, query.c_str());
    return found.empty() ? "<none>" : found.front();
}

TEST(FcpxmlDocument, RootCarriesTheVersionOfItsFlavour)
{
    struct Row {
        int32_t version;
        const char* text;
    };
    // The DaVinci flavour has a version number of its own in the parameters but writes the same
    // root version as 1.7, so the root alone does not tell the two apart.
    for (const Row& row : {Row{kV15, "1.5"}, Row{kV16, "1.6"}, Row{kV17, "1.7"}, Row{kDaVinci, "1.7"}}) {
        SCOPED_TRACE(row.version);
        ExportParams params;
        params.version = row.version;
        const std::string path = "document_root_" + std::to_string(row.version) + ".fcpxml";
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(SyncInfo(), params, path, doc));
        const std::string text = readText(path);
        // With a start position of 0, rfind can only match at the very beginning, so a result of 0
        // means that the text starts with this prefix. The raw text is compared because a parsed
        // document would no longer show the line breaks and the tab before resources.
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcpxml version=\"" + std::string(row.text) +
                                 "\">\n\t<resources>\n",
                             0),
                  0u)
            << text.substr(0, 120);
    }
    // An unknown version number leaves the root without a version.
    ExportParams params;
    params.version = 7;
    ASSERT_TRUE(exportDocument(SyncInfo(), params, "document_root_7.fcpxml"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("document_root_7.fcpxml"));
    // pugixml returns an empty handle for a missing attribute, and that handle converts to false.
    // An attribute with an empty value would still convert to true and fail here.
    EXPECT_FALSE(doc.child("fcpxml").attribute("version"));
    EXPECT_EQ(dtdProblems("document_root_7.fcpxml", kV17), "");
}

TEST(FcpxmlDocument, ExportFormatIsNamedBySizeScanAndRate)
{
    struct Row {
        int32_t width, height;
        float fps;
        bool interlaced;
        const char* name;  // "<none>": not in Final Cut's list
        const char* frameDuration;
    };
    const Row rows[] = {
        {1920, 1080, 25, false, "FFVideoFormat1080p25", "1/25s"},
        {1920, 1080, 23.976f, true, "<none>", "1001/24000s"},  // interlaced names carry the field rate
        {1920, 1080, 50, true, "FFVideoFormat1080i50", "1/50s"},
        {3840, 2160, 59.94f, false, "FFVideoFormat3840x2160p5994", "1001/60000s"},
        {1280, 720, 50, false, "FFVideoFormat720p50", "1/50s"},
        {1440, 1080, 29.97f, false, "FFVideoFormat1440x1080p2997", "1001/30000s"},
        {3840, 2160, 29.97f, true, "<none>", "1001/30000s"},  // only progressive above 1440 x 1080
        {2048, 858, 24, false, "<none>", "1/24s"},
    };
    // Each row must come out alike in both versions, apart from the colour space, which is
    // expected in 1.7 only.
    for (int32_t version : {kV16, kV17}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height) + " " +
                         std::to_string(row.fps) + " v" + std::to_string(version));
            ExportParams params;
            params.version = version;
            params.width = row.width;
            params.height = row.height;
            params.fps = row.fps;
            params.interlaced = row.interlaced;
            pugi::xml_document doc;
            ASSERT_TRUE(exportAndLoad(SyncInfo(), params, "document_format.fcpxml", doc));
            // The sync info is empty, so no media file can add a format and format_0 comes from
            // the export parameters alone.
            const pugi::xml_node format = doc.select_node("//format[@id='format_0']").node();
            EXPECT_EQ(attr(doc, "//format[@id='format_0']/@name"), row.name);
            EXPECT_EQ(std::string(format.attribute("frameDuration").value()), row.frameDuration);
            EXPECT_EQ(format.attribute("width").as_int(), row.width);
            EXPECT_EQ(format.attribute("height").as_int(), row.height);
            EXPECT_EQ(attr(doc, "//format[@id='format_0']/@colorSpace"),
                      version == kV17 ? "1-1-1 (Rec. 709)" : "<none>");
        }
    }
}

TEST(FcpxmlDocument, MediaFilesShareFormatsByKeyAndGetAssetsInPathOrder)
{
    auto a = makeMovie("/m/a.mov", 25, false, "10:00:00:00", 10, {2, 2});
    auto b = makeMovie("/m/b.mov", 25, false, "10:00:00:00", 10, {2, 1}, 3840, 2160);
    auto c = makeMovie("/m/c.mov", 25, false, "10:00:00:00", 10, {}, 3840, 2160);
    auto d = makeMovie("/m/d.mov", 25, false, "10:00:00:00", 10, {2}, 1920, 1080);
    // The picture is stored as 1920 x 1080 but shown upright, so the rotation and the swapped
    // display size are set together. The format below takes the display width of 1080, which is
    // why this file cannot share format_0 with a.mov.
    d->videoTracks[0].displayRotation = 90;
    d->videoTracks[0].displayWidth = 1080;
    d->videoTracks[0].displayHeight = 1920;
    // A third of a second is 8 1/3 frames at 25 fps, so a start rounded to whole frames would
    // differ. As a fraction the sum is (36000 * 3 + 1) / 3 = 108001/3, the value expected at the
    // end of this test.
    auto e = makeWave("/m/e.wav", 25, false, Time(36000, 1) + Time(1, 3), 10, 2);
    const SyncInfo info = onlyFiles({a, b, c, d, e});

    pugi::xml_document doc;
    ASSERT_TRUE(exportAndLoad(info, ExportParams(), "document_formats.fcpxml", doc));
    // A new format stands directly before the first asset that needs it. a.mov uses format_0,
    // b.mov brings format_1, c.mov reuses that one, and d.mov and e.wav bring one each. The
    // multicam media takes the number after the last asset, so five files lead to media_5.
    EXPECT_EQ(values(doc, "/fcpxml/resources/*/@id"),
              (std::vector<std::string>{"format_0", "asset_0", "format_1", "asset_1", "asset_2", "format_2",
                                        "asset_3", "format_3", "asset_4", "media_5"}));
    EXPECT_EQ(values(doc, "//asset/@format"),
              (std::vector<std::string>{"format_0", "format_1", "format_1", "format_2", "format_3"}));
    // The rotated picture keeps its frame duration and size but has no name.
    EXPECT_EQ(attr(doc, "//format[@id='format_2']/@name"), "<none>");
    EXPECT_EQ(attr(doc, "//format[@id='format_2']/@width"), "1080");
    EXPECT_EQ(attr(doc, "//format[@id='format_2']/@frameDuration"), "1/25s");
    // Audio files share the format of an undefined rate, which has no frame duration.
    EXPECT_EQ(attr(doc, "//format[@id='format_3']/@name"), "FFVideoFormatRateUndefined");
    EXPECT_EQ(attr(doc, "//format[@id='format_3']/@frameDuration"), "<none>");

    // audioSources counts the tracks and audioChannels the channels per track. The latter is
    // written when the tracks agree: {2, 2} gives 2 and 2, not 4 channels.
    EXPECT_EQ(attr(doc, "//asset[@id='asset_0']/@audioChannels"), "2");
    EXPECT_EQ(attr(doc, "//asset[@id='asset_0']/@audioSources"), "2");
    EXPECT_EQ(attr(doc, "//asset[@id='asset_1']/@audioChannels"), "<none>");  // 2 and 1 channels
    EXPECT_EQ(attr(doc, "//asset[@id='asset_2']/@hasAudio"), "<none>");
    EXPECT_EQ(attr(doc, "//asset[@id='asset_2']/@hasVideo"), "1");
    // The broadcast wave starts at its sample-exact time reference.
    const pugi::xml_node wave = doc.select_node("//asset[@id='asset_4']").node();
    EXPECT_FALSE(wave.attribute("hasVideo"));
    EXPECT_STREQ(wave.attribute("hasAudio").value(), "1");
    EXPECT_STREQ(wave.attribute("audioSources").value(), "1");
    EXPECT_STREQ(wave.attribute("audioChannels").value(), "2");
    EXPECT_STREQ(wave.attribute("audioRate").value(), "48000");
    EXPECT_STREQ(wave.attribute("start").value(), "108001/3s");
    EXPECT_STREQ(wave.attribute("src").value(), "/m/e.wav");
    EXPECT_STREQ(wave.attribute("name").value(), "e");
}

TEST(FcpxmlDocument, Mp4WithoutTimecodeTrackStartsAtZeroForFinalCut)
{
    struct Row {
        const char* name;
        bool timecodeTrack;
        int32_t version;
        const char* start;
    };
    // The start drops to zero only when three things meet: the mp4 extension in either case, no
    // timecode track and the Final Cut flavour. The other rows change one of these at a time and
    // keep 10:00:00:00, which is 36000 seconds.
    const Row rows[] = {
        {"clip.MP4", false, kV17, "0/1s"},
        {"clip.MP4", false, kDaVinci, "36000/1s"},
        {"clip.MP4", true, kV17, "36000/1s"},
        {"clip.MP4", true, kDaVinci, "36000/1s"},
        {"A001_mp4.mov", false, kV17, "36000/1s"},  // the extension decides, not "mp4" inside the name
        {"clip.mp4.mov", false, kV17, "36000/1s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " v" + std::to_string(row.version));
        auto file = makeMovie(std::string("/m/") + row.name, 25, false, "10:00:00:00", 10, {2});
        file->hasTimecodeTrack = row.timecodeTrack;
        ExportParams params;
        params.version = row.version;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(onlyFiles({file}), params, "document_mp4.fcpxml", doc));
        EXPECT_EQ(attr(doc, "//asset/@start"), row.start);
    }
}

TEST(FcpxmlDocument, CameraNameComesFromMakerAndModel)
{
    struct Row {
        const char* manufacturer;
        const char* model;
        const char* value;
    };
    // The space belongs to the maker: it stays when the model is empty and is not written when the
    // maker is. With both empty there is no camera name entry at all.
    for (const Row& row : {Row{"Sony", "FX6", "Sony FX6"}, Row{"Sony", "", "Sony "}, Row{"", "FX6", "FX6"},
                           Row{"", "", "<none>"}}) {
        SCOPED_TRACE(row.value);
        auto file = makeMovie("/m/a.mov", 25, false, "10:00:00:00", 10, {2});
        file->manufacturer = row.manufacturer;
        file->modelName = row.model;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(onlyFiles({file}), ExportParams(), "document_camera.fcpxml", doc));
        EXPECT_EQ(attr(doc, "//asset/metadata/md[@key='com.apple.proapps.mio.cameraName']/@value"), row.value);
    }
}

TEST(FcpxmlDocument, MetadataWithControlCharactersOrBrokenUtf8StaysWellFormed)
{
    // The literal is split after \x01 because a hex escape takes in as many hex digits as follow.
    // Unsplit, the 001 would become part of the escape.
    auto movie = makeMovie("/m/Day\x07 1/A\x01" "001.mov", 25, false, "10:00:00:00", 10, {2});
    movie->reelOrTape = "A\x01" "B";
    movie->manufacturer = "Sony\x1F";
    auto wave = makeWave("/m/Sound/R\xC3\xA9" "001.wav", 25, false, Time(36000, 1), 12, 2);
    // C3 opens a two-byte character, but the bracket is no continuation byte. Only the C3 may be
    // replaced; the bracket has to survive, as the scene check below expects.
    wave->scene = "12\xC3(";  // a broken two-byte sequence
    wave->take = "\xFF" "3";
    wave->channelNames = {"Boom\x0B", "Lav"};
    SyncSetting setting;
    // This mode brings the reel of the movie as well as the scene and take of the wave into the
    // clip's metadata, so a single export covers all three fields.
    setting.syncedClipsMatadataMode = SyncedClipsMatadataMode::Audio_Video;
    SyncBuilder builder(setting);
    builder.addGroup({movie, wave});
    builder.placeVideo(movie, 0);
    builder.placeAudio(wave, 0, 0);
    const SyncInfo info = builder.build(false);

    for (int32_t version : {kV15, kV17, kDaVinci}) {
        SCOPED_TRACE(version);
        ExportParams params;
        params.version = version;
        pugi::xml_document doc;
        ASSERT_TRUE(exportAndLoad(info, params, "document_controls.fcpxml", doc));
        // These three bytes are U+FFFD, the Unicode replacement character, in UTF-8.
        const std::string replacement = "\xEF\xBF\xBD";
        // Paths are percent-encoded byte by byte instead of being repaired, so the source still
        // names the real file: 07 becomes %07 and the space %20. The asset name, taken from the
        // same path, gets the replacement character because it is written as plain text.
        EXPECT_EQ(attr(doc, "//asset[@id='asset_0']/@src"), "/m/Day%07%201/A%01001.mov");
        EXPECT_EQ(attr(doc, "//asset[@id='asset_1']/@src"), "/m/Sound/R%C3%A9001.wav");
        EXPECT_EQ(attr(doc, "//asset[@id='asset_0']/@name"), "A" + replacement + "001");
        // The space at the end is the one between maker and an empty model, as in the camera name
        // test.
        EXPECT_EQ(attr(doc, "//asset[@id='asset_0']/metadata/md/@value"), "Sony" + replacement + " ");
        const auto scenes = values(doc, "//md[@key='com.apple.proapps.studio.scene']/@value");
        // Calling front() on an empty vector is undefined, so a missing scene must end the test
        // here.
        ASSERT_FALSE(scenes.empty());
        EXPECT_EQ(scenes.front(), "12" + replacement + "(");
        EXPECT_EQ(values(doc, "//md[@key='com.apple.proapps.studio.shot']/@value").front(), replacement + "3");
        EXPECT_EQ(values(doc, "//md[@key='com.apple.proapps.studio.reel']/@value").front(),
                  "A" + replacement + "B");
    }
}

}  // namespace
