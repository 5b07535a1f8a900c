#pragma once
// Vantor: the one interface the application uses. The facade class `Vantor` imports
// media files on worker threads, keeps one shared MediaFileInfo per path, applies the
// user's per-file corrections, syncs the kept files into groups laid out on a timeline,
// and exports the last sync result as AAF, FCPXML (1.5, 1.6, 1.7, DaVinci) or xmeml.
//
// This header re-exports the library's records, enums and containers (define/records.h)
// and the two module functions; it pulls in no FFmpeg, pugixml or SDK header.
//
// Threads: call the facade from one thread (the caller's thread). importFiles decodes on
// worker threads and hands each record to the callback there; the finish callback comes
// exactly once per importFiles call, on a worker thread, after the last callback. Records
// already handed to the caller are never written from a worker: when a later import links
// an earlier record's audio timecode, the change reaches that record at the caller's next
// facade call (getAllFileInfo, sync, any edit), on the caller's thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "define/dates.h"
#include "define/records.h"

// Stores the application data folder (crash dumps go below it). Call once at start-up,
// before the facade is created.
void SetAppSupportPath(const std::string& path);
// The crash dump folder.
std::string GetDumpPath();

// What this build reads media with, as it runs: the FFmpeg libraries' version and
// whether the R3D SDK could be loaded (status 0) or why not.
struct CodecSupport {
    std::string ffmpegVersion;
    int32_t r3dStatus = 0;
    std::string r3dReason;
};

class AAFWriter;
struct SyncScratch;
struct ImportControl;
struct ImportBatch;
struct LinkOverlay;

// Called on an import worker thread with each imported record (none when the file could not be read).
using ImportCallback = std::function<void(std::shared_ptr<MediaFileInfo>)>;
// Called once per importFiles call, on an import worker thread, after the last ImportCallback.
using ImportFinishCallback = std::function<void()>;

class Vantor {
public:
    // init sdk, with aafSDKPath , aafSDKPath: default is "" auto select url
    explicit Vantor(const std::string& aafSDKPath = "");
    // Cancels a running import, ends the exiftool children its workers wait on, waits for
    // the workers and joins their threads (a worker whose callback destroys the facade is
    // let go), then releases everything.
    ~Vantor();
    Vantor(const Vantor&) = delete;
    Vantor& operator=(const Vantor&) = delete;

    // import file, return fileInfo
    std::shared_ptr<MediaFileInfo> importFile(const std::string& filePath, int firstFrameWidth = 360,
                                              int firstFrameHeight = 200);
    // import files, return fileInfos
    // Returns at once; see ImportCallback and ImportFinishCallback. A path that is no
    // regular file (folder, FIFO, socket, device, dangling or looping link) is never
    // opened: it is logged as MEDIA_NOT_IMPORTABLE with a status word and reported to the
    // callback as none at once. A file with no picture and no sound that decodes is
    // reported as none too (logged as MEDIA_NOT_DECODABLE).
    void importFiles(const VectorString& filePaths, ImportCallback callback,
                     ImportFinishCallback finishCallback = nullptr, int firstFrameWidth = 360,
                     int firstFrameHeight = 200);
    // stop import files
    void cancleImportFiles();
    // remove file
    void removeFile(const std::string& filePath);
    // remove files
    void removeFiles(const VectorString& filePaths);
    // get all file info
    MapSyncInfo getAllFileInfo();

    // read Audio TC
    // Reads the audio timecode of one track and channel again. When nothing is found the
    // earlier audio timecode (and its rate) stays and the result is empty. trackID counts
    // the record's audio tracks from 1 (0 = every track); a sound stream no decoder reads
    // is no track of the record and is not counted.
    std::string readAudioTC(const std::string& filePath, float fps = 0, int trackID = 0, int channelID = 0,
                            int offset = 0);
    // set group ID
    // Returns the conflicting paths (members of the file's last sync group that carry groupID
    // and overlap it, then filePath itself); empty when the file took the group. A group
    // number outside 16 bits is refused: the file keeps its group and the result is [filePath].
    VectorString setGroupID(const std::string& filePath, int groupID, bool alwaysSet = false);
    // set group IDs
    VectorString setGroupIDs(const VectorString& filePaths, int groupID, bool alwaysSet = false);
    // set group ID off
    void setGroupIDOff(const std::string& filePath);
    // set group IDs off
    void setGroupIDOffs(const VectorString& filePaths);
    // create new group ID
    void createNewSyncGroup(const std::string& filePath);
    // create new group IDs
    void createNewSyncGroups(const VectorString& filePaths);
    // set use preference AudioTC
    void setPreferenceAudioTC(const std::string& filePath, bool isPreferenceAudioTC);
    // set use preference AudioTCs
    void setPreferenceAudioTCs(const VectorString& filePaths, bool isPreferenceAudioTC);
    // set offset
    bool setOffsetTime(const std::string& filePath, int64_t offsetTime);
    // set offsets
    bool setOffsetTimes(const VectorString& filePaths, int64_t offsetTime);
    // set setting
    SyncSetting setSetting(const SyncSetting& settings);
    // The settings the library holds now.
    SyncSetting getSetting() const;
    // The importers of this build as they run (no file is read).
    static CodecSupport codecSupport();

    // sync info.  
    // type = 0: timecode
    // type = 1: timecode+dateTime
    // type = 2: timecode+ubits
    // type = 3: timecode+soundroll
    // syncFps is sync use fps
    // autoSetGroup auto set groupID
    // A sync that fails (logged) returns an empty result of length 0.
    SyncInfo sync(int type);
    void cancelSync();
    int resolveIffy(const MapIffyGroups&);

    // save as aaf
    int saveAsAAF(const std::string& filePath, float compositionRate = 25, bool isDF = false, int type = 0);
    // save as fcpxml
    int saveAsFcpXML(const std::string& filePath, float fps = 25, int width = 1920, int height = 1080,
                     int audioRate = 48000, bool isDF = false, bool isInterlacedScanning = false, int version = 2,
                     bool includeSyncedClips = true);
    // save as davinci fcpxml
    int saveAsDaVinci(const std::string& filePath, float fps = 25, int width = 1920, int height = 1080,
                      int audioRate = 48000, bool isDF = false, bool isInterlacedScanning = false,
                      bool includeSyncedClips = true);
    // save as xml
    int saveAsXML(const std::string& filePath, float fps = 25, int width = 1920, int height = 1080,
                  int audioRate = 48000, bool isDF = false, int type = 0, bool includeSyncedClips = false);
    // Why the last export (any of the four above) failed, as one line that names the
    // target, the media file concerned when there is one, and the reason, e.g.
    // "AAF export to /out/day1.aaf failed: /media/A001.wav: audio track 1 has no sample rate".
    // Meant for the export dialogs to show. Empty when the last export succeeded; never
    // empty after a failed one. The exports' return codes do not change.
    std::string lastExportError() const;

protected:
    // Link groups order their members by path, so a link decision is the same every run.
    struct LinkOrder {
        bool operator()(const std::shared_ptr<MediaFileInfo>& a, const std::shared_ptr<MediaFileInfo>& b) const;
    };
    using LinkSet = std::set<std::shared_ptr<MediaFileInfo>, LinkOrder>;
    using AudioLaneMap = std::map<std::string, VectorSyncFileInfo>;

    // Lookup by path, and for an R3D file also by its clip folder. Takes the file-map lock.
    std::shared_ptr<MediaFileInfo> getFileInfo(const std::string& path, std::string* key = nullptr) const;
    void importFilesAsync(const VectorString& filePaths, int firstFrameWidth, int firstFrameHeight,
                          ImportCallback callback, ImportFinishCallback finishCallback);
    void importThreadTask(const std::shared_ptr<ImportBatch>& batch);
    std::shared_ptr<MediaFileInfo> importWithSetting(const std::string& filePath, int firstFrameWidth,
                                                     int firstFrameHeight, const SyncSetting& importSetting);
    static std::string rationalToString(const sync_timecode::Time& time);
    // Logs a failed export and keeps its message for lastExportError (cleared on success).
    void finishExport(const char* function, const char* kind, const std::string& filePath, int result,
                      const std::string& reason);

    // Link groups (caller holds the file-map lock).
    void linkRecord(const std::shared_ptr<MediaFileInfo>& record);
    // The records leave their link groups at once; the members whose audio timecode came
    // from one of them take it from a source of the group that stays, or lose it.
    void unlinkRecords(const std::vector<std::shared_ptr<MediaFileInfo>>& records);
    // Applies the link changes that workers held back for records already handed out.
    void settleLinks();
    bool onImportWorker() const;

    // Sync keys and groups.
    int16_t getGroupID(const std::shared_ptr<MediaFileInfo>& file);
    std::string getLinkKey(const std::shared_ptr<MediaFileInfo>& file) const;
    void makeSyncMap(SyncType type);
    std::string getSyncMapKey(SyncType type, const std::shared_ptr<MediaFileInfo>& file);
    bool hasIntersection(const std::shared_ptr<MediaFileInfo>& a, const std::shared_ptr<MediaFileInfo>& b);
    bool hasIntersection(const sync_timecode::Time& groupStart, const sync_timecode::Time& groupLength,
                         const std::shared_ptr<MediaFileInfo>& file);
    bool hasTimelineIntersection(const std::shared_ptr<MediaFileInfo>& a, const std::shared_ptr<MediaFileInfo>& b);
    void mergeSyncGroups(SyncType type);
    void markSyncedFiles();

    // Layout.
    void makeTimecodeLayout();
    void makeDateLayout();
    void runSyncGroups();
    void layoutGroupsFromSyncGroups();

    // Segments, audio lanes, unresolved files, finishing.
    void placeSegments(SyncType type);
    void configurationAudioTrack(SyncFileInfo segment, AudioLaneMap& lanes);
    int32_t getAudioIffyName(AudioLaneMap& lanes, const std::shared_ptr<MediaFileInfo>& file, std::string& key);
    void searchIffyFiles(SyncType type);
    void separateOverlappingSegments();
    MapIffyGroups getIffyGroups() const;
    static std::string segmentKey(const SyncFileInfo& segment);
    void finishSyncInfo();
    void clearSyncInfo();
    bool groupNumberFits(int64_t groupID, const std::string& filePath) const;

    std::map<std::string, std::optional<ParsedDateTime>> creationDates;
    std::map<std::string, sync_timecode::Time> datePositions;
    std::string aafSDKPath;
    MapSyncInfo fileMap;
    std::map<std::string, int16_t> deviceGroups;
    int16_t groupCounter = 1;
    MapIffyGroups iffyMap;
    VectorInfo importOrder;
    std::map<std::string, LinkSet> linkGroups;
    SyncInfo syncInfo;
    SyncSetting setting;
    std::shared_ptr<AAFWriter> aafWriter;
    std::string exportError;  // see lastExportError; guarded by fileMapMutex
    // Guards fileMap, importOrder, deviceGroups, groupCounter, linkGroups, setting and the
    // held-back link changes. Recursive so that one facade operation may call another.
    mutable std::recursive_mutex fileMapMutex;
    std::atomic<bool> importRunning{false};
    // Shared with the import workers, so their count-off never touches a destroyed facade.
    std::shared_ptr<ImportControl> importControl;
    std::unique_ptr<LinkOverlay> linkOverlay;
    std::unique_ptr<SyncScratch> scratch;
};
