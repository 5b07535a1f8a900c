#pragma once
// The plain records every part of the library and the application exchange:
// media file information with its tracks and timecode, the sync options and the
// result of a sync, the enums, the library exception and the null-guarded reference.

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "define/exact_time.h"
#include "define/frame_rate.h"

enum class DoubleTimecodeMode : int32_t { Auto = 0, FileTC = 1, AudioTC = 2 };
enum class MediaFileType : int32_t { Movie = 0, Audio = 1 };
enum class SyncType : int32_t { TC = 0, TC_Date = 1, TC_Ubits = 2, TC_Soundroll = 3 };
enum class SyncedClipsNameMode : int32_t { Video = 0, Audio = 1, Video_Audio = 2, Audio_Video = 3 };
enum class SyncedClipsMatadataMode : int32_t {
    Video_only = 0,
    Audio_only = 1,
    Audio_VideoReel = 2,
    Audio_Video = 3,
    Audio_nonVideo = 4,
    Video_nonAudio = 5
};
enum class MXFImportAudioType : int32_t { All = 0, OneTwo = 1, OneToFour = 2, OneToEight = 3 };

class SyncException : public std::exception {
public:
    explicit SyncException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

namespace sync_timecode {

// Result of the broadcast-wave timing reader.
struct BwfResult {
    bool isWave = false;
    bool valid = false;
    bool structureValid = false;
    uint64_t timeReference = 0;
    int32_t sampleRate = 0;
    int64_t sampleCount = 0;
    Rate rate{0, 1, 0, false};
    int64_t ticks = 0;
    int64_t frameCount = 0;
    std::string label;
    std::string source;
    std::string status = "not_wave";
    std::string warning;
    std::string bextSpeed;
    std::string ixmlRate;
    std::string ixmlFlag;
    bool conflict = false;
    std::string ixmlText;

    static constexpr const char* algorithmVersion = "bwf-ticks-v1";

    // timeReference / sampleRate for a valid result, and for a result whose only
    // fault is its rate ("invalid_or_missing_rate"); nothing otherwise.
    std::optional<Time> startTime() const;
    // The start of a valid result; raises std::runtime_error "no valid BWF timecode: <status>".
    Time requireStartTime() const;
};

}  // namespace sync_timecode

using BwfTimecodeResult = sync_timecode::BwfResult;

struct AudioTCInfo {
    bool isDF = false;
    int32_t audioTrackID = -1;
    int32_t audioChannelID = -1;
    float audioTcFPS = 0;
    std::string audioTC;
    std::string audioUbits;
};

using MapString = std::map<std::string, std::string>;

struct TimeCode {
    BwfTimecodeResult bwf;
    bool isDF = false;
    bool isDFAudioTC = false;
    int32_t audioTrackID = -1;
    int32_t audioChannelID = -1;
    float fileTcFPS = 0;
    float audioTcFPS = 0;
    int64_t timeReference = -1;
    std::string fileTC;
    std::string audioTC;
    std::string fileUbits;
    std::string audioUbits;
    MapString streamTags;                     // internal
    std::vector<AudioTCInfo> audioTCExpand;   // internal
};

struct VideoTrack {
    int16_t trackNumber = 0;
    int16_t sourceTrackID = 0;
    int16_t mediaTrackID = 0;
    int16_t profile = 0;
    int16_t level = 0;  // internal
    std::string codecName;
    std::string fourCC;
    int32_t videoWidth = 0;
    int32_t videoHeight = 0;
    int32_t displayRotation = 0;
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    float frameRate = 0;
    std::pair<double, double> timeRange{0.0, 0.0};  // internal: start, duration (s)
    MapString trackMateData;                         // internal
};

using VectorShort = std::vector<int16_t>;

struct AudioTrack {
    int16_t trackNumber = 0;
    int16_t sourceTrackID = 0;
    int16_t mediaTrackID = 0;
    int16_t channelMuteMask = 0;
    int16_t bitDepth = 0;
    int16_t channelCount = 0;
    int32_t sampleRate = 0;
    VectorShort channelMuteMaskExpand;
    std::pair<double, double> timeRange{0.0, 0.0};  // internal
    std::string codecName;
    std::string fourCC;
    MapString trackMateData;  // internal
};

struct SyncGroup;
struct MediaFileInfo;

using MediaFileInfoPtr = std::shared_ptr<MediaFileInfo>;
using VectorVideo = std::vector<VideoTrack>;
using VectorAudio = std::vector<AudioTrack>;
using VectorString = std::vector<std::string>;
using VectorData = std::vector<uint8_t>;
using VectorInfo = std::vector<std::shared_ptr<MediaFileInfo>>;

struct MediaFileInfo {
    MediaFileInfo() = default;
    MediaFileInfo(const MediaFileInfo&) = default;
    MediaFileInfo(MediaFileInfo&&) = default;
    MediaFileInfo& operator=(const MediaFileInfo&) = default;
    MediaFileInfo& operator=(MediaFileInfo&&) = default;
    ~MediaFileInfo();

    bool hasOriginalCreationDate = false;  // internal
    bool isSync = false;
    bool isPreferenceAudioTC = true;
    int16_t r3dFileListCount = 0;
    int16_t groupID = 0;
    float frameRate = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t videoTrackNum = 0;
    // The group of the file in the last sync. The sync result owns its groups,
    // which own their members; the file only observes its group.
    std::weak_ptr<SyncGroup> syncGroup;
    bool hasTimecodeTrack = false;  // internal
    TimeCode timeCode;
    MediaFileType fileType = MediaFileType::Audio;
    uint64_t fileSize = 0;
    double fileDuration = 0;                                 // read-only for the application
    std::optional<sync_timecode::Time> exactVideoDuration;   // internal
    int64_t offsetTime = 0;
    std::string file;
    std::string fileUTI;
    std::string fileTypeDescription;
    std::string fileContainerType;
    std::string sourceURL;
    std::string fileCreationDate;
    std::string originalCreationDate;
    std::string rawOriginalCreationDate;  // internal
    std::string rawFileCreationDate;      // internal
    std::string uniqueDeviceID;
    std::string r3dReelIDFull;
    std::string manufacturer;
    std::string modelName;
    std::string serialNumber;
    std::string reelOrTape;
    std::string scene;
    std::string take;
    std::string fileUUID;  // internal
    std::string xmlMateData;
    VectorData imageData;  // read-only for the application: BGRA rows from the top
    VectorString channelNames;
    VectorVideo videoTracks;
    VectorAudio audioTracks;
    bool isLinkSource = false;  // internal
    bool isLinked = false;
    // Link back references only observe: the facade's file map owns the records,
    // so a removed file is freed even while others of its link group remain.
    std::weak_ptr<MediaFileInfo> linkSource;  // internal
    std::set<std::weak_ptr<MediaFileInfo>, std::owner_less<std::weak_ptr<MediaFileInfo>>> linkGroup;  // internal
    MapString mateData;

    // Timing (computed on demand from the fields above).
    bool useAudioTimecode(DoubleTimecodeMode mode) const;
    std::optional<sync_timecode::Rate> getTimecodeRate(DoubleTimecodeMode mode) const;
    std::optional<sync_timecode::Time> getExactTime(DoubleTimecodeMode mode = DoubleTimecodeMode::Auto,
                                                    bool offset = true) const;
    sync_timecode::Time getStartTime() const;
    sync_timecode::Time getDuration() const;
    double getFileDuration() const { return fileDuration; }

    double timecodeSeconds(DoubleTimecodeMode mode, bool withOffset) const;
    double getTimecodeDouble() const { return timecodeSeconds(DoubleTimecodeMode::Auto, false); }
    double getOffsetTimecodeDouble() const { return timecodeSeconds(DoubleTimecodeMode::Auto, true); }
    double getOffsetFileTimecodeDouble() const { return timecodeSeconds(DoubleTimecodeMode::FileTC, true); }
    double getOffsetAudioTimecodeDouble() const { return timecodeSeconds(DoubleTimecodeMode::AudioTC, true); }

    std::string getOffsetTimecodeString(DoubleTimecodeMode mode) const;
    std::string getPlaybackTimecodeString(double positionSeconds, float fallbackFps = 25) const;
    std::string getDurationTimecodeString(float fallbackFps = 25) const;
    double preferredTimecodeFps() const;
    float getTimecodeFps() const;

    std::string toString() const;
};

// True when the file has no usable start timecode.
bool HasNoTimecode(const MediaFileInfo& info);

// Whole frames of the file's length at fps, the last partial frame dropped, counted on
// the exact length: the container's exact video time when known, else the length in
// seconds (known to the microsecond, so a frame end within half a microsecond counts
// as reached). A rate outside the table counts on the seconds as they are.
int64_t FileWholeFrames(const MediaFileInfo& info, float fps);

struct SyncSetting {
    SyncType syncType = SyncType::TC;
    bool autoMuteAudioTCChannel = true;
    bool autoReadAudioTC = true;
    bool autoSetGroup = false;
    bool isLinearTimeMode = false;
    bool keepCameraAudio = false;
    SyncedClipsNameMode syncedClipsNameMode = SyncedClipsNameMode::Video;
    bool addSyncInfoSuffix = false;
    SyncedClipsMatadataMode syncedClipsMatadataMode = SyncedClipsMatadataMode::Video_only;
    std::string unnamedTrackSubrolePrefix;
    MXFImportAudioType mxfImportAudioType = MXFImportAudioType::All;
};

struct SyncGroup {
    sync_timecode::Time exactStart;     // internal
    sync_timecode::Time exactEnd;       // internal
    sync_timecode::Time exactLength;    // internal
    sync_timecode::Time exactPosition;  // internal
    double startTime = -1.0;
    double endTime = -1.0;  // internal
    double length = -1.0;
    double startPos = 0.0;
    VectorInfo group;
};

struct SyncFileInfo {
    std::string segmentId;
    sync_timecode::Time exactSourceIn;   // internal
    double sourceIn = 0.0;
    sync_timecode::Time exactStartTime;  // internal
    sync_timecode::Time exactLength;     // internal
    sync_timecode::Time exactStartPos;   // internal
    int16_t sourceSlotID = 1;            // internal
    int16_t audioTrackId = 0;
    double startTime = 0.0;
    double length = 0.0;
    double startPos = 0.0;
    std::shared_ptr<MediaFileInfo> fileInfo;
};

using VectorSyncFileInfo = std::vector<SyncFileInfo>;
using VectorSyncFileInfos = std::vector<VectorSyncFileInfo>;

struct LayoutGroup {
    sync_timecode::Time exactStart;     // internal
    sync_timecode::Time exactEnd;       // internal
    sync_timecode::Time exactLength;    // internal
    sync_timecode::Time exactPosition;  // internal
    double startTime = 0.0;
    double endTime = 0.0;  // internal
    double length = 0.0;
    double startPos = 0.0;
    VectorInfo group;
    VectorSyncFileInfo segments;
};

using VectorSyncGroup = std::vector<std::shared_ptr<SyncGroup>>;
using VectorLayoutGroup = std::vector<std::shared_ptr<LayoutGroup>>;
using MapSyncAndGroupInfo = std::map<std::string, VectorSyncGroup>;
using MapIffyGroups = std::map<int32_t, VectorString>;
using MapSyncInfo = std::map<std::string, std::shared_ptr<MediaFileInfo>>;

struct SyncInfo {
    sync_timecode::Time exactStartTime;  // internal
    sync_timecode::Time exactLength;     // internal
    SyncSetting setting;                 // internal
    int32_t groupCounter = 0;            // internal
    double startTime = 0.0;
    double length = 0.0;
    VectorSyncFileInfos videoSyncTracks;
    VectorSyncFileInfos audioSyncTracks;
    MapSyncInfo fileInfoMap;
    VectorLayoutGroup layoutGroups;
    MapSyncAndGroupInfo syncMap;  // internal
    MapIffyGroups iffyFiles;
};

// A shared reference that raises SyncException("Error!!! ptr is null, line: N func: F")
// when an empty one is dereferenced.
template <typename T>
class CheckedPtr {
public:
    CheckedPtr(std::shared_ptr<T> ptr, int32_t line, std::string function)
        : ptr_(std::move(ptr)), line_(line), function_(std::move(function))
    {
    }

    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }
    T& get() const
    {
        if (!ptr_)
            throw SyncException("Error!!! ptr is null, line: " + std::to_string(line_) + " func: " + function_);
        return *ptr_;
    }
    const std::shared_ptr<T>& shared() const { return ptr_; }

private:
    std::shared_ptr<T> ptr_;
    int32_t line_;
    std::string function_;
};

#define CHECKED_PTR(ptr) CheckedPtr<std::remove_reference_t<decltype(*(ptr))>>((ptr), __LINE__, __func__)
