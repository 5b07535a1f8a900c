// End to end: real files made with ffmpeg (a MOV with start timecode), a broadcast-wave
// file with a bext time reference and a WAVE file carrying LTC, imported through
// importFiles on worker threads and synced; a camera clip whose LTC carries the user
// bits of sound files keyed by those user bits.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "decoder_fixtures.h"
#include "ltc_signal.h"
#include "media_fixtures.h"
#include "sync_fixture.h"

using namespace synctest;
using namespace std::chrono_literals;

namespace {

// Imports the files through importFiles on worker threads and waits for the finish;
// fails when it does not come or a file reports no record.
::testing::AssertionResult importAndWait(Vantor& v, const VectorString& list)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<MediaFileInfo>> records;
    bool finished = false;
    v.importFiles(
        list,
        [&](std::shared_ptr<MediaFileInfo> r) {
            std::lock_guard lock(mutex);
            records.push_back(std::move(r));
        },
        [&] {
            std::lock_guard lock(mutex);
            finished = true;
            changed.notify_all();
        });
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, 60s, [&] { return finished; })) return ::testing::AssertionFailure() << "no finish";
    if (records.size() != list.size())
        return ::testing::AssertionFailure() << records.size() << " records for " << list.size() << " files";
    for (const auto& r : records)
        if (!r) return ::testing::AssertionFailure() << "a file reported no record";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(FacadeMedia, ImportsRealFilesOnWorkersAndSyncsThem)
{
    if (!fixtures::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not on PATH";
    fixtures::TempDir dir;
    const std::string cam = dir.file("cam.mov");
    const std::string rec = dir.file("rec.wav");
    const std::string ltc = dir.file("ltc.wav");

    ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=4", "-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=48000:duration=4", "-c:v", "mpeg4", "-c:a",
                                     "pcm_s16le", "-timecode", "10:00:00:00", cam}));
    fixtures::WaveSpec wave;
    wave.bextDescription = "sSPEED=025.00-ND\r\nsTAKE=1\r\n";
    wave.timeReference = uint64_t{35999} * 48000;  // 09:59:59:00
    wave.bits = 24;  // another format than the LTC file, so the two are not taken as one recorder's take
    wave.dataBytes = 6 * 48000 * 3;
    ASSERT_TRUE(fixtures::writeFile(rec, fixtures::broadcastWave(wave)));
    ltc_signal::Spec spec;
    spec.start = {10, 0, 1, 0};
    spec.seconds = 4;
    ASSERT_TRUE(decoder_fixtures::writeLtcWav(ltc, 1, {{0, spec}}, 4));

    TestVantor v;
    ASSERT_TRUE(importAndWait(v, {cam, rec, ltc}));

    const MapSyncInfo files = v.getAllFileInfo();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at(cam)->fileType, MediaFileType::Movie);
    EXPECT_EQ(files.at(cam)->timeCode.fileTC, "10:00:00:00");
    EXPECT_DOUBLE_EQ(files.at(rec)->getTimecodeDouble(), 35999);
    EXPECT_EQ(files.at(ltc)->timeCode.audioTC.substr(0, 8), "10:00:01");

    const SyncInfo r = v.sync(0);
    ASSERT_EQ(r.layoutGroups.size(), 1u);
    for (const auto& [path, f] : files) EXPECT_TRUE(f->isSync) << path;
    EXPECT_DOUBLE_EQ(r.startTime, 35999);
    ASSERT_EQ(r.videoSyncTracks.size(), 1u);
    EXPECT_NEAR(r.videoSyncTracks[0][0].startPos, 1.0, 1e-9);
    std::map<std::string, double> audioPos;
    for (const auto& track : r.audioSyncTracks)
        for (const auto& s : track) audioPos[s.fileInfo->sourceURL] = s.startPos;
    EXPECT_NEAR(audioPos.at(rec), 0.0, 1e-9);
    EXPECT_NEAR(audioPos.at(ltc), 2.0, 0.05);
    EXPECT_NEAR(r.length, 6.0, 0.05);
}

// A camera and its sound recorder fed the same user bits: the camera's LTC and the
// recorder's iXML or bext metadata give one key, so they land in one group; a take
// with other user bits at the same time does not join it.
TEST(FacadeMedia, CameraLtcUserBitsMeetTheRecordersUserBits)
{
    if (!fixtures::haveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not on PATH";
    fixtures::TempDir dir;
    const std::string cam = dir.file("cam.mov");
    const std::string ixml = dir.file("ixml.wav");
    const std::string bext = dir.file("bext.wav");
    const std::string other = dir.file("other.wav");

    ltc_signal::Spec spec;
    spec.start = {10, 0, 0, 0};
    spec.seconds = 4;
    spec.userBits = {0, 5, 9, 4, 3, 4, 15, 4};  // groups 1 to 8 of "4F434950"
    const std::string ltc = dir.file("ltc.wav");
    ASSERT_TRUE(decoder_fixtures::writeLtcWav(ltc, 1, {{0, spec}}, 4));
    ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=4", "-i", ltc,
                                     "-map", "0:v", "-map", "1:a", "-c:v", "mpeg4", "-c:a", "pcm_s16le",
                                     "-timecode", "10:00:00:00", cam}));
    const auto take = [](const std::string& description, const std::string& ubitsXml) {
        fixtures::WaveSpec wave;
        wave.bextDescription = "sSPEED=025.00-ND\r\n" + description;
        wave.timeReference = uint64_t{35999} * 48000;  // 09:59:59:00
        wave.bits = 24;
        wave.dataBytes = 6 * 48000 * 3;
        if (!ubitsXml.empty()) wave.ixml = fixtures::ixmlDocument("", "<UBITS>" + ubitsXml + "</UBITS>");
        return fixtures::broadcastWave(wave);
    };
    ASSERT_TRUE(fixtures::writeFile(ixml, take("", "4F434950")));
    ASSERT_TRUE(fixtures::writeFile(bext, take("sUBITS=4F434950\r\n", "")));
    ASSERT_TRUE(fixtures::writeFile(other, take("", "4F434951")));

    TestVantor v;
    ASSERT_TRUE(importAndWait(v, {cam, ixml, bext, other}));
    const MapSyncInfo files = v.getAllFileInfo();
    EXPECT_EQ(files.at(cam)->timeCode.audioTC, "10:00:00:00");
    EXPECT_EQ(files.at(cam)->timeCode.audioUbits, "4F:43:49:50");
    EXPECT_EQ(files.at(ixml)->timeCode.fileUbits, "4F434950");
    EXPECT_EQ(files.at(bext)->timeCode.fileUbits, "4F434950");

    v.sync(static_cast<int>(SyncType::TC_Ubits));
    const auto group = files.at(cam)->syncGroup.lock();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(files.at(ixml)->syncGroup.lock(), group);
    EXPECT_EQ(files.at(bext)->syncGroup.lock(), group);
    EXPECT_NE(files.at(other)->syncGroup.lock(), group);
    EXPECT_TRUE(files.at(cam)->isSync);
    EXPECT_FALSE(files.at(other)->isSync);
}
