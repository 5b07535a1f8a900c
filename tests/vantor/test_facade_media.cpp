// End to end: real files made with ffmpeg (a MOV with start timecode), a broadcast-wave
// file with a bext time reference and a WAVE file carrying LTC, imported through
// importFiles on worker threads and synced.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "decoder_fixtures.h"
#include "ltc_signal.h"
#include "media_fixtures.h"
#include "sync_fixture.h"

using namespace synctest;
using namespace std::chrono_literals;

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
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<MediaFileInfo>> records;
    bool finished = false;
    v.importFiles(
        {cam, rec, ltc},
        [&](std::shared_ptr<MediaFileInfo> r) {
            std::lock_guard lock(mutex);
            records.push_back(std::move(r));
        },
        [&] {
            std::lock_guard lock(mutex);
            finished = true;
            changed.notify_all();
        });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 60s, [&] { return finished; }));
        ASSERT_EQ(records.size(), 3u);
        for (const auto& r : records) ASSERT_NE(r, nullptr);
    }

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
