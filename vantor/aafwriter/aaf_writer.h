#pragma once
// Writes the last sync result as an AAF composition (AMA link or batch import): one
// composition mob with a timecode slot and one timeline slot per video track and per
// audio channel lane, and for every media file a chain of physical source, file source
// and master mob that the composition's source clips point to.
//
// An export is newFile, writeData, close. The writer keeps one result code: every
// step returns it and does nothing once it is negative; a new file starts afresh.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "aafwriter/aaf_model.h"
#include "define/records.h"

class AAFWriter {
public:
    // Sets up the AAF layer (the path of a platform SDK is not used: the layer is our own).
    explicit AAFWriter(const std::string& aafSDKPath = {});
    ~AAFWriter();
    AAFWriter(const AAFWriter&) = delete;
    AAFWriter& operator=(const AAFWriter&) = delete;

    // Result of setting up the writer; negative when AAF files cannot be written.
    int32_t status() const;
    // The first failure of the current export as "<file>: <reason>", the file being the
    // media file the failing step wrote, else the AAF file; empty while nothing failed.
    std::string lastError() const;

    int32_t newFile(const std::string& filePath, const std::optional<std::string>& productVersion = std::nullopt,
                    const std::optional<std::string>& productName = std::nullopt,
                    const std::optional<std::string>& companyName = std::nullopt);
    // type 0: AMA link, anything else: batch import.
    int32_t writeData(const SyncInfo& syncInfo, const std::string& name, float compositionRate, bool isLinearTimeMode,
                      bool isDF, int32_t type);
    int32_t close();

    // Master mob of one media file as the composition references it: its MobID and the
    // slot numbers its picture and sound slots were given.
    struct MasterMobEntry {
        aaf::MobID mobID;
        int32_t pictureSlots = 0;                            // slots 1..pictureSlots
        std::map<std::pair<int16_t, int32_t>, uint32_t> sound;  // (sourceTrackID, channel) -> slot
    };
    using MasterMobTable = std::map<std::string, MasterMobEntry>;

    // Step operations of an export; each returns the result code.
    int32_t appendComponent_Filler(aaf::Sequence& sequence, const aaf::Auid& dataDefinition, int64_t length);
    int32_t appendComponent_SourceClip(aaf::Sequence& sequence, const aaf::Auid& dataDefinition, int64_t length,
                                       const aaf::MobID& sourceMobID, int32_t sourceSlotID, int64_t startTime);
    int32_t appendComponent_TimelineSlot(aaf::Mob& mob, const VectorSyncFileInfo& segments, float rate, bool isVideo,
                                         int32_t slotID, uint32_t physicalTrackNumber, int64_t totalLength,
                                         const MasterMobTable& table, bool fillerOnly);
    int32_t appendTimelineMobSlot_TimeCode(aaf::Mob& mob, const std::string& name, int32_t slotID, int64_t length,
                                           int64_t startFrame, uint16_t fps, uint32_t physicalTrackNumber,
                                           const aaf::Rational& editRate, bool drop, int64_t origin);

    int32_t makePhysicalAndFileAndMasterMob(const std::shared_ptr<MediaFileInfo>& fileInfo,
                                            MasterMobEntry& masterMob);
    int32_t makePhysicalSourceMob(const MediaFileInfo& fileInfo, aaf::MobID& mobID, aaf::SourceMob& mob);
    int32_t makeFileSourceMob(const MediaFileInfo& fileInfo, int64_t frameLength, aaf::MobID& mobID,
                              aaf::SourceMob& mob);
    int32_t makeMasterMob(const MediaFileInfo& fileInfo, aaf::MobID& mobID, aaf::MasterMob& mob);
    int32_t setEssenceDescription_Tape(aaf::SourceMob& sourceMob, const std::string& url);
    int32_t setEssenceDescription_Import(aaf::SourceMob& sourceMob, const std::string& url);
    int32_t makeCDCIDescriptor(int64_t length, const aaf::Rational& sampleRate, uint32_t width, uint32_t height,
                               const std::string& url, const aaf::Rational& imageAspectRatio,
                               const aaf::Auid& containerDefinition, uint32_t componentWidth,
                               uint32_t horizontalSubsampling, aaf::FileDescriptor& descriptor);
    int32_t makePCMDescriptor(uint32_t averageBPS, uint16_t blockAlign, const aaf::Rational& audioSamplingRate,
                              uint32_t channelCount, int8_t dialNorm, uint32_t quantizationBits,
                              const aaf::Rational& sampleRate, int64_t length, const aaf::Auid& containerDefinition,
                              const std::string& url, aaf::FileDescriptor& descriptor);
    int32_t appendNetworkLocator(aaf::EssenceDescriptor& essenceDescriptor, const std::string& url);
    int32_t appendTimelineMobSlot_SourceClip(aaf::Mob& mob, const std::string& name, int32_t slotID,
                                             const aaf::Auid& dataDefinition, int64_t length,
                                             const std::optional<aaf::MobID>& sourceMobID, int32_t sourceSlotID,
                                             int64_t startTime, uint32_t physicalTrackNumber,
                                             const aaf::Rational& editRate, int64_t origin);

    // "file://" and the path, a leading "/Volumes" removed.
    static std::string makeFileURL(const std::string& path);
    // Writes a/g and b/g and returns g, the greatest common divisor; 0 (nothing written)
    // when a or b is not positive.
    static int32_t reduceFraction(int32_t a, int32_t b, int32_t& numerator, int32_t& denominator);
    static std::string resultToMessage(int32_t code);
    // UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
    static std::u16string toWideString(const std::string& text);
    // The master-mob slot of channel `channel` of the file's audio track with that
    // sourceTrackID: the master mob numbers its picture slots first, then every channel
    // of every audio track in order. Nothing when the file has no such track or channel.
    static std::optional<uint32_t> masterSoundSlot(const MediaFileInfo& fileInfo, int16_t sourceTrackID,
                                                   int32_t channel);

private:
    int32_t writeComposition(const SyncInfo& syncInfo, const std::string& compositionName, float rate,
                             bool isLinearTimeMode, bool isDF, const sync_timecode::Rate& tableRate);
    int32_t abandonFile();
    bool muted(const AudioTrack& track, int32_t channel) const;
    // Records the current failure (first one wins) and returns its text: reason, else the
    // result code's message, else the code itself; never empty.
    std::string failure(const std::string& reason = {});

    int32_t resultCode_ = 0;
    int32_t line_ = 0;
    float rate_ = 25;
    std::string filePath_;
    std::string subject_;    // media file of the step in progress; empty for the composition
    std::string lastError_;  // see lastError
    std::unique_ptr<aaf::File> file_;
    aaf::Header header_;
    aaf::Dictionary dictionary_;
    int32_t type_ = 0;
    SyncSetting settings_;
    bool layerReady_ = false;
};
