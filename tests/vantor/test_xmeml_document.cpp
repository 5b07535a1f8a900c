// The xmeml timeline document: bins, the synced timeline and its ids, links
// between the pieces of one recording, the per-sequence id scopes, the synced and
// remaining media, saving and the checker itself.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "xmeml/xml_timeline_maker.h"
#include "xmeml_fixtures.h"

namespace {

using namespace xmeml_test;
namespace fs = std::filesystem;

SyncSetting tcSetting()
{
    SyncSetting setting;
    setting.syncType = SyncType::TC;
    return setting;
}

// A camera clip and a recorder in one group, the camera's audio kept.
SyncInfo cameraAndRecorder(SyncSetting setting = tcSetting())
{
    // The recorder runs from 35995 s to 36025 s and the camera, at 10:00:00:00, from 36000 s to
    // 36020 s, so the recording covers the clip with five seconds to spare on both sides.
    auto a = makeMovie("/media/A001.mov", 25, false, "10:00:00:00", 20, {2});
    auto r = makeWave("/media/R001.WAV", 25, false, Time(35995, 1), 30, 2);
    SyncBuilder b(setting);
    b.addGroup({a, r});
    b.placeVideo(a, 0);
    b.placeAudio(a, 0, 0);
    b.placeAudio(r, 0, 1);
    return b.build(false);
}

std::string readAll(const std::string& path)
{
    // Binary mode hands back the stored bytes without newline translation. A file that cannot be
    // opened yields an empty string rather than an error, so a comparison with known text then
    // fails.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(XmemlDocument, ExportNameGivesBinsAndTimeline)
{
    // No name is set here, so the expected "Day 1" and "Day 1 SyncMap" rest on the default export
    // name. Synced clips are switched off first to show the smaller bin layout, then on for the
    // full one.
    ExportParams params;
    params.includeSyncedClips = false;
    pugi::xml_document doc;
    ASSERT_TRUE(writeAndLoad(cameraAndRecorder(), params, "document_names.xml", doc));

    // A missing child in pugixml is a null node whose text reads as an empty string, so a wrong
    // nesting shows up as a failed comparison and not as a crash.
    const pugi::xml_node outer = doc.child("xmeml").child("bin");
    EXPECT_STREQ(outer.child("name").text().get(), "Day 1");
    EXPECT_EQ(texts(outer, "children/bin/name"), std::vector<std::string>{"Original Media"});
    const pugi::xml_node sequence = outer.child("children").child("sequence");
    EXPECT_STREQ(sequence.child("name").text().get(), "Day 1 SyncMap");
    EXPECT_STREQ(sequence.attribute("id").value(), "Day 1 SyncMap_seq_1");
    // Packed layout: the timeline starts at the zero timecode of the rate.
    EXPECT_STREQ(sequence.child("timecode").child("string").text().get(), "00:00:00:00");
    // Master clip numbers run on from file to file: the camera takes 1 and the recorder 2. Later
    // tests count on synced entries continuing that series.
    EXPECT_EQ(texts(doc, "//clip[ismasterclip='TRUE']/@id"),
              (std::vector<std::string>{"A001_clip_1", "R001_clip_2"}));

    params.includeSyncedClips = true;
    ASSERT_TRUE(writeAndLoad(cameraAndRecorder(), params, "document_names_synced.xml", doc));
    // The wildcard takes bins and the sequence alike, so this checks the order of the outer bin's
    // children as well as their names.
    EXPECT_EQ(texts(doc, "/xmeml/bin/children/*/name"),
              (std::vector<std::string>{"Original Media", "Day 1 SyncMap", "Synced Media", "Remaining Media"}));
}

TEST(XmemlDocument, ExportBeforeAnySyncStillValidates)
{
    // The empty default result: bins and an empty timeline, valid in both flavours.
    for (int32_t type : {0, 1}) {
        SCOPED_TRACE(type);
        ExportParams params;
        params.type = type;
        pugi::xml_document doc;
        ASSERT_TRUE(writeAndLoad(SyncInfo{}, params, "document_empty.xml", doc));
        EXPECT_EQ(texts(doc, "/xmeml/bin/children/*/name"),
                  (std::vector<std::string>{"Original Media", "Day 1 SyncMap", "Synced Media", "Remaining Media"}));
        // Reading "0" also proves the duration element is there, as an absent one would read as an
        // empty string.
        EXPECT_STREQ(doc.select_node("//sequence/duration").node().text().get(), "0");
        // With no media there must be neither timeline items nor file elements left over in any
        // part of the document.
        EXPECT_TRUE(doc.select_nodes("//clipitem | //file").empty());
    }
}

TEST(XmemlDocument, PiecesOfOneRecordingAreLinked)
{
    auto a = makeMovie("/media/A001.mov", 25, false, "10:00:00:00", 20, {2});
    auto b = makeMovie("/media/B001.mov", 25, false, "10:00:30:00", 20, {2});
    // An empty build supplies a result with the timecode setting in place. The file map, length
    // and tracks are then filled in by hand, because the test needs the same stretch of A001 on
    // two video tracks.
    SyncInfo info = SyncBuilder(tcSetting()).build(false);
    info.fileInfoMap = {{a->sourceURL, a}, {b->sourceURL, b}};
    // The last piece ends at 30 + 20 = 50 s, so the timeline is given ten seconds more than its
    // content.
    info.exactLength = Time(60, 1);
    // Both A001 pieces share start and length on tracks V1 and V2, which makes them one recording
    // seen twice. B001 sits alone at 30 s, as the second item of V1.
    info.videoSyncTracks = {{makeSegment(a, Time(0, 1), Time(20, 1)), makeSegment(b, Time(30, 1), Time(20, 1))},
                            {makeSegment(a, Time(0, 1), Time(20, 1))}};
    ExportParams params;
    params.includeSyncedClips = false;
    pugi::xml_document doc;
    ASSERT_TRUE(writeAndLoad(info, params, "document_links.xml", doc));

    const pugi::xml_node sequence = doc.select_node("//sequence").node();
    std::map<std::string, std::vector<std::string>> links;
    for (const pugi::xpath_node& item : sequence.select_nodes(".//clipitem")) {
        // Indexing the map creates the entry even when the item has no links. That lets the test
        // tell an unlinked item from one that was never written.
        auto& refs = links[unscoped(item.node().attribute("id").value())];
        for (const std::string& ref : texts(item.node(), "link/linkclipref")) refs.push_back(unscoped(ref));
    }
    // Each piece lists itself among its links, so both items carry the same two references in
    // track order. The ids read as file, track and position on the track: A001_V2_1 is the first
    // item on V2.
    const std::vector<std::string> both{"A001_V1_1", "A001_V2_1"};
    EXPECT_EQ(links["A001_V1_1"], both);
    EXPECT_EQ(links["A001_V2_1"], both);
    // Using at() throws if B001_V1_2 was not written, so an empty list here means the item exists
    // and has no links.
    EXPECT_TRUE(links.at("B001_V1_2").empty());
    // The expected start frames are the timecodes at 25 fps: 36000 s gives 900000, and 30 s later
    // adds 750 to make 900750.
    EXPECT_TRUE(checkDocument(doc, info, params, {{"A001.mov", 900000}, {"B001.mov", 900750}}).empty());
}

TEST(XmemlDocument, LinkedFileSharesTheKeyOfItsTimecodeSource)
{
    // A second file whose audio timecode came from the camera clip: its piece at
    // the same place links to the camera's.
    auto a = makeMovie("/media/A001.mov", 25, false, "10:00:00:00", 20, {});
    auto l = makeAudioFile("/media/A001_audio.mxf", 20, {1});
    // The two files have different paths, so nothing but this flag and the source pointer ties the
    // audio file to the camera clip.
    l->isLinked = true;
    l->linkSource = a;
    SyncInfo info = SyncBuilder(tcSetting()).build(false);
    info.fileInfoMap = {{a->sourceURL, a}, {l->sourceURL, l}};
    info.exactLength = Time(20, 1);
    // Camera picture and separate sound both run from 0 to 20 s. The link depends on that shared
    // place as well as on the shared source.
    info.videoSyncTracks = {{makeSegment(a, Time(), Time(20, 1))}};
    info.audioSyncTracks = {{makeSegment(l, Time(), Time(20, 1), Time(), 1)}};
    ExportParams params;
    params.includeSyncedClips = false;
    pugi::xml_document doc;
    ASSERT_TRUE(writeAndLoad(info, params, "document_linked_source.xml", doc));
    std::vector<std::string> refs;
    for (const std::string& ref : texts(doc, "//sequence//clipitem[name='A001_audio']/link/linkclipref"))
        refs.push_back(unscoped(ref));
    // The audio item names the camera's picture first and then itself, the same self-inclusive
    // list that pieces of a single file get.
    EXPECT_EQ(refs, (std::vector<std::string>{"A001_V1_1", "A001_audio_A1_1"}));
}

TEST(XmemlDocument, EverySequenceAndClipScopesItsIds)
{
    ExportParams params;
    params.includeSyncedClips = true;
    pugi::xml_document doc;
    ASSERT_TRUE(writeAndLoad(cameraAndRecorder(), params, "document_scopes.xml", doc));

    // A scope is a sequence or a clip that has media of its own. Both kinds share one running
    // number, which is why they are gathered by a single query.
    pugi::xpath_node_set scopes = doc.select_nodes("//sequence | //clip[media]");
    // An XPath node set need not come back in document order. The counter below assumes that
    // order, so without the sort a prefix could be checked against the wrong scope.
    scopes.sort();
    ASSERT_GE(scopes.size(), 4u);  // two master clips, the timeline, one synced clip
    int k = 1;
    for (const pugi::xpath_node& scope : scopes) {
        // The closing underscore keeps numbers apart: an id in scope 10 does not pass as one in
        // scope 1.
        const std::string prefix = "scope_" + std::to_string(k++) + "_";
        // Searching backwards from position 0 can match at the very start and nowhere else, so a
        // result of 0 means "begins with the prefix". Item ids and the references to them are both
        // tested, since a link must stay inside its own scope.
        for (const std::string& id : texts(scope.node(), ".//clipitem/@id")) EXPECT_EQ(id.rfind(prefix, 0), 0u) << id;
        for (const std::string& ref : texts(scope.node(), ".//linkclipref")) EXPECT_EQ(ref.rfind(prefix, 0), 0u) << ref;
    }
    // The third scope is the synced timeline; sequence ids themselves stay unscoped.
    EXPECT_STREQ(scopes[2].node().attribute("id").value(), "Day 1 SyncMap_seq_1");
    EXPECT_EQ(texts(scopes[2].node(), ".//clipitem/@id").front(), "scope_3_A001_V1_1");
}

TEST(XmemlDocument, TimecodeChannelStaysOffTheTimelineWhileMutingIsOn)
{
    for (bool mute : {true, false}) {
        SCOPED_TRACE(mute);
        SyncSetting setting = tcSetting();
        setting.autoMuteAudioTCChannel = mute;
        auto a = makeMovie("/media/A001.mov", 25, false, "10:00:00:00", 20, {2});
        // The mask holds one bit per channel, lowest bit first: 2 is binary 10, which marks the
        // second channel, written as trackindex 2.
        a->audioTracks[0].channelMuteMask = 2;
        SyncBuilder b(setting);
        b.addGroup({a});
        b.placeVideo(a, 0);
        b.placeAudio(a, 0, 0);
        ExportParams params;
        params.includeSyncedClips = false;
        pugi::xml_document doc;
        ASSERT_TRUE(writeAndLoad(b.build(false), params, "document_mute.xml", doc));
        // With muting on, channel 2 gets no item on the timeline and index 1 remains. With it off,
        // the same mask has no effect and both channels appear.
        EXPECT_EQ(texts(doc, "//sequence/media/audio/track/clipitem/sourcetrack/trackindex"),
                  (mute ? std::vector<std::string>{"1"} : std::vector<std::string>{"1", "2"}));
        // The master clip keeps the channel, silenced while muting is on.
        EXPECT_EQ(texts(doc, "//clip[@id='A001_clip_1']//clipitem[filter/effect/effectid='audiolevels']/sourcetrack/trackindex"),
                  (mute ? std::vector<std::string>{"2"} : std::vector<std::string>{}));
    }
}

TEST(XmemlDocument, SyncedClipsAreNamedAfterTheirFiles)
{
    // One row pairs a naming mode with the names expected for a matched and an unmatched
    // recording. The mode decides which files give the name and in what order; a recorder on its
    // own keeps its own name in each mode. The suffix depends on the outcome, so the two names get
    // different endings.
    struct Row {
        SyncedClipsNameMode mode;
        bool suffix;
        std::string syncedName;     // camera A001 with recorder R001
        std::string remainingName;  // recorder R002 alone
    };
    const Row rows[] = {
        {SyncedClipsNameMode::Video, false, "A001", "R002"},
        {SyncedClipsNameMode::Audio, false, "R001", "R002"},
        {SyncedClipsNameMode::Video_Audio, false, "A001+R001", "R002"},
        {SyncedClipsNameMode::Audio_Video, false, "R001+A001", "R002"},
        {SyncedClipsNameMode::Video_Audio, true, "A001+R001_synced", "R002_no_corresponding_files"},
        {SyncedClipsNameMode::Audio, true, "R001_synced", "R002_no_corresponding_files"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.syncedName);
        SyncSetting setting = tcSetting();
        setting.syncedClipsNameMode = row.mode;
        setting.addSyncInfoSuffix = row.suffix;
        auto a = makeMovie("/media/A001.mov", 25, false, "10:00:00:00", 20, {2});
        auto r1 = makeWave("/media/R001.WAV", 25, false, Time(35995, 1), 30, 2);
        // This recorder starts at 40000 s, long after the camera stops at 36020 s. It also gets a
        // group of its own, so it ends up among the remaining media.
        auto r2 = makeWave("/media/R002.WAV", 25, false, Time(40000, 1), 10, 2);
        SyncBuilder b(setting);
        b.addGroup({a, r1});
        b.addGroup({r2});
        b.placeVideo(a, 0);
        b.placeAudio(r1, 0, 0);
        b.placeAudio(r2, 0, 0);
        ExportParams params;
        pugi::xml_document doc;
        ASSERT_TRUE(writeAndLoad(b.build(false), params, "document_synced_names.xml", doc));
        // The path asks for sequence elements, the form that type 0 writes, so these checks also
        // rest on the default export type.
        EXPECT_EQ(texts(doc, "//bin[name='Synced Media']/children/sequence/name"),
                  std::vector<std::string>{row.syncedName});
        EXPECT_EQ(texts(doc, "//bin[name='Remaining Media']/children/sequence/name"),
                  std::vector<std::string>{row.remainingName});
        EXPECT_EQ(texts(doc, "//bin[name='Synced Media']/children/sequence/@id"),
                  std::vector<std::string>{row.syncedName + "_seq_4"});  // after three master clips
    }
}

TEST(XmemlDocument, FlavoursWriteSyncedClipsTheirOwnWay)
{
    SyncSetting setting = tcSetting();
    // Keeping the camera's sound puts its two channels on A1 and A2 of the synced entry and moves
    // the recorder down to A3 and A4. The link names below follow from that.
    setting.keepCameraAudio = true;
    for (int32_t type : {0, 1}) {
        SCOPED_TRACE(type);
        ExportParams params;
        params.type = type;
        pugi::xml_document doc;
        ASSERT_TRUE(writeAndLoad(cameraAndRecorder(setting), params, "document_flavour.xml", doc));
        const pugi::xml_node synced = doc.select_node("//bin[name='Synced Media']/children/*").node();
        // A null node would make the reads below return empty strings, so the test stops here if
        // the bin has no entry.
        ASSERT_TRUE(synced);
        const std::string id = synced.attribute("id").value();
        const pugi::xml_node audio = synced.child("media").child("audio");
        if (type == 1) {
            EXPECT_STREQ(synced.name(), "clip");
            // The synced entry takes number 3 after the two master clips. The other form,
            // A001_seq_3, gets the same number with a different word in the middle.
            EXPECT_EQ(id, "A001_clip_3");
            EXPECT_STREQ(synced.child("ismasterclip").text().get(), "TRUE");
            // In this form the synced clip is its own master: its masterclipid repeats its id, and
            // so do those of the items inside it.
            EXPECT_EQ(synced.child("masterclipid").text().get(), id);
            for (const std::string& master : texts(synced, ".//clipitem/masterclipid")) EXPECT_EQ(master, id);
            EXPECT_STREQ(audio.child("in").text().get(), "-1");
        } else {
            EXPECT_STREQ(synced.name(), "sequence");
            EXPECT_EQ(id, "A001_seq_3");
            // A sequence is no master clip, so its items must not name one. It carries a timecode
            // and leaves out the audio in point that the clip form writes.
            EXPECT_TRUE(texts(synced, ".//clipitem/masterclipid").empty());
            EXPECT_FALSE(audio.child("in"));
            EXPECT_TRUE(synced.child("timecode"));
        }
        // The camera's picture and its own sound are linked; the recorder's two channels to each other.
        std::vector<std::string> videoLinks;
        for (const std::string& ref : texts(synced, "media/video/track/clipitem/link/linkclipref"))
            videoLinks.push_back(unscoped(ref));
        // The picture item lists itself, then the camera's two sound channels. The recorder is
        // absent because it is another recording, even though it plays at the same time.
        EXPECT_EQ(videoLinks, (std::vector<std::string>{"A001_V1_1", "A001_A1_1", "A001_A2_1"}));
        std::vector<std::string> recorderLinks;
        for (const std::string& ref : texts(synced, "media/audio/track/clipitem[name='R001']/link/linkclipref"))
            recorderLinks.push_back(unscoped(ref));
        // Two recorder items match the query and each lists both channels, so the pair A3, A4
        // comes out twice.
        EXPECT_EQ(recorderLinks, (std::vector<std::string>{"R001_A3_1", "R001_A4_1", "R001_A3_1", "R001_A4_1"}));
    }
}

TEST(XmemlDocument, FailedExportLeavesExistingFileAsItWas)
{
    // A folder of its own: other tests save into the shared working folder at the same time.
    const fs::path dir = fs::temp_directory_path() / ("xmeml_keep_" + std::to_string(::getpid()));
    // A process id can come round again, so a folder left by an earlier run is cleared before use.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "document_keep.xml").string();
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the export is tried.
        std::ofstream(path) << "previous export";
    }
    // An export rate outside the rate table fails before anything is written.
    ExportParams params;
    params.fps = 17;
    // Bad parameters are reported by an exception, while a target that cannot be written gives a
    // false return. Callers have to deal with both.
    EXPECT_THROW(writeXmeml(cameraAndRecorder(), params, path), std::invalid_argument);
    EXPECT_EQ(readAll(path), "previous export");

    // A target that cannot be replaced (a folder) reports failure and leaves nothing behind.
    const std::string folderTarget = (dir / "document_folder.xml").string();
    fs::create_directories(folderTarget);
    // The rate is valid again, so the next two failures come from the target path and not from the
    // parameters.
    params.fps = 25;
    EXPECT_FALSE(writeXmeml(cameraAndRecorder(), params, folderTarget));
    EXPECT_TRUE(fs::is_directory(folderTarget));
    // The parent folder is missing here, and the export is expected to report that and not create
    // it.
    EXPECT_FALSE(writeXmeml(cameraAndRecorder(), params, (dir / "no_such_folder" / "out.xml").string()));
    // Directory order is unspecified, so the names go into a set. Comparing the whole set shows
    // that no partly written or temporary file stayed behind.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"document_folder.xml", "document_keep.xml"}));

    // A successful export replaces the old file whole.
    EXPECT_TRUE(writeXmeml(cameraAndRecorder(), params, path));
    // The file now begins with the XML declaration where the earlier text stood.
    EXPECT_EQ(readAll(path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    fs::remove_all(dir);
}

TEST(XmemlDocument, SavesUnderItsUtf8Name)
{
    // The literal is split after \x9C because a hex escape takes in as many hex digits as follow
    // it, and the "be" of the next word would be read as part of the number.
    const std::string path = "Tonspur \xC3\x9C" "berspielung \xE6\x97\xA5.xml";
    // Removing an earlier copy makes the existence check below speak for this run. The name is
    // UTF-8, so u8path is used to build the path from it.
    fs::remove(fs::u8path(path));
    ASSERT_TRUE(writeXmeml(cameraAndRecorder(), ExportParams{}, path));
    EXPECT_TRUE(fs::exists(fs::u8path(path)));
    EXPECT_EQ(dtdProblems(path), "");
}

TEST(XmemlDocument, HostileMetadataStillGivesWellFormedDocument)
{
    // Splitting the literal stops the escapes from taking in the digits after them. The name holds
    // a control byte, the plain characters 00 and a byte that is not valid in UTF-8.
    auto a = makeMovie("/media/A\x01" "00\xFF" "1.mov", 25, false, "10:00:00:00", 20, {2});
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is a plain "(" and cannot complete it. One
    // byte is broken and the next must survive.
    a->scene = "Sc\x02" "ene \xC3\x28";
    a->take = "\x1B[31m4";
    a->reelOrTape = "R\x7F\x00x";
    auto r = makeWave("/media/R001.WAV", 25, false, Time(35995, 1), 30, 2);
    // These three bytes are the UTF-8 pattern of a surrogate code point, which neither UTF-8 nor
    // XML allows as a character.
    r->scene = "\xED\xA0\x80surrogate";
    SyncBuilder b(tcSetting());
    b.addGroup({a, r});
    b.placeVideo(a, 0);
    b.placeAudio(r, 0, 0);
    ExportParams params;
    params.name = "Day\x03 1";
    pugi::xml_document doc;
    ASSERT_TRUE(writeAndLoad(b.build(false), params, "document_hostile.xml", doc));
    // This is U+FFFD, the Unicode replacement character, in UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    // Two replacements are expected: one for the control byte after "Sc" and one for the lone
    // 0xC3. The bracket that follows is kept.
    EXPECT_EQ(texts(doc, "//clip[@id]/logginginfo/scene").front(), "Sc" + replacement + "ene " + replacement + "(");
    EXPECT_EQ(texts(doc, "//clip[@id]/logginginfo/shottake").front(), replacement + "[31m4");
    // The URL keeps the exact bytes of the name, percent-encoded.
    EXPECT_EQ(texts(doc, "//file/pathurl").front(), "file://localhost/media/A%0100%FF1.mov");
}

// The checker must notice when a document breaks each of its rules.
TEST(XmemlChecker, FindsEachKindOfFault)
{
    SyncSetting setting = tcSetting();
    setting.keepCameraAudio = true;
    const SyncInfo info = cameraAndRecorder(setting);
    ExportParams params;
    // Start frames are keyed by file name with its extension. The recorder's is 35995 x 25 =
    // 899875.
    const std::map<std::string, int64_t> frames{{"A001.mov", 900000}, {"R001.WAV", 899875}};
    pugi::xml_document good;
    ASSERT_TRUE(writeAndLoad(info, params, "checker_good.xml", good));
    // The unchanged document must come out with no problems at all, otherwise a message found
    // after a mutation would prove nothing.
    ASSERT_EQ(checkDocument(good, info, params, frames), std::vector<std::string>{});

    // Each entry damages a good document in one way and names a piece of the message the checker
    // must then give.
    struct Mutation {
        const char* expect;
        std::function<void(pugi::xml_document&)> apply;
    };
    // When a query finds nothing this returns a null node, and pugixml ignores writes to one. The
    // document then stays good and the case fails for want of a message, so a stale query does not
    // pass unnoticed.
    const auto first = [](pugi::xml_document& doc, const char* query) { return doc.select_node(query).node(); };
    const Mutation mutations[] = {
        {"does not resolve", [&](auto& d) { first(d, "//sequence//linkclipref").text().set("nowhere"); }},
        {"names another track", [&](auto& d) { first(d, "//sequence//link/clipindex").text().set("2"); }},
        {"referred to before", [&](auto& d) {
             // The file element with a name is the full description. Emptied, it turns into a bare
             // reference that has no description ahead of it.
             pugi::xml_node file = first(d, "//file[name]");
             while (file.first_child()) file.remove_child(file.first_child());
         }},
        {"given in full twice", [&](auto& d) {
             // The full description is copied over a later reference with the same id. The copy
             // goes in before the reference is removed, because the reference marks the place.
             pugi::xml_node full = first(d, "//file[name]");
             pugi::xml_node ref = first(d, "//sequence//file");
             ref.parent().insert_copy_after(full, ref);
             ref.parent().remove_child(ref);
         }},
        {"in/out outside", [&](auto& d) { first(d, "//sequence//clipitem/out").text().set("99999"); }},
        {"duration", [&](auto& d) { first(d, "//file[name]/duration").text().set("12"); }},
        {"rate", [&](auto& d) { first(d, "//sequence/rate/timebase").text().set("30"); }},
        {"does not match frame", [&](auto& d) { first(d, "//file/timecode/frame").text().set("7"); }},
        {"repeated", [&](auto& d) {
             // The second timeline item takes the id of the first, so one id stands for two items.
             first(d, "(//sequence//clipitem)[2]").attribute("id").set_value(first(d, "//sequence//clipitem").attribute("id").value());
         }},
        {"differ from the segments", [&](auto& d) { first(d, "//sequence//clipitem/in").text().set("1"); }},
        {"different times", [&](auto& d) {
             // Start and end move by one frame together. The length stays right, and the fault
             // lies in the item no longer lining up with the pieces it is linked to.
             pugi::xml_node item = first(d, "//sequence//clipitem[link]");
             item.child("start").text().set(item.child("start").text().as_llong() + 1);
             item.child("end").text().set(item.child("end").text().as_llong() + 1);
         }},
        {"synced/remaining", [&](auto& d) {
             // The bin itself stays, but its entry goes, so the count no longer agrees with the
             // sync result.
             pugi::xml_node bin = first(d, "//bin[name='Synced Media']/children");
             bin.remove_child(bin.first_child());
         }},
    };
    for (const Mutation& m : mutations) {
        SCOPED_TRACE(m.expect);
        pugi::xml_document doc;
        // Resetting from the good document makes a deep copy, so damage from one case does not
        // reach the next.
        doc.reset(good);
        m.apply(doc);
        const auto problems = checkDocument(doc, info, params, frames);
        bool found = false;
        // One fault can set off several messages. The case asks for the expected one among them
        // and ignores the rest.
        for (const auto& p : problems) found = found || p.find(m.expect) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(problems);
    }
}

}  // namespace
