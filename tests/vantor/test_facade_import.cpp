// Import on worker threads (callbacks, finish, cancel, re-entry, destruction), the kept
// files, link groups of audio files recorded together, and removal.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <stdexcept>

#include "sync_fixture.h"

using namespace synctest;
using namespace std::chrono_literals;

namespace {

// Collects what one importFiles call reports.
struct Calls {
    // Guards the fields below, because callbacks arrive on worker threads while the test thread
    // waits. It isn't recursive, so a callback must not call recordCount() or finishCount() while
    // it holds the lock.
    std::mutex mutex;
    std::condition_variable changed;
    // A file that could not be read arrives as a null entry, so the size counts reports, not
    // successful imports.
    std::vector<std::shared_ptr<MediaFileInfo>> records;
    // A count rather than a flag, so that a second finish for the same import shows up as 2.
    int finished = 0;
    // Stays set once a record arrives after a finish, so the test may check it at any later time.
    bool callbackAfterFinish = false;

    // The returned function captures a bare this, so the Calls object must stay alive until the
    // last call made through it.
    ImportCallback callback()
    {
        return [this](std::shared_ptr<MediaFileInfo> r) {
            std::lock_guard lock(mutex);
            if (finished) callbackAfterFinish = true;
            records.push_back(std::move(r));
            changed.notify_all();
        };
    }
    ImportFinishCallback finish()
    {
        return [this] {
            std::lock_guard lock(mutex);
            ++finished;
            changed.notify_all();
        };
    }
    // Returns false when the limit passes first. It returns at the first finish that reaches
    // count, so a surplus finish goes unnoticed here; tests that rule one out sleep briefly and
    // then compare finishCount().
    bool waitFinished(int count = 1, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock lock(mutex);
        // The predicate is tested before any waiting, so a finish that came before this call is
        // not missed, and spurious wakeups are absorbed.
        return changed.wait_for(lock, limit, [&] { return finished >= count; });
    }
    bool waitRecords(std::size_t count, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return records.size() >= count; });
    }
    std::size_t recordCount()
    {
        std::lock_guard lock(mutex);
        return records.size();
    }
    int finishCount()
    {
        std::lock_guard lock(mutex);
        return finished;
    }
};

// Registers count clips and returns their paths in order. Starts lie 100 apart with a length of
// 60, so clip 0 covers 36000 to 36060 and clip 1 begins at 36100: no two overlap. The delay keeps
// workers busy long enough for a test to act while they run.
VectorString addClips(FakeMedia& media, const std::string& folder, int count, int delayMs = 0)
{
    VectorString list;
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/clip" + std::to_string(i) + ".mov";
        media.add(movie(path, 36000 + i * 100, 60), 0, delayMs);
        list.push_back(path);
    }
    return list;
}

// A sound file that shares its device, creation date, start and length with the other takes, so
// several of them count as recorded together and form one link group. Only the path and the audio
// timecode differ.
MediaFileInfo take(const char* path, const char* audioTC = "")
{
    MediaFileInfo m = sound(path, 36000, 60);
    m.uniqueDeviceID = "REC";
    m.fileCreationDate = "2024-05-01 10:00:00";
    m.timeCode.audioTC = audioTC;
    // User bits and rate are filled only along with a timecode, so a take without one has nothing
    // of its own that could be mistaken for a borrowed value. The pointer is dereferenced and must
    // not be null.
    if (*audioTC) {
        m.timeCode.audioUbits = "11223344";
        m.timeCode.audioTcFPS = 25;
    }
    return m;
}

}  // namespace

TEST(FacadeImport, EveryFileIsReportedThenTheFinishOnce)
{
    LogCapture log;
    FakeMedia media;
    Calls calls;
    {
        TestVantor v;
        const VectorString list = addClips(media, "/a", 3, 5);
        v.importFiles(list, calls.callback(), calls.finish());
        ASSERT_TRUE(calls.waitFinished());
        EXPECT_EQ(calls.recordCount(), 3u);
        EXPECT_FALSE(calls.callbackAfterFinish);
        EXPECT_EQ(v.getAllFileInfo().size(), 3u);
        const unsigned cpus = std::thread::hardware_concurrency();
        // There are never more threads than files: 8 processors give 3 threads here, 2 processors
        // give 2.
        EXPECT_TRUE(log.contains("import 3 files, cpu count: " + std::to_string(cpus) +
                                 ", thread count: " + std::to_string(std::min(cpus, 3u))));
    }
    // Checked after the facade is gone, because waitFinished() can return from inside the finish
    // callback, before the worker has written its closing log line.
    EXPECT_TRUE(log.contains("async import files finish"));
    EXPECT_EQ(calls.finishCount(), 1);
}

TEST(FacadeImport, FinishComesOnceForAnEmptyListAndWithoutAFinishCallback)
{
    FakeMedia media;
    TestVantor v;
    Calls calls;
    // With no files there is no last record to trigger the finish, so it has to come by another
    // route.
    v.importFiles({}, calls.callback(), calls.finish());
    ASSERT_TRUE(calls.waitFinished());
    // waitFinished() returned at the first finish; the pause gives a wrong second one time to
    // arrive.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls.finishCount(), 1);
    EXPECT_EQ(calls.recordCount(), 0u);

    Calls second;
    v.importFiles(addClips(media, "/b", 2), second.callback());  // no finish callback at all
    // Without a finish callback the records are the only signal to wait for.
    ASSERT_TRUE(second.waitRecords(2));
}

TEST(FacadeImport, CancelStopsTakingFilesAndStillFinishesOnce)
{
    FakeMedia media;
    Calls calls;
    // 200 files at 20 ms each leave plenty in the queue when the first report cancels the import.
    const VectorString list = addClips(media, "/c", 200, 20);
    {
        TestVantor v;
        // Cancelled as soon as the first file is reported: the workers finish the files they
        // hold and take no further one. Under load other workers may have reported files
        // before the cancel, so the bound counts from what was reported when it returned.
        const ImportCallback report = calls.callback();
        // exchange() returns the old value, so exactly one callback cancels even when several
        // workers report at the same moment.
        std::atomic<bool> cancelled{false};
        std::atomic<std::size_t> reportedAtCancel{0};
        v.importFiles(
            list,
            [&](std::shared_ptr<MediaFileInfo> r) {
                if (!cancelled.exchange(true)) {
                    v.cancleImportFiles();
                    // Read after the cancel has returned, so the reports made before it are
                    // counted. It also has to stay outside report(), which takes the same
                    // non-recursive mutex.
                    reportedAtCancel = calls.recordCount();
                }
                report(std::move(r));
            },
            calls.finish());
        ASSERT_TRUE(calls.waitFinished());
        const std::size_t done = calls.recordCount();
        // hardware_concurrency() may return 0 when the count is unknown, hence the lower bound of
        // 1.
        const std::size_t workers = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 200);
        // Each worker can add at most the one file it holds. With 8 workers and 3 records reported
        // at the cancel, up to 11 are allowed; the cancelling callback's own record is among the
        // 8.
        EXPECT_LE(done, reportedAtCancel + workers);
        EXPECT_LT(done, list.size());

        // An import started right after a cancel finishes once too, and imports everything.
        Calls next;
        v.importFiles(addClips(media, "/c2", 5), next.callback(), next.finish());
        ASSERT_TRUE(next.waitFinished());
        EXPECT_EQ(next.recordCount(), 5u);
        // Time for a late worker of the cancelled import to send a surplus finish to either
        // collector.
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(next.finishCount(), 1);
        EXPECT_EQ(calls.finishCount(), 1);
    }
}

TEST(FacadeImport, ImportRightAfterCancelWhileWorkersStillRun)
{
    FakeMedia media;
    Calls first;
    Calls second;
    {
        TestVantor v;
        // 40 files at 30 ms each, so the workers are most likely still decoding when the cancel
        // and the second import follow.
        v.importFiles(addClips(media, "/d", 40, 30), first.callback(), first.finish());
        v.cancleImportFiles();
        v.importFiles(addClips(media, "/d2", 6), second.callback(), second.finish());
        // The cancelled import still owes its own finish, and its leftover workers must not use up
        // files or the finish of the second one.
        ASSERT_TRUE(first.waitFinished());
        ASSERT_TRUE(second.waitFinished());
        EXPECT_EQ(second.recordCount(), 6u);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(first.finishCount(), 1);
    EXPECT_EQ(second.finishCount(), 1);
}

TEST(FacadeImport, ThrowingCallbacksEndTheirWorkersButTheFinishStillComes)
{
    LogCapture log;
    FakeMedia media;
    std::atomic<int> calls{0};
    Calls done;
    {
        TestVantor v;
        v.importFiles(
            addClips(media, "/e", 60, 2),
            [&](std::shared_ptr<MediaFileInfo>) {
                // Counted before the throw, so the total equals the number of callbacks entered.
                ++calls;
                throw std::runtime_error("callback failed");
            },
            done.finish());
        ASSERT_TRUE(done.waitFinished());
        const int workers = static_cast<int>(std::min(std::max(1u, std::thread::hardware_concurrency()), 60u));
        // Since a worker takes just one file before it ends, 60 files are enough for each of up to
        // 60 workers to get one. With 8 workers, 8 callbacks run and 52 files go unreported, yet
        // the finish comes.
        EXPECT_EQ(calls.load(), workers);  // each worker ends after its first callback
    }
    EXPECT_EQ(done.finishCount(), 1);
    EXPECT_TRUE(log.contains("Exception!!!! callback failed"));

    // A throwing finish callback is caught too.
    Calls quiet;
    {
        TestVantor v;
        v.importFiles(addClips(media, "/e2", 2), quiet.callback(), [] { throw std::runtime_error("finish failed"); });
        // The finish throws and so cannot signal; the test waits for the records, and leaving the
        // scope joins the workers, so the log line exists when it is checked below.
        ASSERT_TRUE(quiet.waitRecords(2));
    }
    EXPECT_TRUE(log.contains("Exception!!!! finish failed"));
}

TEST(FacadeImport, CallbacksMayCallTheFacadeAgain)
{
    FakeMedia media;
    Calls second;
    std::atomic<int> firstFinished{0};
    std::atomic<std::size_t> seen{0};
    {
        TestVantor v;
        const VectorString more = addClips(media, "/f2", 4);
        // Both callbacks call into the facade from a worker thread, so it must not hold a lock
        // they need while it calls them; otherwise this test would hang.
        v.importFiles(
            addClips(media, "/f", 8),
            [&](std::shared_ptr<MediaFileInfo>) { seen = std::max(seen.load(), v.getAllFileInfo().size()); },
            [&] {
                ++firstFinished;
                // Starting the next import from inside the finish callback.
                v.importFiles(more, second.callback(), second.finish());
            });
        ASSERT_TRUE(second.waitFinished());
        EXPECT_EQ(second.recordCount(), 4u);
        // 8 files of the first import plus 4 of the second: the nested import adds to the kept
        // files and does not replace them.
        EXPECT_EQ(v.getAllFileInfo().size(), 12u);
    }
    EXPECT_EQ(firstFinished.load(), 1);
    EXPECT_EQ(second.finishCount(), 1);
    // A record is kept before it is reported, so even the first callback finds at least one file.
    EXPECT_GE(seen.load(), 1u);
}

TEST(FacadeImport, DestroyingTheFacadeWaitsForItsWorkers)
{
    FakeMedia media;
    Calls calls;
    {
        TestVantor v;
        v.importFiles(addClips(media, "/g", 100, 10), calls.callback(), calls.finish());
        ASSERT_TRUE(calls.waitRecords(1));
    }  // returns only once every worker has counted itself off
    const std::size_t after = calls.recordCount();
    EXPECT_EQ(calls.finishCount(), 1);
    // Longer than the 10 ms one file takes, so a worker still running would have added a record by
    // now.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls.recordCount(), after);

    // And a facade destroyed from its own finish callback.
    Calls own;
    // The facade is deleted on the thread that runs its finish callback, so the destructor must
    // not wait for that thread to end. The delete comes before own.finish(), so a successful wait
    // shows that the destructor returned. The callback still reads its captures after the delete,
    // so the facade's copy of it must not be the only one left.
    auto* doomed = new TestVantor;
    doomed->importFiles(addClips(media, "/g2", 3), own.callback(), [&] {
        delete doomed;
        own.finish()();
    });
    ASSERT_TRUE(own.waitFinished());
}

TEST(FacadeImport, NoWorkerOutlivesItsFacade)
{
    // What a worker lets go only as its thread ends (its share of the import's callbacks)
    // is gone before the facade's destructor returns: the destructor joins the threads.
    struct SlowToRelease {
        std::atomic<bool>* released;
        ~SlowToRelease()
        {
            // Widens the gap between the finish and the end of the thread, so a destructor that
            // did not join would return while released is still false.
            std::this_thread::sleep_for(100ms);
            released->store(true);
        }
    };
    FakeMedia media;
    Calls calls;
    std::atomic<bool> released{false};
    {
        TestVantor v;
        auto holder = std::make_shared<SlowToRelease>(&released);
        v.importFiles(
            addClips(media, "/j", 2),
            [holder, report = calls.callback()](std::shared_ptr<MediaFileInfo> r) { report(std::move(r)); },
            calls.finish());
        // Drops the test's own reference; from here only the import's copies of the callback keep
        // the object alive.
        holder.reset();
        ASSERT_TRUE(calls.waitFinished());
    }
    EXPECT_TRUE(released.load());
}

TEST(FacadeImport, APathIsKeptOnceWhateverHowOftenItIsImported)
{
    LogCapture log;
    FakeMedia media;
    TestVantor v;
    // The 30 ms delay keeps the first decode of this path running while other workers pick up its
    // repeated entries, so the duplicates meet before a record is kept.
    media.add(movie("/h/a.mov", 36000, 60), 0, 30);
    media.add(movie("/h/b.mov", 36100, 60));
    Calls calls;
    v.importFiles({"/h/a.mov", "/h/a.mov", "/h/b.mov", "/h/a.mov"}, calls.callback(), calls.finish());
    ASSERT_TRUE(calls.waitFinished());
    // Each list entry is reported, duplicates included: three times a.mov and once b.mov.
    ASSERT_EQ(calls.recordCount(), 4u);
    std::shared_ptr<MediaFileInfo> kept = v.getAllFileInfo().at("/h/a.mov");
    // Read without the lock: the finish has come, so no callback writes to the vector any more.
    for (const auto& r : calls.records) {
        ASSERT_NE(r, nullptr);
        if (r->sourceURL == "/h/a.mov") {
            // Compares pointers: the duplicates must share the one kept record, not merely hold
            // equal data.
            EXPECT_EQ(r, kept);
        }
    }
    EXPECT_EQ(v.importOrder.size(), 2u);
    EXPECT_EQ(std::count(v.importOrder.begin(), v.importOrder.end(), kept), 1);

    EXPECT_EQ(v.importFile("/h/a.mov"), kept);
    EXPECT_TRUE(log.contains("/h/a.mov is exist"));
    EXPECT_EQ(v.importOrder.size(), 2u);
    const SyncInfo r = v.sync(0);
    EXPECT_EQ(r.videoSyncTracks.at(0).size(), 2u);
}

TEST(FacadeImport, FilesThatCannotBeReadAreReportedEmptyAndNotKept)
{
    FakeMedia media;
    TestVantor v;
    media.add(movie("/i/bad.mov", 36000, 60), -1);
    Calls calls;
    // Two ways to fail: the first path is known but its decode returns -1, the second was never
    // registered. Both must report null, so a caller can count on one report per path.
    v.importFiles({"/i/bad.mov", "/i/missing.mov"}, calls.callback(), calls.finish());
    ASSERT_TRUE(calls.waitFinished());
    ASSERT_EQ(calls.recordCount(), 2u);
    for (const auto& r : calls.records) EXPECT_EQ(r, nullptr);
    EXPECT_TRUE(v.getAllFileInfo().empty());
}

TEST(FacadeImport, DefaultsOfTheExposedImport)
{
    LogCapture log;
    FakeMedia media;
    TestVantor v;
    media.add(movie("/j/a.mov", 3600, 60));
    const auto r = v.importFile("/j/a.mov");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(log.contains("ret: 0 path:/j/a.mov, width:360 height:200"));
    ASSERT_TRUE(r->getExactTime().has_value());
    // The time is held as an exact fraction, 3600 over 1, and not as a rounded floating-point
    // value.
    EXPECT_EQ(r->getExactTime()->value(), 3600);
    EXPECT_EQ(r->getExactTime()->scale(), 1);
    // The fixture takes a start of -1 as "no timecode"; it must come out as an empty optional, not
    // as the time -1.
    media.add(movie("/j/b.mov", -1, 60));
    EXPECT_FALSE(v.importFile("/j/b.mov")->getExactTime().has_value());
}

TEST(FacadeImport, ClipFilesOfAnR3dFolderShareOneRecord)
{
    FakeMedia media;
    TestVantor v;
    MediaFileInfo clip = movie("/r/A001.RDC/A001_001.R3D", 36000, 60);
    // The record is kept under this folder path instead of the clip file's own path, which is how
    // the other files of the folder find it.
    clip.r3dReelIDFull = "/r/A001.RDC";
    media.add(clip);
    const auto first = v.importFile("/r/A001.RDC/A001_001.R3D");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(v.getAllFileInfo().count("/r/A001.RDC"), 1u);
    // This file was never registered with the fake media, so the record can only come from the
    // folder's kept entry. The lower-case extension must match too.
    EXPECT_EQ(v.importFile("/r/A001.RDC/A001_002.r3d"), first);
    EXPECT_EQ(v.importFile("/r/A001.RDC/A001_003.R3D"), first);
    EXPECT_EQ(media.decodes("/r/A001.RDC/A001_002.r3d"), 0);
    // Removal maps the path to the folder in the same way, so naming any clip file of it drops the
    // shared record.
    v.removeFile("/r/A001.RDC/A001_002.r3d");
    EXPECT_TRUE(v.getAllFileInfo().empty());
}

TEST(LinkGroups, AFileWithoutAudioTimecodeTakesItsPartnersOne)
{
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {take("/k/1.wav", "10:00:00:00"), take("/k/2.wav")});
    const auto source = v.fileMap.at("/k/1.wav");
    const auto linked = v.fileMap.at("/k/2.wav");
    EXPECT_TRUE(linked->isLinked);
    EXPECT_EQ(linked->timeCode.audioTC, "10:00:00:00");
    EXPECT_EQ(linked->timeCode.audioUbits, "11223344");
    EXPECT_EQ(linked->timeCode.audioTcFPS, 25);
    // The link to the source is weak, so it has to be locked before it can be compared.
    EXPECT_EQ(linked->linkSource.lock(), source);
    EXPECT_TRUE(source->isLinkSource);
    EXPECT_FALSE(source->isLinked);
    // A group counts the file itself, so two partners give 2, and a file left alone gives 1.
    EXPECT_EQ(source->linkGroup.size(), 2u);
    EXPECT_EQ(linked->linkGroup.size(), 2u);

    v.removeFile("/k/1.wav");
    // The timecode was only borrowed, so it goes together with its source, and the user bits with
    // it.
    EXPECT_TRUE(linked->timeCode.audioTC.empty());
    EXPECT_TRUE(linked->timeCode.audioUbits.empty());
    EXPECT_FALSE(linked->isLinked);
    EXPECT_TRUE(linked->linkSource.expired());
    EXPECT_EQ(linked->linkGroup.size(), 1u);
    // The test still holds the removed record, which must no longer refer to its former partners.
    EXPECT_TRUE(source->linkGroup.empty());
}

TEST(LinkGroups, RemovingALinkedFileKeepsTheOthersTimecode)
{
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {take("/l/1.wav", "10:00:00:00"), take("/l/2.wav"), take("/l/3.wav")});
    const auto source = v.fileMap.at("/l/1.wav");
    const auto other = v.fileMap.at("/l/3.wav");
    ASSERT_TRUE(other->isLinked);
    EXPECT_FALSE(v.fileMap.at("/l/2.wav")->isLinkSource);  // a borrowed timecode makes no source

    v.removeFile("/l/2.wav");
    EXPECT_EQ(source->timeCode.audioTC, "10:00:00:00");
    EXPECT_EQ(other->timeCode.audioTC, "10:00:00:00");
    EXPECT_TRUE(other->isLinked);
    EXPECT_EQ(source->linkGroup.size(), 2u);
}

TEST(LinkGroups, RemovingASourceRelinksToAnotherSourceOfTheGroup)
{
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {take("/m/1.wav", "10:00:00:00"), take("/m/2.wav", "10:00:00:01"), take("/m/3.wav")});
    const auto linked = v.fileMap.at("/m/3.wav");
    // Of two possible sources the later path wins, so the linked file holds 10:00:00:01 at this
    // point.
    ASSERT_EQ(linked->linkSource.lock(), v.fileMap.at("/m/2.wav"));  // the last source in path order
    const auto keep = v.fileMap.at("/m/1.wav");
    v.removeFile("/m/2.wav");
    EXPECT_EQ(keep->timeCode.audioTC, "10:00:00:00");
    // Relinking replaces the borrowed value as well: 10:00:00:01 from the removed file becomes
    // 10:00:00:00 from the one that stays.
    EXPECT_EQ(linked->timeCode.audioTC, "10:00:00:00");
    EXPECT_EQ(linked->linkSource.lock(), keep);
    EXPECT_TRUE(linked->isLinked);
}

// Many files of a group removed in one call leave the rest as removing them one
// after another would: relinked to the last source that stays, or without a timecode.
TEST(LinkGroups, RemovingManyAtOnceLeavesTheGroupAsRemovingThemOneByOne)
{
    const std::vector<MediaFileInfo> group = {take("/t/1.wav", "10:00:00:00"), take("/t/2.wav", "10:00:00:01"),
                                              take("/t/3.wav"), take("/t/4.wav"), take("/t/5.wav")};
    // In turn: the source in use; that source with a linked file; both sources, which leaves 3, 4
    // and 5 without a timecode; a list out of order with a duplicate and an unknown path; and the
    // whole group.
    const std::vector<VectorString> removals = {
        {"/t/2.wav"},
        {"/t/2.wav", "/t/3.wav"},
        {"/t/1.wav", "/t/2.wav"},
        {"/t/4.wav", "/t/2.wav", "/t/2.wav", "/t/none.wav"},
        {"/t/1.wav", "/t/2.wav", "/t/3.wav", "/t/4.wav", "/t/5.wav"},
    };
    // What each file that stays holds of its group.
    const auto state = [](TestVantor& v) {
        std::vector<std::string> lines;
        for (const auto& record : v.importOrder) {
            // Gives null when a file has no source or the source is gone; the line then shows "-".
            // After removing 2.wav alone, the line for 3.wav should read "/t/3.wav 10:00:00:00
            // linked to /t/1.wav of 4".
            const auto source = record->linkSource.lock();
            lines.push_back(record->sourceURL + " " + record->timeCode.audioTC + " " +
                            (record->isLinked ? "linked to " : "own ") + (source ? source->sourceURL : "-") + " of " +
                            std::to_string(record->linkGroup.size()));
        }
        return lines;
    };
    for (const VectorString& removal : removals) {
        SCOPED_TRACE(removal.size());
        FakeMedia media;
        TestVantor one_by_one;
        TestVantor at_once;
        importAll(one_by_one, media, group);
        importAll(at_once, media, group);
        // The one-by-one result serves as the reference, so no expected state has to be spelled
        // out for each removal list.
        for (const auto& path : removal) one_by_one.removeFile(path);
        at_once.removeFiles(removal);
        EXPECT_EQ(state(at_once), state(one_by_one));
        EXPECT_EQ(at_once.getAllFileInfo().size(), one_by_one.getAllFileInfo().size());
        // Also compares the number of groups, so that one way of removing does not leave an
        // emptied group behind that the other drops.
        EXPECT_EQ(at_once.linkGroups.size(), one_by_one.linkGroups.size());
    }
}

TEST(LinkGroups, WorkersLeaveHandedOutRecordsToTheCallersThread)
{
    FakeMedia media;
    TestVantor v;
    media.add(take("/n/2.wav"));
    // The partner is handed out first, and the caller may already be reading it. Linking it then
    // from a worker would change that record under the caller's hands, so the link waits for a
    // call on the caller's own thread.
    media.add(take("/n/1.wav", "10:00:00:00"), 0, 40);  // the source arrives after its partner
    Calls calls;
    v.importFiles({"/n/1.wav", "/n/2.wav"}, calls.callback(), calls.finish());
    ASSERT_TRUE(calls.waitFinished());
    const auto files = v.getAllFileInfo();  // the caller's next call brings the link in
    EXPECT_TRUE(files.at("/n/2.wav")->isLinked);
    EXPECT_EQ(files.at("/n/2.wav")->timeCode.audioTC, "10:00:00:00");
    EXPECT_TRUE(files.at("/n/1.wav")->isLinkSource);
}

TEST(LinkGroups, ReadingAnOwnTimecodeEndsTheLink)
{
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {take("/q/1.wav", "10:00:00:00"), take("/q/2.wav")});
    media.setAudioTC("/q/2.wav", "10:00:00:05");
    EXPECT_EQ(v.readAudioTC("/q/2.wav", 25), "10:00:00:05");
    const auto second = v.fileMap.at("/q/2.wav");
    EXPECT_FALSE(second->isLinked);
    // With a timecode of its own the file can now serve others as a source.
    EXPECT_TRUE(second->isLinkSource);
    v.removeFile("/q/1.wav");
    // Removing the former source would have cleared a borrowed timecode; this one is the file's
    // own and stays.
    EXPECT_EQ(second->timeCode.audioTC, "10:00:00:05");
}

TEST(Removal, RemovingClearsTheSyncResult)
{
    FakeMedia media;
    TestVantor v;
    importAll(v, media, {movie("/s/a.mov", 36000, 60), sound("/s/b.wav", 36000, 60)});
    v.sync(0);
    ASSERT_FALSE(v.syncInfo.layoutGroups.empty());
    // Even a path that is not kept clears the last sync result, while the kept files stay as they
    // are.
    v.removeFile("/s/not-kept.mov");
    EXPECT_TRUE(v.syncInfo.layoutGroups.empty());
    EXPECT_EQ(v.getAllFileInfo().size(), 2u);
    v.removeFiles({"/s/a.mov", "/s/b.wav"});
    EXPECT_TRUE(v.getAllFileInfo().empty());
    EXPECT_TRUE(v.importOrder.empty());
}
