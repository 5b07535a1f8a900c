// Per-file edits (groups, new groups, timecode preference, offsets, settings, reading the
// audio timecode again) and the checks of the export entry points.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "media_fixtures.h"
#include "sync_fixture.h"

using namespace synctest;

TEST(FacadeEdits, SetGroupIDRefusesOverlappingMembersOfTheSameGroup)
{
    LogCapture log;
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {movie("/g/a.mov", 36000, 60, 2), movie("/g/b.mov", 36030, 60, 1), movie("/g/c.mov", 40000, 60, 3),
                         movie("/g/d.mov", 50000, 60, 4)});
    v.sync(0);

    EXPECT_EQ(v.setGroupID("/g/b.mov", 2), (VectorString{"/g/a.mov", "/g/b.mov"}));
    EXPECT_EQ(v.fileMap.at("/g/b.mov")->groupID, 1);
    EXPECT_TRUE(log.contains("path: /g/b.mov groupID: 2 alwaysSet: false finish iffyGroup: /g/a.mov,/g/b.mov"));
    EXPECT_EQ(v.setGroupID("/g/b.mov", 2, true), (VectorString{"/g/a.mov", "/g/b.mov"}));
    EXPECT_EQ(v.fileMap.at("/g/b.mov")->groupID, 2);

    // Alone in its sync group: always taken, and the counter follows.
    EXPECT_TRUE(v.setGroupID("/g/c.mov", 7).empty());
    EXPECT_EQ(v.fileMap.at("/g/c.mov")->groupID, 7);
    EXPECT_EQ(v.groupCounter, 7);
    EXPECT_TRUE(v.setGroupID("/g/not-kept.mov", 3).empty());

    // c takes 2 (alone); b still conflicts with a, whatever group it has already.
    EXPECT_EQ(v.setGroupIDs({"/g/c.mov", "/g/b.mov"}, 2), (VectorString{"/g/a.mov", "/g/b.mov"}));
    EXPECT_EQ(v.fileMap.at("/g/c.mov")->groupID, 2);
    v.setGroupIDOff("/g/c.mov");
    EXPECT_EQ(v.fileMap.at("/g/c.mov")->groupID, 0);
    EXPECT_EQ(v.groupCounter, 7);
    v.setGroupIDOffs({"/g/a.mov", "/g/b.mov"});
    EXPECT_EQ(v.fileMap.at("/g/a.mov")->groupID, 0);
}

TEST(FacadeEdits, GroupNumbersOutsideSixteenBitsAreRefused)
{
    LogCapture log;
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {movie("/h/a.mov", 36000, 60, 2)});
    for (const int bad : {32768, 40000, -32769}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(v.setGroupID("/h/a.mov", bad, true), VectorString{"/h/a.mov"});
        EXPECT_EQ(v.fileMap.at("/h/a.mov")->groupID, 2);
        EXPECT_EQ(v.groupCounter, 1);
        EXPECT_TRUE(log.contains("group number " + std::to_string(bad) + " for /h/a.mov does not fit in 16 bits"));
    }
    EXPECT_TRUE(v.setGroupID("/h/a.mov", 32767).empty());
    EXPECT_EQ(v.fileMap.at("/h/a.mov")->groupID, 32767);

    // No number is left above 32767: a new group is refused, not wrapped to a negative one.
    media.add(movie("/h/b.mov", 36000, 60));
    v.importFile("/h/b.mov");
    v.createNewSyncGroup("/h/b.mov");
    v.createNewSyncGroups({"/h/b.mov"});
    EXPECT_EQ(v.fileMap.at("/h/b.mov")->groupID, 0);
    EXPECT_EQ(v.groupCounter, 32767);
    EXPECT_TRUE(log.contains("group number 32768 for /h/b.mov does not fit in 16 bits"));
}

TEST(FacadeEdits, NewGroupsTakeTheHighestNumberPlusOne)
{
    LogCapture log;
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {movie("/n/a.mov", 0, 1, 1), movie("/n/b.mov", 0, 1, 2), movie("/n/c.mov", 0, 1, 5),
                         movie("/n/x.mov", 0, 1), movie("/n/y.mov", 0, 1)});
    v.createNewSyncGroup("/n/x.mov");
    EXPECT_EQ(v.fileMap.at("/n/x.mov")->groupID, 6);
    EXPECT_EQ(v.groupCounter, 6);
    EXPECT_TRUE(log.contains("path: /n/x.mov groupID: 6 fileIsImport: true"));

    v.setGroupIDOff("/n/x.mov");
    v.createNewSyncGroups({"/n/x.mov", "/n/y.mov", "/n/absent.mov"});
    EXPECT_EQ(v.fileMap.at("/n/x.mov")->groupID, 6);
    EXPECT_EQ(v.fileMap.at("/n/y.mov")->groupID, 6);

    v.createNewSyncGroup("/n/absent.mov");
    EXPECT_EQ(v.groupCounter, 7);
    EXPECT_TRUE(log.contains("path: /n/absent.mov groupID: 7 fileIsImport: false"));
}

TEST(FacadeEdits, OffsetsAndTimecodePreference)
{
    LogCapture log;
    FakeMedia media;
    TestVantor v;
    MediaFileInfo both = sound("/o/a.wav", 3600, 60);
    both.timeCode.audioTC = "10:00:00:00";
    both.timeCode.audioTcFPS = 25;
    importAll(v, media, {movie("/o/m.mov", 36000, 60), movie("/o/untimed.mov", -1, 60), both});

    EXPECT_TRUE(v.setOffsetTime("/o/m.mov", 1500));
    EXPECT_EQ(v.fileMap.at("/o/m.mov")->offsetTime, 1500);
    EXPECT_DOUBLE_EQ(v.fileMap.at("/o/m.mov")->getOffsetTimecodeDouble(), 36001.5);
    EXPECT_FALSE(v.setOffsetTimes({}, 10));
    EXPECT_FALSE(v.setOffsetTime("/o/absent.mov", 10));

    // An offset that overflows the exact arithmetic is refused and the old one stays.
    EXPECT_FALSE(v.setOffsetTime("/o/m.mov", std::numeric_limits<int64_t>::max()));
    EXPECT_EQ(v.fileMap.at("/o/m.mov")->offsetTime, 1500);
    EXPECT_TRUE(log.contains("Invalid timecode offset: "));
    // Without a timecode any offset is taken.
    // The result of several is the last one's.
    EXPECT_TRUE(v.setOffsetTimes({"/o/m.mov", "/o/untimed.mov"}, std::numeric_limits<int64_t>::max()));
    EXPECT_EQ(v.fileMap.at("/o/untimed.mov")->offsetTime, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(v.fileMap.at("/o/m.mov")->offsetTime, 1500);

    const auto a = v.fileMap.at("/o/a.wav");
    EXPECT_DOUBLE_EQ(a->getTimecodeDouble(), 36000);
    v.setPreferenceAudioTC("/o/a.wav", false);
    EXPECT_FALSE(a->isPreferenceAudioTC);
    EXPECT_DOUBLE_EQ(a->getTimecodeDouble(), 3600);
    v.setPreferenceAudioTCs({"/o/a.wav"}, true);
    EXPECT_TRUE(a->isPreferenceAudioTC);
    v.setPreferenceAudioTC("/o/absent.wav", true);
    EXPECT_TRUE(log.contains("path: /o/absent.wav isPreferenceAudioTC: true fileIsImport: false"));
}

TEST(FacadeEdits, ReadAudioTimecodeAgain)
{
    FakeMedia media;
    TestVantor v;
    MediaFileInfo a = sound("/r/a.wav", 36000, 60);
    a.timeCode.audioTC = "10:00:00:00";
    a.timeCode.audioTcFPS = 25;
    a.timeCode.audioTrackID = 1;
    a.timeCode.audioChannelID = 1;
    a.audioTracks.at(0).channelMuteMask = 1;  // the timecode channel stays out of the exports
    importAll(v, media, {movie("/r/silent.mov", 36000, 60), a});
    const auto file = v.fileMap.at("/r/a.wav");

    // Nothing found: the earlier timecode, its rate and its muted channel stay.
    EXPECT_EQ(v.readAudioTC("/r/a.wav", 30, 0, 1), "");
    EXPECT_EQ(file->timeCode.audioTC, "10:00:00:00");
    EXPECT_EQ(file->timeCode.audioTcFPS, 25);
    EXPECT_EQ(file->timeCode.audioChannelID, 1);
    EXPECT_EQ(file->audioTracks.at(0).channelMuteMask, 1);

    media.setAudioTC("/r/a.wav", "11:00:00:00");
    EXPECT_EQ(v.readAudioTC("/r/a.wav", 30), "11:00:00:00");
    EXPECT_EQ(file->timeCode.audioTC, "11:00:00:00");
    EXPECT_EQ(file->timeCode.audioTcFPS, 30);  // the requested rate went to the decoder

    // A movie without audio tracks is left alone.
    media.setAudioTC("/r/silent.mov", "12:00:00:00");
    EXPECT_EQ(v.readAudioTC("/r/silent.mov", 25), "");
    EXPECT_EQ(v.fileMap.at("/r/silent.mov")->timeCode.audioTcFPS, 0);
    EXPECT_EQ(v.readAudioTC("/r/absent.wav"), "");
}

TEST(FacadeEdits, SettingsAreStoredAndUsedByTheNextImport)
{
    LogCapture log;
    FakeMedia media;
    TestVantor v;
    SyncSetting s;
    s.autoSetGroup = true;
    s.isLinearTimeMode = true;
    s.unnamedTrackSubrolePrefix = "Dialogue";
    s.mxfImportAudioType = MXFImportAudioType::OneToFour;
    const SyncSetting stored = v.setSetting(s);
    EXPECT_TRUE(stored.autoSetGroup);
    EXPECT_EQ(stored.unnamedTrackSubrolePrefix, "Dialogue");
    const SyncSetting held = v.getSetting();
    EXPECT_TRUE(held.isLinearTimeMode);
    EXPECT_EQ(held.unnamedTrackSubrolePrefix, "Dialogue");
    EXPECT_EQ(held.mxfImportAudioType, MXFImportAudioType::OneToFour);
    EXPECT_TRUE(log.contains("autoSetGroup: true isLinearTimeMode: true keepCameraAudio: false"));
    EXPECT_TRUE(log.contains("unnamedTrackSubrolePrefix: Dialogue mxfImportAudioType: 2"));
    media.add(movie("/s/a.mov", 0, 1));
    EXPECT_EQ(v.importFile("/s/a.mov")->groupID, 1);
    EXPECT_TRUE(log.contains("auto set /s/a.mov groupID: 1"));

    // The sync copies its type and the settings into the result.
    const SyncInfo r = v.sync(2);
    EXPECT_EQ(r.setting.syncType, SyncType::TC_Ubits);
    EXPECT_TRUE(r.setting.isLinearTimeMode);
    EXPECT_EQ(r.groupCounter, 2);
}

// What the importers run with: the FFmpeg libraries loaded now, and the R3D SDK's
// state with its reason whenever it is not ready.
TEST(FacadeCodecSupport, ReportsTheRuntimeImporters)
{
    TestVantor v;
    const CodecSupport support = Vantor::codecSupport();
    EXPECT_FALSE(support.ffmpegVersion.empty());
    EXPECT_NE(support.ffmpegVersion, "unknown");
    EXPECT_EQ(support.r3dReason.empty(), support.r3dStatus == 0);
}

TEST(FacadeExports, PathChecksAndFailures)
{
    LogCapture log;
    // A folder of its own, so that runs of other builds at the same time never share it.
    fixtures::TempDir temp;
    const std::filesystem::path dir = temp.path();
    TestVantor v;

    EXPECT_EQ(v.saveAsAAF("C:/out/take.AAF"), -1);
    EXPECT_TRUE(log.contains("isn't aaf file"));
    EXPECT_EQ(v.saveAsFcpXML((dir / "a.xml").string()), -1);
    EXPECT_TRUE(log.contains("not fcpxml"));
    EXPECT_EQ(v.saveAsDaVinci((dir / "b.xml").string()), -1);
    const int notFcpxml = log.count("not fcpxml");
    EXPECT_EQ(notFcpxml, 2);
    EXPECT_EQ(v.saveAsXML((dir / "c.fcpxml").string()), -1);  // ".fcpxml" holds no ".xml"
    EXPECT_TRUE(std::filesystem::is_empty(dir));

    // The extension may stand anywhere in the path; the AAF step sequence ends in a result code.
    const int code = v.saveAsAAF((dir / "scene.aaf.bak").string());
    EXPECT_TRUE(log.contains("finish error_code: " + std::to_string(code)));
}

TEST(FacadeExports, TheLastSyncResultIsWrittenUnderTheFilesName)
{
    LogCapture log;
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {movie("/x/a.mov", 36000, 60, 1, 25, 1), sound("/x/a.wav", 35990, 90, 2)});
    v.sync(0);
    fixtures::TempDir temp;
    const std::filesystem::path dir = temp.path();
    const std::string xml = (dir / "day1.xml").string();
    ASSERT_EQ(v.saveAsXML(xml), 0);
    std::ifstream in(xml);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("day1"), std::string::npos);
    EXPECT_NE(text.find("a.mov"), std::string::npos);

    // The name is the file's own, even when a folder of the path holds the extension too.
    std::filesystem::create_directories(dir / "cut.xml.d");
    const std::string nested = (dir / "cut.xml.d" / "day2.xml").string();
    ASSERT_EQ(v.saveAsXML(nested), 0);
    std::ifstream nestedIn(nested);
    const std::string nestedText((std::istreambuf_iterator<char>(nestedIn)), std::istreambuf_iterator<char>());
    EXPECT_NE(nestedText.find("<name>day2</name>"), std::string::npos);
    EXPECT_EQ(nestedText.find("cut"), std::string::npos);

    // An error inside a writer is caught, logged and reported as failure.
    EXPECT_EQ(v.saveAsXML((dir / "bad.xml").string(), 17.0f), -1);
    EXPECT_TRUE(log.contains("Exception!!!!"));
}
