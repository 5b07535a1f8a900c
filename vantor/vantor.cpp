// The facade's life cycle, the import on worker threads, link groups of audio files
// recorded together, removal and the read operations over the kept files.

#include "vantor.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "aafwriter/aaf_writer.h"
#include "define/exiftool_reader.h"
#include "define/log.h"
#include "define/utils.h"
#include "media_reader.h"
#include "r3dDecoder/r3d_decoder.h"
#include "sync/sync_scratch.h"

extern "C" {
#include <libavutil/avutil.h>
}

// Shared between a facade and its import workers; it outlives the facade while a worker
// still holds it, so a worker's count-off never touches a destroyed facade.
struct ImportControl {
    std::mutex queueMutex;  // guards the batches' pending paths, every count-off and the threads
    std::condition_variable workersDone;
    uint64_t liveWorkers = 0;   // workers of every batch that have not counted themselves off
    uint64_t runningBatches = 0;
    uint64_t cancelGeneration = 0;  // raised by every cancel
    bool facadeGone = false;        // the facade is being destroyed
    // Every worker thread not yet joined, and those of them that have counted themselves
    // off and only return now. The facade joins them, so no worker outlives it.
    std::vector<std::thread> threads;
    std::vector<std::thread::id> countedOff;
};

// One importFiles call: its own paths, callbacks and workers, so that its finish callback
// comes exactly once whatever other calls do.
struct ImportBatch {
    std::shared_ptr<ImportControl> control;
    VectorString pendingPaths;  // guarded by control->queueMutex; taken from the back
    ImportCallback callback;
    ImportFinishCallback finishCallback;
    int firstFrameWidth = 360;
    int firstFrameHeight = 200;
    SyncSetting setting;  // the options the import started with
    uint64_t generation = 0;
    std::size_t remainingWorkers = 0;  // guarded by control->queueMutex
};

using LinkGroupSet = decltype(MediaFileInfo::linkGroup);

// Frees link groups that a removal let go of on a thread of its own. Every file of one
// recorder's day is in one group and each of them holds the whole group, so removing the
// day lets go of hundreds of thousands of entries, whose freeing would otherwise hold up
// the caller. Nothing but the freeing happens there; the destructor waits for it.
class GroupReclaimer {
public:
    GroupReclaimer() = default;
    GroupReclaimer(const GroupReclaimer&) = delete;
    GroupReclaimer& operator=(const GroupReclaimer&) = delete;
    ~GroupReclaimer()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        if (thread.joinable()) thread.join();
    }

    void drop(std::vector<LinkGroupSet>&& groups)
    {
        if (groups.empty()) return;
        try {
            std::lock_guard lock(mutex);
            if (!thread.joinable()) thread = std::thread([this] { run(); });
            waiting.push_back(std::move(groups));
        } catch (const std::system_error& e) {
            LOG_ERROR("link groups freed in place: {}", e.what());
            groups.clear();
            return;
        }
        wake.notify_one();
    }

private:
    void run()
    {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return stopping || !waiting.empty(); });
            std::vector<std::vector<LinkGroupSet>> batch;
            batch.swap(waiting);
            lock.unlock();
            batch.clear();
            lock.lock();
            if (stopping && waiting.empty()) return;
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::vector<LinkGroupSet>> waiting;  // guarded by mutex
    bool stopping = false;                           // guarded by mutex
    std::thread thread;
};

// Link fields of one record as the link logic sees them.
struct LinkFields {
    bool isLinkSource = false;
    bool isLinked = false;
    std::weak_ptr<MediaFileInfo> linkSource;
    LinkGroupSet linkGroup;
    std::string audioTC;
    std::string audioUbits;
    float audioTcFPS = 0;
};

// Link changes a worker made to records it had already handed to the caller; they reach
// the records on the caller's thread (settleLinks).
struct LinkOverlay {
    std::map<const MediaFileInfo*, std::pair<std::shared_ptr<MediaFileInfo>, LinkFields>> pending;
    GroupReclaimer reclaimer;
};

namespace {

thread_local const Vantor* tlImportWorkerOf = nullptr;

// Takes the threads of the workers that have counted themselves off out of the list
// (caller holds queueMutex); they are joined without the lock.
std::vector<std::thread> takeCountedOffWorkers(ImportControl& control)
{
    std::vector<std::thread> done;
    for (auto id = control.countedOff.begin(); id != control.countedOff.end();) {
        const auto thread = std::find_if(control.threads.begin(), control.threads.end(),
                                         [&](const std::thread& t) { return t.get_id() == *id; });
        if (thread == control.threads.end()) {
            ++id;  // counted off before its starter listed it
            continue;
        }
        done.push_back(std::move(*thread));
        control.threads.erase(thread);
        id = control.countedOff.erase(id);
    }
    return done;
}

// The calling thread cannot join itself: it is let go instead (a facade destroyed from
// its own callback).
void joinWorker(std::thread& worker)
{
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();
    else
        worker.join();
}

// The record's link fields but its group, which every caller gives anew: a group of
// hundreds of files is not copied only to be replaced.
LinkFields readLinkFields(const MediaFileInfo& m)
{
    LinkFields f;
    f.isLinkSource = m.isLinkSource;
    f.isLinked = m.isLinked;
    f.linkSource = m.linkSource;
    f.audioTC = m.timeCode.audioTC;
    f.audioUbits = m.timeCode.audioUbits;
    f.audioTcFPS = m.timeCode.audioTcFPS;
    return f;
}

// Takes the fields over: a group of hundreds of files is moved, not copied.
void writeLinkFields(MediaFileInfo& m, LinkFields&& f)
{
    m.isLinkSource = f.isLinkSource;
    m.isLinked = f.isLinked;
    m.linkSource = std::move(f.linkSource);
    m.linkGroup = std::move(f.linkGroup);
    m.timeCode.audioTC = std::move(f.audioTC);
    m.timeCode.audioUbits = std::move(f.audioUbits);
    m.timeCode.audioTcFPS = f.audioTcFPS;
}

// A member whose audio timecode was decoded from its own file.
bool ownsAudioTimecode(const LinkFields& f)
{
    return !f.audioTC.empty() && !f.isLinked;
}

}  // namespace

bool Vantor::LinkOrder::operator()(const std::shared_ptr<MediaFileInfo>& a, const std::shared_ptr<MediaFileInfo>& b) const
{
    const std::string& ua = a ? a->sourceURL : std::string();
    const std::string& ub = b ? b->sourceURL : std::string();
    if (ua != ub) return ua < ub;
    return std::less<const MediaFileInfo*>()(a.get(), b.get());
}

// ---------------------------------------------------------------------------------------
// Life cycle

Vantor::Vantor(const std::string& aafSDKPathArg)
    : aafSDKPath(aafSDKPathArg),
      importControl(std::make_shared<ImportControl>()),
      linkOverlay(std::make_unique<LinkOverlay>())
{
    initLogger();
    Log::info(std::string("************************ SDK Init ************************"));
    InstallCrashHandler();
    try {
        aafWriter = std::make_shared<AAFWriter>(aafSDKPath);
        LOG_INFO("aaf sdk init : {}", aafWriter->status());
        if (aafWriter->status() < 0) aafWriter.reset();
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
        aafWriter.reset();
    } catch (...) {
        LOG_ERROR("Exception!!!!");
        aafWriter.reset();
    }
    R3dDecoder::Init();
}

Vantor::~Vantor()
{
    // Stop the workers from taking further files, wait for every one of them to count
    // itself off and join their threads (except the calling thread itself, when a callback
    // destroys the facade: that one is let go and touches only the shared control).
    std::vector<std::thread> workers;
    {
        std::unique_lock lock(importControl->queueMutex);
        importControl->facadeGone = true;
        ++importControl->cancelGeneration;
        importRunning = false;
        // The exiftool children this facade's workers wait on end now (signalled, so this
        // returns at once) and the workers finish their files at once; another facade's
        // children are left alone.
        lock.unlock();
        terminateExifToolProcesses(this);
        lock.lock();
        const uint64_t self = tlImportWorkerOf == this ? 1 : 0;
        importControl->workersDone.wait(lock, [&] { return importControl->liveWorkers <= self; });
        workers = std::move(importControl->threads);
        importControl->threads.clear();
        importControl->countedOff.clear();
    }
    for (std::thread& worker : workers) joinWorker(worker);
    {
        std::lock_guard lock(fileMapMutex);
        fileMap.clear();
        clearSyncInfo();
        importOrder.clear();
        deviceGroups.clear();
        iffyMap.clear();
        linkGroups.clear();
        linkOverlay->pending.clear();
    }
    R3dDecoder::UnInit();
    LOG_INFO("~Vantor");
    Log::flush();
}

bool Vantor::onImportWorker() const
{
    return tlImportWorkerOf == this;
}

// ---------------------------------------------------------------------------------------
// Lookup and import

std::shared_ptr<MediaFileInfo> Vantor::getFileInfo(const std::string& path, std::string* key) const
{
    std::lock_guard lock(fileMapMutex);
    if (const auto it = fileMap.find(path); it != fileMap.end()) {
        if (key) *key = path;
        return it->second;
    }
    if (GetFileExtension(path) == ".r3d") {
        const std::string folder = GetParentPath(path);
        if (const auto it = fileMap.find(folder); it != fileMap.end()) {
            if (key) *key = folder;
            return it->second;
        }
    }
    return nullptr;
}

std::shared_ptr<MediaFileInfo> Vantor::importFile(const std::string& filePath, int firstFrameWidth,
                                                  int firstFrameHeight)
{
    try {
        settleLinks();
        SyncSetting importSetting;
        {
            std::lock_guard lock(fileMapMutex);
            importSetting = setting;
        }
        return importWithSetting(filePath, firstFrameWidth, firstFrameHeight, importSetting);
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return nullptr;
}

std::shared_ptr<MediaFileInfo> Vantor::importWithSetting(const std::string& filePath, int firstFrameWidth,
                                                         int firstFrameHeight, const SyncSetting& importSetting)
{
    try {
        if (auto existing = getFileInfo(filePath)) {
            LOG_INFO("{} is exist", filePath);
            return existing;
        }
        MediaReader reader(filePath);
        auto record = std::make_shared<MediaFileInfo>();
        // A path that is no regular file was reported by the reader and is never opened.
        const int ret = !reader.notImportableStatus().empty()
                            ? -1
                            : reader.getMediaFileInfo(record, firstFrameWidth, firstFrameHeight,
                                                      importSetting.autoReadAudioTC, importSetting.mxfImportAudioType);
        if (record->sourceURL.empty()) record->sourceURL = filePath;
        LOG_INFO("ret: {} path:{}, width:{} height:{}", ret, filePath, firstFrameWidth, firstFrameHeight);
        if (ret != 0) return nullptr;

        std::lock_guard lock(fileMapMutex);
        const bool clip = !record->r3dReelIDFull.empty();
        const std::string key = clip ? record->r3dReelIDFull : filePath;
        if (const auto it = fileMap.find(key); it != fileMap.end()) {
            // Another worker stored this path (or clip) while we decoded: the first record stays,
            // so the caller never holds a record the library no longer keeps.
            if (clip) return nullptr;
            LOG_INFO("{} is exist", filePath);
            return it->second;
        }
        if (importSetting.autoSetGroup) {
            record->groupID = getGroupID(record);
            LOG_INFO("auto set {} groupID: {}", record->sourceURL, record->groupID);
        }
        fileMap[key] = record;
        importOrder.push_back(record);
        if (!clip) linkRecord(record);
        return record;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return nullptr;
}

void Vantor::importFiles(const VectorString& filePaths, ImportCallback callback, ImportFinishCallback finishCallback,
                         int firstFrameWidth, int firstFrameHeight)
{
    try {
        importFilesAsync(filePaths, firstFrameWidth, firstFrameHeight, std::move(callback), std::move(finishCallback));
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
}

void Vantor::importFilesAsync(const VectorString& filePaths, int firstFrameWidth, int firstFrameHeight,
                              ImportCallback callback, ImportFinishCallback finishCallback)
{
    auto batch = std::make_shared<ImportBatch>();
    batch->control = importControl;
    batch->callback = std::move(callback);
    batch->finishCallback = std::move(finishCallback);
    batch->firstFrameWidth = firstFrameWidth;
    batch->firstFrameHeight = firstFrameHeight;
    {
        std::lock_guard lock(fileMapMutex);
        batch->setting = setting;
    }
    // The threads of earlier imports that have ended are joined here, so they do not pile up.
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(importControl->queueMutex);
        ended = takeCountedOffWorkers(*importControl);
    }
    for (std::thread& worker : ended) joinWorker(worker);
    const unsigned cpus = std::thread::hardware_concurrency();
    // At least one worker, also for an empty list, so the finish callback always comes.
    const std::size_t workers = std::max<std::size_t>(1, std::min<std::size_t>(cpus == 0 ? 1 : cpus, filePaths.size()));
    {
        std::lock_guard lock(importControl->queueMutex);
        batch->pendingPaths = filePaths;
        batch->generation = importControl->cancelGeneration;
        batch->remainingWorkers = workers;
        importControl->liveWorkers += workers;
        ++importControl->runningBatches;
        importRunning = true;
    }
    LOG_INFO("import {} files, cpu count: {}, thread count: {}", filePaths.size(), cpus, workers);
    // Each worker starts under the queue's lock, which it needs to count itself off: the
    // last one can call the finish callback (which may destroy this facade) only once the
    // loop is past its last use of the facade.
    for (std::size_t i = 0; i < workers; ++i) {
        try {
            std::lock_guard lock(importControl->queueMutex);
            importControl->threads.emplace_back([this, batch] { importThreadTask(batch); });
        } catch (const std::system_error& e) {
            LOG_ERROR("import worker could not start: {}", e.what());
            // Count the worker that never ran off, so the batch still finishes once.
            bool last = false;
            {
                std::lock_guard lock(importControl->queueMutex);
                last = --batch->remainingWorkers == 0;
                if (last && --importControl->runningBatches == 0) importRunning = false;
                --importControl->liveWorkers;
            }
            importControl->workersDone.notify_all();
            if (last && batch->finishCallback) {
                try {
                    batch->finishCallback();
                } catch (...) {
                    LOG_ERROR("Exception!!!!");
                }
            }
        }
    }
}

void Vantor::importThreadTask(const std::shared_ptr<ImportBatch>& batch)
{
    tlImportWorkerOf = this;
    const ExifToolOwnerScope exiftoolOwner(this);
    const std::shared_ptr<ImportControl> control = batch->control;

    // Counts this worker off however the loop ends; the last worker of the batch calls the
    // finish callback, holding no lock, then the worker leaves the facade alone.
    struct CountOff {
        Vantor* facade;
        std::shared_ptr<ImportBatch> batch;
        std::shared_ptr<ImportControl> control;
        ~CountOff()
        {
            bool last = false;
            {
                std::lock_guard lock(control->queueMutex);
                last = --batch->remainingWorkers == 0;
                if (last && --control->runningBatches == 0 && !control->facadeGone) facade->importRunning = false;
            }
            if (last) {
                // Logged before the callback: once the finish callback has returned, the
                // process may be ending, and a worker let go by a facade that its callback
                // destroyed must not reach the logger then.
                // Named after the worker's task, not this helper, like the worker's other lines.
                LOG_INFO_AS("importThreadTask", "async import files finish");
                try {
                    if (batch->finishCallback) batch->finishCallback();
                } catch (const std::exception& e) {
                    LOG_ERROR("Exception!!!! {}", e.what());
                } catch (...) {
                    LOG_ERROR("Exception!!!!");
                }
            }
            tlImportWorkerOf = nullptr;
            std::lock_guard lock(control->queueMutex);
            --control->liveWorkers;
            control->countedOff.push_back(std::this_thread::get_id());
            control->workersDone.notify_all();
        }
    } countOff{this, batch, control};

    const auto stopped = [&] {
        return control->facadeGone || control->cancelGeneration != batch->generation;
    };
    try {
        while (true) {
            std::string path;
            {
                std::lock_guard lock(control->queueMutex);
                if (batch->pendingPaths.empty() || stopped()) break;
                path = std::move(batch->pendingPaths.back());
                batch->pendingPaths.pop_back();
            }
            auto record = importWithSetting(path, batch->firstFrameWidth, batch->firstFrameHeight, batch->setting);
            if (batch->callback) batch->callback(std::move(record));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::lock_guard lock(control->queueMutex);
            if (stopped()) break;
        }
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
}

void Vantor::cancleImportFiles()
{
    LOG_INFO("cancle async Import files");
    std::lock_guard lock(importControl->queueMutex);
    ++importControl->cancelGeneration;
    importRunning = false;
}

// ---------------------------------------------------------------------------------------
// Link groups

void Vantor::linkRecord(const std::shared_ptr<MediaFileInfo>& record)
{
    const std::string key = getLinkKey(record);
    if (key.empty()) return;
    LinkSet& members = linkGroups[key];
    members.insert(record);

    std::vector<std::pair<std::shared_ptr<MediaFileInfo>, LinkFields>> states;
    states.reserve(members.size());
    LinkGroupSet group;
    for (const auto& m : members) group.insert(m);
    std::optional<std::size_t> source;
    for (const auto& m : members) {
        const auto pending = linkOverlay->pending.find(m.get());
        // A noted change is taken over: every member's note is written again below.
        LinkFields f =
            pending != linkOverlay->pending.end() ? std::move(pending->second.second) : readLinkFields(*m);
        // Only a member that decoded its own audio timecode is a source; one that took it
        // from a partner is not, so removing it never takes the timecode from the others.
        if (ownsAudioTimecode(f)) {
            f.isLinkSource = true;
            source = states.size();
        }
        f.linkGroup = group;
        states.emplace_back(m, std::move(f));
    }
    if (source) {
        const auto src = states[*source];
        for (auto& [m, f] : states) {
            if (!f.audioTC.empty()) continue;
            f.isLinked = true;
            f.audioTC = src.second.audioTC;
            f.audioUbits = src.second.audioUbits;
            f.audioTcFPS = src.second.audioTcFPS;
            f.linkSource = src.first;
        }
    }

    // The new record has not been handed out yet; earlier ones have, so a worker only notes
    // their changes for the caller's thread.
    const bool direct = !onImportWorker();
    for (auto& [m, f] : states) {
        if (direct || m == record) {
            writeLinkFields(*m, std::move(f));
            linkOverlay->pending.erase(m.get());
        } else {
            linkOverlay->pending[m.get()] = {m, std::move(f)};
        }
    }
}

void Vantor::unlinkRecords(const std::vector<std::shared_ptr<MediaFileInfo>>& records)
{
    const bool direct = !onImportWorker();
    // A record's fields as they stand, but never a copy of its group (each caller sets
    // a new one); a noted change is taken over, as every record read here is stored again.
    const auto fieldsOf = [&](const std::shared_ptr<MediaFileInfo>& m) {
        const auto pending = linkOverlay->pending.find(m.get());
        return pending != linkOverlay->pending.end() ? std::move(pending->second.second) : readLinkFields(*m);
    };
    // The groups this removal lets go of, freed away from the caller.
    std::vector<LinkGroupSet> dropped;
    const auto store = [&](const std::shared_ptr<MediaFileInfo>& m, LinkFields f) {
        if (direct) {
            if (!m->linkGroup.empty()) dropped.push_back(std::move(m->linkGroup));
            writeLinkFields(*m, std::move(f));
            linkOverlay->pending.erase(m.get());
        } else {
            linkOverlay->pending[m.get()] = {m, std::move(f)};
        }
    };

    // The records leave their groups together: each group left is rebuilt once, however
    // many of its members go.
    std::map<std::string, std::unordered_set<const MediaFileInfo*>> leaving;
    for (const auto& record : records) {
        const std::string key = getLinkKey(record);
        if (!key.empty() && linkGroups.count(key)) leaving[key].insert(record.get());
    }
    for (const auto& [key, gone] : leaving) {
        const auto it = linkGroups.find(key);
        LinkSet& members = it->second;
        std::erase_if(members, [&](const auto& m) { return gone.count(m.get()) > 0; });
        LinkGroupSet group;
        for (const auto& m : members) group.insert(m);

        std::vector<std::pair<std::shared_ptr<MediaFileInfo>, LinkFields>> states;
        std::optional<std::size_t> source;
        for (const auto& m : members) {
            LinkFields f = fieldsOf(m);
            f.linkGroup = group;
            if (ownsAudioTimecode(f)) source = states.size();
            states.emplace_back(m, std::move(f));
        }
        for (auto& [m, f] : states) {
            // Only the members whose timecode came from a removed file lose it; they take it
            // from another source of the group when there is one.
            if (!gone.count(f.linkSource.lock().get())) continue;
            if (source) {
                const auto& src = states[*source];
                f.audioTC = src.second.audioTC;
                f.audioUbits = src.second.audioUbits;
                f.audioTcFPS = src.second.audioTcFPS;
                f.linkSource = src.first;
                f.isLinked = true;
            } else {
                f.audioTC.clear();
                f.audioUbits.clear();
                f.isLinked = false;
                f.linkSource.reset();
            }
        }
        for (auto& [m, f] : states) store(m, std::move(f));
        if (members.empty()) linkGroups.erase(it);
    }
    for (const auto& record : records) {
        LinkFields own = fieldsOf(record);
        if (!own.linkGroup.empty()) dropped.push_back(std::move(own.linkGroup));
        own.linkGroup.clear();
        store(record, std::move(own));
    }
    linkOverlay->reclaimer.drop(std::move(dropped));
}

void Vantor::settleLinks()
{
    if (onImportWorker()) return;
    std::lock_guard lock(fileMapMutex);
    for (auto& [ptr, entry] : linkOverlay->pending) writeLinkFields(*entry.first, std::move(entry.second));
    linkOverlay->pending.clear();
}

// ---------------------------------------------------------------------------------------
// Removal and reading

void Vantor::removeFile(const std::string& filePath) { removeFiles({filePath}); }

void Vantor::removeFiles(const VectorString& filePaths)
{
    try {
        if (filePaths.empty()) return;
        settleLinks();
        std::lock_guard lock(fileMapMutex);
        // Each record once, with the key the map holds it under (an R3D clip's folder).
        std::vector<std::shared_ptr<MediaFileInfo>> records;
        std::vector<std::string> keys;
        std::unordered_set<const MediaFileInfo*> removed;
        for (const auto& path : filePaths) {
            LOG_INFO("remove {}", path);
            std::string key;
            const auto record = getFileInfo(path, &key);
            if (!record || !removed.insert(record.get()).second) continue;
            records.push_back(record);
            keys.push_back(std::move(key));
        }
        unlinkRecords(records);
        importOrder.erase(std::remove_if(importOrder.begin(), importOrder.end(),
                                         [&](const auto& record) { return removed.count(record.get()) > 0; }),
                          importOrder.end());
        for (std::size_t i = 0; i < records.size(); ++i) {
            fileMap.erase(keys[i]);
            linkOverlay->pending.erase(records[i].get());
        }
        clearSyncInfo();
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
}

void Vantor::cancelSync()
{
    try {
        settleLinks();
        std::lock_guard lock(fileMapMutex);
        clearSyncInfo();
        iffyMap.clear();
        groupCounter = 1;
        deviceGroups.clear();
        for (const auto& f : importOrder) CHECKED_PTR(f)->groupID = 0;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
}

MapSyncInfo Vantor::getAllFileInfo()
{
    settleLinks();
    std::lock_guard lock(fileMapMutex);
    return fileMap;
}

CodecSupport Vantor::codecSupport()
{
    CodecSupport support;
    const char* version = av_version_info();
    support.ffmpegVersion = version ? version : "unknown";
    support.r3dStatus = R3dDecoder::InitStatus();
    support.r3dReason = R3dDecoder::InitReason();
    return support;
}
