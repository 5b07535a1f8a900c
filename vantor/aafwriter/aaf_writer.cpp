/*
 * Exports a sync result as an AAF composition backed by a chain of mobs for each media file. The
 * caller opens with newFile, fills with writeData and saves with close; resultCode_ links these
 * calls, and once it is negative, steps return at once and close discards the file. writeData
 * first builds the physical, file and master mobs and notes their slot numbers in a table, then
 * lays video tracks and audio channel lanes on the composition and checks their clips against that
 * table. lastError_ keeps the first failure, prefixed with the file held in subject_.
 */
#include "aafwriter/aaf_writer.h"

#include <algorithm>
#include <iostream>
#include <numeric>
#include <optional>

#include <fmt/format.h>

#include "define/exact_time.h"
#include "define/frame_rate.h"
#include "define/log.h"
#include "define/timecode.h"
#include "define/utils.h"

namespace {

using aaf::Auid;
using aaf::MobID;
using aaf::Rational;

// Data definitions, container, compression and usage code of the AAF format.
const Auid& picture()
{
    // Parsed once, on the first call. The static lives to the end of the program, so the returned
    // reference can be kept; the functions below work the same way.
    static const Auid id = Auid::parse("{01030202-0100-0000-060E-2B3404010101}");
    return id;
}
const Auid& sound()
{
    static const Auid id = Auid::parse("{01030202-0200-0000-060E-2B3404010101}");
    return id;
}
const Auid& usageTopLevel()
{
    static const Auid id = Auid::parse("{0D010102-0101-0700-060E-2B3404010101}");
    return id;
}
const Auid& containerAAFKLV()
{
    static const Auid id = Auid::parse("{4B464141-000D-4D4F-060E-2B34010101FF}");
    return id;
}
const Auid& compressionOfPicture()
{
    static const Auid id = Auid::parse("{C146BDE1-4C0D-11D3-BFDC-00104BC9156D}");
    return id;
}

// Class identifiers {0D010101-0101-xx00-060E-2B3402060101}.
Auid classId(uint8_t xx)
{
    // The template is parsed and then a single byte is replaced: classId(0x0F) gives
    // {0D010101-0101-0F00-060E-2B3402060101}.
    Auid id = Auid::parse("{0D010101-0101-0000-060E-2B3402060101}");
    id.bytes[7] = xx;  // Data3's high byte, stored second
    return id;
}
// The xx bytes to pass to classId, one for each class this writer creates.
constexpr uint8_t kFiller = 0x09, kSequence = 0x0F, kSourceClip = 0x11, kTimecode = 0x14, kCDCIDescriptor = 0x28,
                  kTapeDescriptor = 0x2E, kNetworkLocator = 0x32, kCompositionMob = 0x35, kMasterMob = 0x36,
                  kSourceMob = 0x37, kTimelineMobSlot = 0x3B, kMultipleDescriptor = 0x44, kPCMDescriptor = 0x48,
                  kImportDescriptor = 0x4A;

Rational editRateOf(float fps)
{
    const auto [num, den] = GetExportEditRate(fps);
    return {num, den};
}

// fps of a file for its own frame counts: its frame rate, or the export's below 23.
float fileFps(const MediaFileInfo& info, float writerRate) { return info.frameRate < 23.0f ? writerRate : info.frameRate; }

// Whole edit units of a slot at rate that fit in time (the last partial unit dropped).
// A rate above 1000 is an audio lane's sample rate.
int64_t wholeUnits(const sync_timecode::Time& time, float rate)
{
    // A sample rate is used as rate/1, a frame rate as the fraction of its export edit rate. At
    // 25/1, for instance, 0.99 seconds hold 24 whole units.
    if (rate > 1000) return WholeUnitsIn(time, static_cast<int64_t>(rate), 1);
    const auto [num, den] = GetExportEditRate(rate);
    return WholeUnitsIn(time, num, den);
}

}  // namespace

// Stores the code and line of one layer call; the first failure logs and leaves the step.
#define AAF_STEP(call)                                                                                          \
    do {                                                                                                        \
        resultCode_ = (call);                                                                                   \
        line_ = __LINE__;                                                                                       \
        if (resultCode_ < 0) {                                                                                  \
            LOG_WARN("aafwriter line: {} error_code: {} message: {}", line_, resultCode_, failure());            \
            return resultCode_;                                                                                 \
        }                                                                                                       \
    } while (0)

// A writer step that failed inside: its own failure message as well, then out.
#define AAF_SUBSTEP(call)                                                                                       \
    do {                                                                                                        \
        if ((call) < 0) {                                                                                       \
            LOG_WARN("aafwriter line: {} error_code: {} message: {}", line_, resultCode_, failure());            \
            return resultCode_;                                                                                 \
        }                                                                                                       \
    } while (0)

// A writer step that failed inside has logged already; leave with its code.
#define AAF_PASS(call)                                                                                          \
    do {                                                                                                        \
        if ((call) < 0) return resultCode_;                                                                     \
    } while (0)

AAFWriter::AAFWriter(const std::string& aafSDKPath)
{
    // The process-wide locale is left as it is: numbers elsewhere are formatted in the
    // "C" locale, and file names are handled as UTF-8 throughout.
    LOG_INFO("aaf load path: {}", aafSDKPath);
    try {
        // Asking for the model here brings a set-up error out in the constructor, where it is
        // caught. layerReady_ then stays false, and newFile refuses each call with the code stored
        // below.
        const auto& model = aaf::model::ObjectModel::instance();
        layerReady_ = true;
        resultCode_ = aaf::result::kSuccess;
        LOG_INFO("aaf layer ready: {} classes, {} types (sdk path \"{}\" not used)", model.classes().size(),
                 model.types().size(), aafSDKPath);
    } catch (const std::exception& e) {
        layerReady_ = false;
        resultCode_ = aaf::result::kNotInitialized;
        line_ = __LINE__;
        LOG_WARN("aafwriter line: {} error_code: {} message: {}", line_, resultCode_,
                 failure(std::string("the AAF layer could not be set up: ") + e.what()));
    }
}

AAFWriter::~AAFWriter()
{
    // Closed without a save: an export that never reached close() is dropped with the writer.
    if (file_) file_->close();
}

int32_t AAFWriter::status() const { return resultCode_; }

// Hands back resultCode_ unchanged, so a failing step can end with "return abandonFile()". With no
// file open it just clears the handles.
int32_t AAFWriter::abandonFile()
{
    // A failed export leaves no partial file behind (the layer stages the data and
    // removes it when the file is closed unsaved).
    if (file_) file_->close();
    // The header and dictionary handles belong to this file, so they are dropped together with it.
    file_.reset();
    header_ = {};
    dictionary_ = {};
    return resultCode_;
}

// With the setting off no channel counts as muted, whatever the track says.
bool AAFWriter::muted(const AudioTrack& track, int32_t channel) const
{
    return settings_.autoMuteAudioTCChannel && IsAudioChannelMuted(track, channel);
}

// Opens the file and fetches the two handles the later steps work through. Optional product data
// falls back to built-in values only when it is absent; an empty string is passed on as it is.
int32_t AAFWriter::newFile(const std::string& filePath, const std::optional<std::string>& productVersion,
                           const std::optional<std::string>& productName,
                           const std::optional<std::string>& companyName)
{
    LOG_INFO("begine filePath: {} productVersion: {} pruductName: {} companyName: {}", filePath,
             productVersion.value_or(""), productName.value_or(""), companyName.value_or(""));
    // The constructor's code and message stay in place here, so the caller still sees why the
    // layer could not be set up.
    if (!layerReady_) {
        LOG_INFO("error_code: {}", resultCode_);
        return resultCode_;
    }
    // Every export starts from a clean code; a file left open by a failed export goes.
    resultCode_ = aaf::result::kSuccess;
    abandonFile();
    // failure() returns the text it already holds, so without this the next export would report
    // the error of the last one.
    lastError_.clear();
    subject_.clear();

    filePath_ = filePath;
    aaf::ProductIdentification product;
    product.companyName = toWideString(companyName.value_or("Talvik"));
    product.productName = toWideString(productName.value_or("Clavory"));
    product.productVersionString = toWideString(productVersion.value_or("0.0.1"));

    resultCode_ = aaf::File::openNewModify(filePath, product, file_);
    line_ = __LINE__;
    // Each step runs only if the one before succeeded, so the code and line logged at the end are
    // those of the first failure.
    if (resultCode_ >= 0) {
        resultCode_ = file_->getHeader(header_);
        line_ = __LINE__;
    }
    if (resultCode_ >= 0) {
        resultCode_ = file_->getDictionary(dictionary_);
        line_ = __LINE__;
    }
    if (resultCode_ < 0) {
        LOG_WARN("aafwriter line: {} error_code: {} message: {}", line_, resultCode_, failure());
        abandonFile();
    }
    return resultCode_;
}

// Checks the request, keeps what the deeper steps need, and writes the composition. An error code
// comes back as the return value; an exception is passed on to the caller after the file has been
// dropped. Nothing is saved here, that is left to close().
int32_t AAFWriter::writeData(const SyncInfo& syncInfo, const std::string& compositionName, float rate,
                             bool isLinearTimeMode, bool isDF, int32_t type)
{
    subject_.clear();
    // The rate has to be in the table together with its drop-frame flag. The entry found is used
    // again for the start frame of the composition.
    const auto tableRate = sync_timecode::findRate(rate, isDF);
    if (!tableRate) {
        resultCode_ = -1;
        line_ = __LINE__;
        LOG_WARN("aafwriter line: {} error_code: {} message: {}", line_, resultCode_,
                 failure(fmt::format("the composition rate {}{} is not one AAF exports", rate,
                                     isDF ? " drop frame" : "")));
        return abandonFile();
    }
    // Read later by the steps: type_ picks the descriptor of the physical mobs, rate_ stands in
    // for files with a frame rate below 23, and settings_ decides on muted channels.
    type_ = type;
    rate_ = rate;
    settings_ = syncInfo.setting;
    // A newFile that failed shows up here, and its code goes back to the caller unchanged.
    if (resultCode_ < 0) return abandonFile();
    // A good code without a file means that newFile was not called, or that close has already
    // finished the last export.
    if (!file_) {
        resultCode_ = aaf::result::kNotOpen;
        line_ = __LINE__;
        LOG_WARN("aafwriter line: {} error_code: {} message: {}", line_, resultCode_, failure());
        return resultCode_;
    }
    if (syncInfo.videoSyncTracks.empty() && syncInfo.audioSyncTracks.empty()) {
        resultCode_ = -1;
        line_ = __LINE__;
        LOG_WARN("aafwriter line: {} error_code: {} message: {}", line_, resultCode_,
                 failure("nothing to export: the sync result has no video and no audio track"));
        return abandonFile();
    }

    try {
        if (writeComposition(syncInfo, compositionName, rate, isLinearTimeMode, isDF, *tableRate) < 0) {
            LOG_WARN("aafwriter line: {} error_code: {} message: {}", line_, resultCode_, failure());
            return abandonFile();
        }
    } catch (const std::exception& e) {
        // The caller reports the error; the half-built file goes and the next close
        // returns the failure instead of saving. The message keeps the file it concerns.
        resultCode_ = -1;
        // Called for its effect: it stores the message in lastError_, and must do so after
        // resultCode_ is set and while subject_ still names the file.
        failure(e.what());
        abandonFile();
        throw;
    } catch (...) {
        // Catches what does not derive from std::exception, so the file is dropped in that case as
        // well.
        resultCode_ = -1;
        failure("unexpected error");
        abandonFile();
        throw;
    }
    subject_.clear();
    return resultCode_;
}

// Slot 1 of the composition is its timecode; video tracks follow from slot 2 and audio lanes after
// them. The source chains are built before any track, because the clips need the master mob ids
// and slot numbers from the table.
int32_t AAFWriter::writeComposition(const SyncInfo& syncInfo, const std::string& compositionName, float rate,
                                    bool isLinearTimeMode, bool isDF, const sync_timecode::Rate& tableRate)
{
    aaf::DataDef pictureDef, soundDef;
    AAF_STEP(dictionary_.lookupDataDef(picture(), pictureDef));
    AAF_STEP(dictionary_.lookupDataDef(sound(), soundDef));

    aaf::CompositionMob composition;
    AAF_STEP(dictionary_.createInstance(classId(kCompositionMob), composition));
    AAF_STEP(composition.initialize(toWideString(compositionName + " SyncMap")));
    AAF_STEP(composition.setUsageCode(usageTopLevel()));
    AAF_STEP(header_.addMob(composition));

    const Rational editRate = editRateOf(rate);
    const auto timecodeBase = static_cast<uint16_t>(GetTimecodeBase(rate));
    const int64_t compositionLength = ToExportEditUnits(syncInfo.exactLength, rate);
    // In linear time mode the timecode starts at the sync result's start time, counted in frames
    // of the table rate; otherwise it starts at frame 0.
    const int64_t startFrame = isLinearTimeMode ? syncInfo.exactStartTime.toFrames(tableRate) : 0;
    AAF_PASS(appendTimelineMobSlot_TimeCode(composition, "TC1", 1, compositionLength, startFrame, timecodeBase,
                                               1, editRate, isDF, 0));

    // The source chain of every file the sync result knows, and of any segment's
    // file missing from its map, so that every source clip has its master mob.
    MasterMobTable table;
    // Does nothing for a URL it has seen, so segments that share a file share one chain of mobs.
    // The entry goes into the table only after all three mobs are complete.
    auto addFile = [&](const std::shared_ptr<MediaFileInfo>& info) -> int32_t {
        const auto& file = CHECKED_PTR(info);
        if (table.count(file->sourceURL)) return resultCode_;
        // From here on a failure message names this media file and not the AAF file.
        subject_ = file->sourceURL;
        MasterMobEntry entry;
        if (makePhysicalAndFileAndMasterMob(info, entry) < 0) return resultCode_;
        table[file->sourceURL] = entry;
        return resultCode_;
    };
    for (const auto& [path, info] : syncInfo.fileInfoMap) AAF_PASS(addFile(info));
    for (const auto* tracks : {&syncInfo.videoSyncTracks, &syncInfo.audioSyncTracks})
        for (const auto& track : *tracks)
            for (const auto& segment : track) AAF_PASS(addFile(segment.fileInfo));
    subject_.clear();

    // Slot numbers run on through video and audio, while the physical track number starts again at
    // 1 for the lanes. With two video tracks the slots are 2 and 3, and the first lane gets slot 4
    // and physical track 1.
    int32_t slotID = 2;
    uint32_t physicalTrack = 1;
    for (const auto& track : syncInfo.videoSyncTracks) {
        AAF_PASS(appendComponent_TimelineSlot(composition, track, rate, true, slotID, physicalTrack,
                                                 compositionLength, table, false));
        ++slotID;
        ++physicalTrack;
    }

    // Audio channel lanes: every audio sync track gives one lane per channel; lane j
    // carries channel j of each of its segments and references that channel's own
    // master slot.
    std::vector<VectorSyncFileInfo> lanes;
    for (const auto& track : syncInfo.audioSyncTracks) {
        // The map is ordered by channel, so the lanes of a track come out as channel 1, 2 and so
        // on. If a track has a stereo and a mono segment, lane 1 holds both and lane 2 only the
        // stereo one; the space of the other is filled when the lane is laid.
        std::map<int32_t, VectorSyncFileInfo> byChannel;
        for (const auto& segment : track) {
            const auto& file = CHECKED_PTR(segment.fileInfo);
            const AudioTrack* audio = nullptr;
            for (const auto& t : file->audioTracks)
                if (t.sourceTrackID == segment.audioTrackId) {
                    audio = &t;
                    break;
                }
            // A segment whose audio track id is not in its file goes into none of the lanes.
            if (!audio) continue;
            for (int32_t j = 1; j <= audio->channelCount; ++j) {
                if (muted(*audio, j)) continue;
                const auto slot = masterSoundSlot(*file, segment.audioTrackId, j);
                if (!slot) continue;
                // The copy gets the master slot of this one channel, and the segment in the sync
                // result stays as it is. In a file with one video track, a first stereo track
                // gives a copy with slot 2 and one with slot 3.
                SyncFileInfo copy = segment;
                copy.sourceSlotID = static_cast<int16_t>(*slot);
                // The map entry appears with its first segment, so a channel that is muted
                // throughout a track gives no lane at all.
                byChannel[j].push_back(std::move(copy));
            }
        }
        for (auto& [channel, lane] : byChannel) lanes.push_back(std::move(lane));
    }

    physicalTrack = 1;
    for (const auto& lane : lanes) {
        // The lane counts in the rate of the first audio track of its first segment's file, or
        // 48000 when that is not known. Later segments are placed in this rate too, even if their
        // own files use another.
        int32_t laneRate = 48000;
        if (!lane.empty() && lane.front().fileInfo && !lane.front().fileInfo->audioTracks.empty() &&
            lane.front().fileInfo->audioTracks.front().sampleRate > 0)
            laneRate = lane.front().fileInfo->audioTracks.front().sampleRate;
        const int64_t length = syncInfo.exactLength.rescale(laneRate);
        // The rate is passed as a float, which holds whole numbers exactly up to 16,777,216, so
        // usual sample rates survive the cast. Being above 1000 is what marks the slot as an audio
        // lane in the steps below.
        AAF_PASS(appendComponent_TimelineSlot(composition, lane, static_cast<float>(laneRate), false, slotID,
                                                 physicalTrack, length, table, false));
        ++slotID;
        ++physicalTrack;
    }
    return resultCode_;
}

// Saves only when no step has failed; a negative code drops the file and is returned. Afterwards
// the writer holds no file, so writeData needs a new newFile first.
int32_t AAFWriter::close()
{
    if (resultCode_ < 0) return abandonFile();
    if (file_) {
        const int32_t saved = file_->save();
        line_ = __LINE__;
        // The file is closed even if the save failed, and the save's code wins over that of the
        // close.
        const int32_t closed = file_->close();
        resultCode_ = saved < 0 ? saved : closed;
        subject_.clear();
        if (resultCode_ < 0)
            LOG_WARN("aafwriter line: {} error_code: {} message: {}", line_, resultCode_, failure());
        file_.reset();
        header_ = {};
        dictionary_ = {};
    }
    return resultCode_;
}

// ---------------------------------------------------------------------------------------------
// Composition steps

int32_t AAFWriter::appendComponent_Filler(aaf::Sequence& sequence, const Auid& dataDefinition, int64_t length)
{
    // The steps below open with this test. After a failure they do nothing and leave the code
    // alone, so the first error is the one that gets reported.
    if (resultCode_ < 0) return resultCode_;
    aaf::DataDef dataDef;
    AAF_STEP(dictionary_.lookupDataDef(dataDefinition, dataDef));
    aaf::Filler filler;
    AAF_STEP(dictionary_.createInstance(classId(kFiller), filler));
    AAF_STEP(filler.setLength(length));
    AAF_STEP(filler.setDataDef(dataDef));
    AAF_STEP(sequence.appendComponent(filler));
    return resultCode_;
}

// The length counts edit units of the slot the sequence sits in, while startTime counts those of
// the referenced slot. The two differ when a file's rate is not that of the composition.
int32_t AAFWriter::appendComponent_SourceClip(aaf::Sequence& sequence, const Auid& dataDefinition, int64_t length,
                                              const MobID& sourceMobID, int32_t sourceSlotID, int64_t startTime)
{
    if (resultCode_ < 0) return resultCode_;
    aaf::DataDef dataDef;
    AAF_STEP(dictionary_.lookupDataDef(dataDefinition, dataDef));
    aaf::SourceClip clip;
    AAF_STEP(dictionary_.createInstance(classId(kSourceClip), clip));
    AAF_STEP(clip.initialize(dataDef, length, {sourceMobID, static_cast<uint32_t>(sourceSlotID), startTime}));
    AAF_STEP(sequence.appendComponent(clip));
    return resultCode_;
}

// Lays one track as an unbroken row of clips and fillers, with fillers for gaps, for segments
// without a master slot, and for the rest up to totalLength. Segments are taken in the order
// given, so they should be sorted by start position.
int32_t AAFWriter::appendComponent_TimelineSlot(aaf::Mob& mob, const VectorSyncFileInfo& segments, float rate,
                                                bool isVideo, int32_t slotID, uint32_t physicalTrackNumber,
                                                int64_t totalLength, const MasterMobTable& table, bool fillerOnly)
{
    if (resultCode_ < 0) return resultCode_;
    const Auid& dataDefinition = isVideo ? picture() : sound();
    aaf::DataDef dataDef;
    AAF_STEP(dictionary_.lookupDataDef(dataDefinition, dataDef));
    aaf::Sequence sequence;
    AAF_STEP(dictionary_.createInstance(classId(kSequence), sequence));
    AAF_STEP(sequence.initialize(dataDef));
    aaf::TimelineMobSlot slot;
    // The sequence joins the mob while it is still empty; the components are added through the
    // same handle afterwards.
    AAF_STEP(mob.appendNewTimelineSlot(editRateOf(rate), sequence, static_cast<uint32_t>(slotID), u"", 0, slot));
    AAF_STEP(slot.setPhysicalNum(physicalTrackNumber));

    // An audio lane's rate is a sample rate: positions count samples.
    auto convert = [&](const sync_timecode::Time& t) {
        return rate > 1000 ? t.rescale(static_cast<int64_t>(rate)) : ToExportEditUnits(t, rate);
    };

    // Where the components laid so far end, in units of the slot. The size of the next gap is
    // measured from here.
    int64_t previousEnd = 0;
    for (size_t k = 0; k < segments.size(); ++k) {
        const SyncFileInfo& segment = segments[k];
        const int64_t start = convert(segment.exactStartPos);
        // Both ends are converted from exact times and no rounded lengths are added up, so
        // rounding does not build up along the track. A segment that starts exactly where this one
        // ends converts to the same unit.
        int64_t end = convert(segment.exactStartPos + segment.exactLength);
        // With the last component ending at 100 and this segment starting at 120, a filler of 20
        // units goes in between.
        if (start != 0 && start > previousEnd) {
            if (appendComponent_Filler(sequence, dataDefinition, start - previousEnd) < 0) return resultCode_;
        }
        int64_t clipLength = end - start;
        const auto& file = CHECKED_PTR(segment.fileInfo);
        subject_ = file->sourceURL;
        // A source clip may only name a master slot that exists; a segment whose slot is
        // missing keeps its place on the timeline as a filler.
        const auto entry = table.find(file->sourceURL);
        // Slot numbers start at 1, so 0 or less is not a usable reference.
        bool slotExists = entry != table.end() && segment.sourceSlotID >= 1;
        if (slotExists) {
            const auto& e = entry->second;
            if (isVideo) {
                // Picture slots come first in a master mob and are numbered without gaps from 1,
                // so comparing with their count is enough.
                slotExists = segment.sourceSlotID <= e.pictureSlots;
            } else {
                slotExists = false;
                // Sound slots can have gaps where a muted channel was left out, so the number is
                // searched among those really written.
                for (const auto& [key, number] : e.sound)
                    slotExists = slotExists || number == static_cast<uint32_t>(segment.sourceSlotID);
            }
        }
        if (!fillerOnly && !slotExists)
            LOG_WARN("no master slot {} for {}; the segment becomes a filler", segment.sourceSlotID, file->sourceURL);
        if (fillerOnly || !slotExists) {
            if (appendComponent_Filler(sequence, dataDefinition, clipLength) < 0) return resultCode_;
        } else {
            // A clip's start is counted in the units of the master slot it refers to. For picture
            // that is the file's own frame rate, the same value its slots are made with.
            const float fps = fileFps(*file, rate_);
            int64_t sourceStart = ToExportEditUnits(segment.exactSourceIn, fps);
            // What the master slot holds from the source start on, as a time.
            std::optional<sync_timecode::Time> available;
            // If the file's rate is not in the table, available stays empty and the clip keeps its
            // full length. A file of 100 frames at 25 fps with a source start of 90 has 10 frames
            // left, or 0.4 seconds.
            if (isVideo) {
                if (const auto fileRate = sync_timecode::findRate(fps, false))
                    available = sync_timecode::Time::fromFrames(
                        std::max<int64_t>(0, FileWholeFrames(*file, fps) - sourceStart), *fileRate);
            }
            // For sound both the start and the end of the media are counted in samples of the
            // segment's own track, which replaces the frame count set above.
            if (!isVideo)
                for (const auto& audio : file->audioTracks)
                    if (audio.sourceTrackID == segment.audioTrackId && audio.sampleRate > 0) {
                        sourceStart = segment.exactSourceIn.rescale(audio.sampleRate);
                        const int64_t samples = file->getDuration().rescale(audio.sampleRate);
                        available = sync_timecode::Time(std::max<int64_t>(0, samples - sourceStart), audio.sampleRate);
                    }
            // A clip never reaches past the media it references: the last partial
            // edit unit is dropped, and the filler after the clip takes its place.
            const int64_t fits = available ? wholeUnits(*available, rate) : clipLength;
            // Those 0.4 seconds are 9.6 units of a 24 fps track, so 9 fit and a clip of 10 is cut
            // to 9. Moving end back as well makes the following filler one unit longer and keeps
            // later segments in place. If nothing is left of the media, the length is 0.
            if (clipLength > fits) {
                clipLength = std::max<int64_t>(0, fits);
                end = start + clipLength;
            }
            if (appendComponent_SourceClip(sequence, dataDefinition, clipLength, entry->second.mobID,
                                           segment.sourceSlotID, sourceStart) < 0)
                return resultCode_;
        }
        // Only the last segment is followed by the filler up to the full length. As this sits
        // inside the loop, a track without segments has an empty sequence.
        if (k + 1 == segments.size() && totalLength - end > 0) {
            if (appendComponent_Filler(sequence, dataDefinition, totalLength - end) < 0) return resultCode_;
        }
        previousEnd = end;
    }
    subject_.clear();
    return resultCode_;
}

// Adds a timecode track to a mob. startFrame is a frame count and not a clock value, fps is the
// whole-number timecode base, and length counts units of editRate. The slot is completed before it
// joins the mob.
int32_t AAFWriter::appendTimelineMobSlot_TimeCode(aaf::Mob& mob, const std::string& name, int32_t slotID,
                                                  int64_t length, int64_t startFrame, uint16_t fps,
                                                  uint32_t physicalTrackNumber, const Rational& editRate, bool drop,
                                                  int64_t origin)
{
    if (resultCode_ < 0) return resultCode_;
    aaf::TimelineMobSlot slot;
    AAF_STEP(dictionary_.createInstance(classId(kTimelineMobSlot), slot));
    AAF_STEP(slot.initialize());
    AAF_STEP(slot.setEditRate(editRate));
    AAF_STEP(slot.setOrigin(origin));
    aaf::Timecode timecode;
    AAF_STEP(dictionary_.createInstance(classId(kTimecode), timecode));
    AAF_STEP(timecode.initialize(length, {startFrame, drop, fps}));
    AAF_STEP(slot.setSegment(timecode));
    AAF_STEP(slot.setName(toWideString(name)));
    AAF_STEP(slot.setPhysicalNum(physicalTrackNumber));
    AAF_STEP(slot.setSlotID(static_cast<uint32_t>(slotID)));
    AAF_STEP(mob.appendSlot(slot));
    return resultCode_;
}

// ---------------------------------------------------------------------------------------------
// Source chain

std::optional<uint32_t> AAFWriter::masterSoundSlot(const MediaFileInfo& fileInfo, int16_t sourceTrackID,
                                                   int32_t channel)
{
    // Works out the number without the mob, by repeating how makePhysicalAndFileAndMasterMob
    // counts: video tracks first, then each channel of each audio track, muted ones included. With
    // one video track, a stereo track and a four-channel track, channel 3 of the last is slot 1 +
    // 2 + 3 = 6. The two counts must be changed together.
    uint32_t slot = static_cast<uint32_t>(fileInfo.videoTracks.size());
    for (const auto& audio : fileInfo.audioTracks) {
        if (audio.sourceTrackID == sourceTrackID) {
            if (channel < 1 || channel > audio.channelCount) return std::nullopt;
            return slot + static_cast<uint32_t>(channel);
        }
        // A negative channel count adds nothing, just as the loop that makes the slots would not
        // run for it.
        slot += static_cast<uint32_t>(std::max<int16_t>(audio.channelCount, 0));
    }
    return std::nullopt;
}

// Builds the three mobs of a file and links them track by track: a master slot refers to the file
// mob, the file slot to the physical mob, and the physical slot to nothing, which ends the chain.
// The entry returned tells the composition which master slots it may use.
int32_t AAFWriter::makePhysicalAndFileAndMasterMob(const std::shared_ptr<MediaFileInfo>& fileInfo,
                                                   MasterMobEntry& masterMob)
{
    if (resultCode_ < 0) return resultCode_;
    const MediaFileInfo& info = CHECKED_PTR(fileInfo).get();
    const float fps = fileFps(info, rate_);
    const int64_t frameLength = FileWholeFrames(info, fps);
    // Checked for all tracks before the first mob is made, so a file that cannot be described
    // fails without leaving some of its mobs in the header.
    for (const auto& audio : info.audioTracks) {
        if (audio.sampleRate <= 0) {
            // Sound slots count samples; a track without a sample rate cannot be described.
            resultCode_ = -1;
            line_ = __LINE__;
            LOG_WARN("aafwriter line: {} error_code: {} message: {}", line_, resultCode_,
                     failure(fmt::format("audio track {} has no sample rate", audio.sourceTrackID)));
            return resultCode_;
        }
    }

    MobID physicalID, fileID, masterID;
    aaf::SourceMob physical, fileMob;
    aaf::MasterMob master;
    AAF_SUBSTEP(makePhysicalSourceMob(info, physicalID, physical));
    AAF_SUBSTEP(makeFileSourceMob(info, frameLength, fileID, fileMob));
    AAF_SUBSTEP(makeMasterMob(info, masterID, master));

    // Next free slot on the physical mob. Timecode slots come first there and are missing from the
    // other two mobs, so this number and fileSlot can differ and are counted apart.
    uint32_t physicalSlot = 1;
    if (HasNoTimecode(info)) {
        if (info.fileType == MediaFileType::Audio) {
            const auto base = static_cast<uint16_t>(GetTimecodeBase(fps));
            // A sound file without timecode is given one that starts at one hour: with a base of
            // 25 the start frame is 25 * 3600 = 90000. Other files without timecode get no such
            // slot, and their tracks begin at slot 1.
            AAF_SUBSTEP(appendTimelineMobSlot_TimeCode(physical, "TC1", 1, frameLength, int64_t{base} * 3600, base, 1,
                                                       editRateOf(fps), info.timeCode.isDF, 0));
            physicalSlot = 2;
        }
    } else {
        const auto fileRate = info.getTimecodeRate(DoubleTimecodeMode::FileTC);
        const auto fileStart = info.getExactTime(DoubleTimecodeMode::FileTC, false);
        // The slot is made only if the timecode text, its rate and its start are all there.
        if (!info.timeCode.fileTC.empty() && fileRate && fileStart) {
            // Start and length are counted at the timecode's own rate, not at the file's frame
            // rate. One term is cast to float before the division, since integers would turn
            // 24000/1001 into 23.
            AAF_SUBSTEP(appendTimelineMobSlot_TimeCode(
                physical, "TC1", 1,
                ToExportEditUnits(info.getDuration(), static_cast<float>(fileRate->num) / fileRate->den),
                fileStart->toFrames(*fileRate), static_cast<uint16_t>(fileRate->nominalFPS), 1,
                {fileRate->num, fileRate->den}, fileRate->isDF, 0));
            physicalSlot = 2;
        }
        const auto audioRate = info.getTimecodeRate(DoubleTimecodeMode::AudioTC);
        const auto audioStart = info.getExactTime(DoubleTimecodeMode::AudioTC, false);
        if (!info.timeCode.audioTC.empty() && audioRate && audioStart) {
            // The second timecode goes into slot 2 if the file timecode took slot 1, and into slot
            // 1 otherwise. Its physical track number is 2 in both cases.
            AAF_SUBSTEP(appendTimelineMobSlot_TimeCode(
                physical, "AuxTC1", static_cast<int32_t>(physicalSlot),
                ToExportEditUnits(info.getDuration(), static_cast<float>(audioRate->num) / audioRate->den),
                audioStart->toFrames(*audioRate), static_cast<uint16_t>(audioRate->nominalFPS), 2,
                {audioRate->num, audioRate->den}, audioRate->isDF, 0));
            ++physicalSlot;
        }
    }

    uint32_t fileSlot = 1;
    const Rational pictureRate = editRateOf(fps);
    for (size_t i = 0; i < info.videoTracks.size(); ++i) {
        const std::string name = "V" + std::to_string(i + 1);
        // A negative track id becomes 0, as the cast to unsigned would make a huge number of it.
        const auto physicalNumber = static_cast<uint32_t>(std::max<int16_t>(info.videoTracks[i].sourceTrackID, 0));
        // The end of the chain: with no source mob the clip gets an all-zero mob id and slot 0.
        AAF_SUBSTEP(appendTimelineMobSlot_SourceClip(physical, name, static_cast<int32_t>(physicalSlot), picture(),
                                                     frameLength, std::nullopt, 0, 0, physicalNumber, pictureRate, 0));
        // Refers to the physical slot just made, so physicalSlot must not move on before this
        // call.
        AAF_SUBSTEP(appendTimelineMobSlot_SourceClip(fileMob, name, static_cast<int32_t>(fileSlot), picture(),
                                                     frameLength, physicalID, static_cast<int32_t>(physicalSlot), 0,
                                                     physicalNumber, pictureRate, 0));
        // Master and file slots share their number, so fileSlot appears here both as the slot's
        // own number and as its source.
        AAF_SUBSTEP(appendTimelineMobSlot_SourceClip(master, name, static_cast<int32_t>(fileSlot), picture(),
                                                     frameLength, fileID, static_cast<int32_t>(fileSlot), 0,
                                                     physicalNumber, pictureRate, 0));
        ++physicalSlot;
        ++fileSlot;
    }
    masterMob.pictureSlots = static_cast<int32_t>(info.videoTracks.size());

    // In a movie file the track ids are lowered by one before the physical numbers are worked out;
    // other files use them as they are.
    const int32_t m = info.fileType == MediaFileType::Movie ? 1 : 0;
    for (size_t i = 0; i < info.audioTracks.size(); ++i) {
        const AudioTrack& audio = info.audioTracks[i];
        const int32_t sr = audio.sampleRate;
        const int64_t length = info.getDuration().rescale(sr);
        const int32_t t = audio.sourceTrackID - m;
        for (int32_t j = 1; j <= audio.channelCount; ++j) {
            // Channels are named in one row over all tracks: for stereo tracks the first gives A1
            // and A2, the second A3 and A4.
            const std::string name = "A" + std::to_string(audio.channelCount * static_cast<int32_t>(i) + j);
            // For a stereo track with id 3 in a movie, t is 2 and its channels get the numbers 3
            // and 4. If t is 0 or less the number is 0.
            const uint32_t physicalNumber = t <= 0 ? 0 : static_cast<uint32_t>((t - 1) * audio.channelCount + j);
            std::cout << "audio physicalTrackNumber: " << physicalNumber << std::endl;
            AAF_SUBSTEP(appendTimelineMobSlot_SourceClip(physical, name, static_cast<int32_t>(physicalSlot), sound(),
                                                         length, std::nullopt, 0, 0, physicalNumber, {sr, 1}, 0));
            AAF_SUBSTEP(appendTimelineMobSlot_SourceClip(fileMob, name, static_cast<int32_t>(fileSlot), sound(),
                                                         length, physicalID, static_cast<int32_t>(physicalSlot), 0,
                                                         physicalNumber, {sr, 1}, 0));
            // The master slot number always equals the file slot number, so a left-out
            // (muted) channel leaves a gap rather than shifting the later channels.
            if (!muted(audio, j)) {
                AAF_SUBSTEP(appendTimelineMobSlot_SourceClip(master, name, static_cast<int32_t>(fileSlot), sound(),
                                                             length, fileID, static_cast<int32_t>(fileSlot), 0,
                                                             physicalNumber, {sr, 1}, 0));
                // The composition accepts a sound clip only if its slot is noted here, so a muted
                // channel can never be referenced.
                masterMob.sound[{audio.sourceTrackID, j}] = fileSlot;
            }
            ++physicalSlot;
            ++fileSlot;
        }
    }
    masterMob.mobID = masterID;
    return resultCode_;
}

// Describes where the material came from. The mob's id is handed out for the file mob, whose slots
// refer to it.
int32_t AAFWriter::makePhysicalSourceMob(const MediaFileInfo& fileInfo, MobID& mobID, aaf::SourceMob& mob)
{
    if (resultCode_ < 0) return resultCode_;
    AAF_STEP(dictionary_.createInstance(classId(kSourceMob), mob));
    const std::string url = makeFileURL(fileInfo.sourceURL);
    // Type 0 gives a tape as the source, and any other value an import. The two steps differ only
    // in the descriptor class.
    if (type_ == 0) {
        if (setEssenceDescription_Tape(mob, url) < 0) return resultCode_;
    } else {
        if (setEssenceDescription_Import(mob, url) < 0) return resultCode_;
    }
    AAF_STEP(header_.addMob(mob));
    AAF_STEP(mob.setName(toWideString(RemoveFileExtension(fileInfo.file) + ".PHYS")));
    AAF_STEP(mob.getMobID(mobID));
    return resultCode_;
}

int32_t AAFWriter::setEssenceDescription_Tape(aaf::SourceMob& sourceMob, const std::string& url)
{
    if (resultCode_ < 0) return resultCode_;
    aaf::EssenceDescriptor descriptor;
    AAF_STEP(dictionary_.createInstance(classId(kTapeDescriptor), descriptor));
    // The locator is added while the descriptor still stands alone; the mob then receives it
    // complete.
    if (appendNetworkLocator(descriptor, url) < 0) return resultCode_;
    AAF_STEP(sourceMob.setEssenceDescriptor(descriptor));
    return resultCode_;
}

int32_t AAFWriter::setEssenceDescription_Import(aaf::SourceMob& sourceMob, const std::string& url)
{
    if (resultCode_ < 0) return resultCode_;
    aaf::EssenceDescriptor descriptor;
    AAF_STEP(dictionary_.createInstance(classId(kImportDescriptor), descriptor));
    if (appendNetworkLocator(descriptor, url) < 0) return resultCode_;
    AAF_STEP(sourceMob.setEssenceDescriptor(descriptor));
    return resultCode_;
}

// Describes the media file itself. With both picture and sound the mob holds a multiple descriptor
// with one entry for each, and with only one of them that descriptor directly. The first video and
// the first audio track stand for all the others.
int32_t AAFWriter::makeFileSourceMob(const MediaFileInfo& fileInfo, int64_t frameLength, MobID& mobID,
                                     aaf::SourceMob& mob)
{
    if (resultCode_ < 0) return resultCode_;
    AAF_STEP(dictionary_.createInstance(classId(kSourceMob), mob));
    AAF_STEP(mob.setName(toWideString(RemoveFileExtension(fileInfo.file))));
    AAF_STEP(mob.getMobID(mobID));

    const bool hasVideo = !fileInfo.videoTracks.empty();
    const bool hasAudio = !fileInfo.audioTracks.empty();
    aaf::MultipleDescriptor multiple;
    if (hasVideo && hasAudio) {
        AAF_STEP(dictionary_.createInstance(classId(kMultipleDescriptor), multiple));
        AAF_STEP(multiple.initialize());
        AAF_STEP(mob.setEssenceDescriptor(multiple));
    }
    // multiple tests true only after it was created above, so the same call serves both layouts.
    // Picture is placed before sound, and that order counts: when the file is stored, a multiple
    // descriptor without a rate and length of its own takes them from its first entry.
    auto place = [&](const aaf::FileDescriptor& descriptor) {
        return multiple ? multiple.appendFileDescriptor(descriptor) : mob.setEssenceDescriptor(descriptor);
    };
    const std::string url = makeFileURL(fileInfo.sourceURL);

    if (hasVideo) {
        const VideoTrack& video = fileInfo.videoTracks.front();
        int32_t num = 0, den = 0;
        // A frame of 1920 by 1080 gives 16/9. If a dimension is not positive, both numbers stay 0.
        reduceFraction(video.videoWidth, video.videoHeight, num, den);
        aaf::FileDescriptor picture;
        if (makeCDCIDescriptor(frameLength, editRateOf(video.frameRate), static_cast<uint32_t>(video.videoWidth),
                               static_cast<uint32_t>(video.videoHeight), url, {num, den}, containerAAFKLV(), 8, 2,
                               picture) < 0)
            return resultCode_;
        AAF_STEP(place(picture));
    }
    if (hasAudio) {
        const AudioTrack& audio = fileInfo.audioTracks.front();
        const int32_t sr = audio.sampleRate;
        const int64_t sampleLength = fileInfo.getDuration().rescale(sr);
        // These values stand for sound that is not in a WAVE file; for a WAVE file they are
        // computed below.
        uint32_t averageBPS = 0;
        uint16_t blockAlign = 4;
        if (fileInfo.timeCode.bwf.isWave) {
            // The bit depth is rounded up to whole bytes: two channels of 24 bits give 2 * 3 = 6
            // bytes per sample frame, and 288,000 bytes per second at 48,000 Hz. The 64-bit
            // arithmetic keeps the products from overflowing before they are tested.
            const int64_t align = int64_t{audio.channelCount} * ((audio.bitDepth + 7) / 8);
            const int64_t bytesPerSecond = int64_t{sr} * align;
            // The descriptor keeps the block size in 16 bits and the byte rate in 32, so larger
            // results are refused here and not cut off by the casts below.
            if (audio.channelCount <= 0 || audio.bitDepth <= 0 || sr <= 0 || align > 65535 ||
                bytesPerSecond > 4294967295LL) {
                resultCode_ = -1;
                line_ = __LINE__;
                LOG_WARN("aafwriter line: {} error_code: {} message: {}", line_, resultCode_,
                         failure(fmt::format("audio track {} cannot be described as PCM sound: {} channels of {} "
                                             "bits at {} Hz",
                                             audio.sourceTrackID, audio.channelCount, audio.bitDepth, sr)));
                return resultCode_;
            }
            blockAlign = static_cast<uint16_t>(align);
            averageBPS = static_cast<uint32_t>(bytesPerSecond);
        }
        aaf::FileDescriptor pcm;
        if (makePCMDescriptor(averageBPS, blockAlign, {sr, 1}, static_cast<uint32_t>(std::max<int16_t>(audio.channelCount, 0)),
                              27, static_cast<uint32_t>(std::max<int16_t>(audio.bitDepth, 0)), {sr, 1}, sampleLength,
                              containerAAFKLV(), url, pcm) < 0)
            return resultCode_;
        AAF_STEP(place(pcm));
    }
    // The mob joins the header only when its descriptor is in place; its slots are added later by
    // the caller.
    AAF_STEP(header_.addMob(mob));
    return resultCode_;
}

// A master mob has no descriptor of its own. Its slots lead to the file mob, and its id is what
// the clips of the composition refer to.
int32_t AAFWriter::makeMasterMob(const MediaFileInfo& fileInfo, MobID& mobID, aaf::MasterMob& mob)
{
    if (resultCode_ < 0) return resultCode_;
    AAF_STEP(dictionary_.createInstance(classId(kMasterMob), mob));
    AAF_STEP(header_.addMob(mob));
    AAF_STEP(mob.setName(toWideString(RemoveFileExtension(fileInfo.file))));
    AAF_STEP(mob.getMobID(mobID));
    return resultCode_;
}

// Fills the picture descriptor. Stored, sampled and displayed size are all set to the same width
// and height with zero offsets, so no cropping is described. The length counts units of
// sampleRate.
int32_t AAFWriter::makeCDCIDescriptor(int64_t length, const Rational& sampleRate, uint32_t width, uint32_t height,
                                      const std::string& url, const Rational& imageAspectRatio,
                                      const Auid& containerDefinition, uint32_t componentWidth,
                                      uint32_t horizontalSubsampling, aaf::FileDescriptor& descriptor)
{
    if (resultCode_ < 0) return resultCode_;
    AAF_STEP(dictionary_.createInstance(classId(kCDCIDescriptor), descriptor));
    aaf::ContainerDef container;
    AAF_STEP(descriptor.setEnum("ColorSiting", 4));  // Rec. 601 siting
    AAF_STEP(descriptor.setUInt32("ComponentWidth", componentWidth));
    AAF_STEP(descriptor.setUInt32("HorizontalSubsampling", horizontalSubsampling));
    AAF_STEP(descriptor.setSampleRate(sampleRate));
    AAF_STEP(descriptor.setLength(length));
    // The container definition has to be looked up in the dictionary first, as the descriptor
    // takes a reference to it and not the bare id.
    AAF_STEP(dictionary_.lookupContainerDef(containerDefinition, container));
    AAF_STEP(descriptor.setContainerFormat(container));
    AAF_STEP(descriptor.setAuid("Compression", compressionOfPicture()));
    AAF_STEP(descriptor.setUInt32("DisplayHeight", height));
    AAF_STEP(descriptor.setUInt32("DisplayWidth", width));
    AAF_STEP(descriptor.setInt32("DisplayXOffset", 0));
    AAF_STEP(descriptor.setInt32("DisplayYOffset", 0));
    AAF_STEP(descriptor.setUInt32("SampledHeight", height));
    AAF_STEP(descriptor.setUInt32("SampledWidth", width));
    AAF_STEP(descriptor.setInt32("SampledXOffset", 0));
    AAF_STEP(descriptor.setInt32("SampledYOffset", 0));
    AAF_STEP(descriptor.setUInt32("StoredHeight", height));
    AAF_STEP(descriptor.setUInt32("StoredWidth", width));
    AAF_STEP(descriptor.setEnum("FrameLayout", 0));  // full frame
    AAF_STEP(descriptor.setInt32Array("VideoLineMap", {0, 1}));
    AAF_STEP(descriptor.setRational("ImageAspectRatio", imageAspectRatio));
    AAF_STEP(descriptor.setUInt32("ImageAlignmentFactor", 0));
    if (appendNetworkLocator(descriptor, url) < 0) return resultCode_;
    return resultCode_;
}

// Fills the sound descriptor. The caller passes sample rate over 1 for both rates, so the length
// counts sample frames.
int32_t AAFWriter::makePCMDescriptor(uint32_t averageBPS, uint16_t blockAlign, const Rational& audioSamplingRate,
                                     uint32_t channelCount, int8_t dialNorm, uint32_t quantizationBits,
                                     const Rational& sampleRate, int64_t length, const Auid& containerDefinition,
                                     const std::string& url, aaf::FileDescriptor& descriptor)
{
    if (resultCode_ < 0) return resultCode_;
    AAF_STEP(dictionary_.createInstance(classId(kPCMDescriptor), descriptor));
    aaf::ContainerDef container;
    AAF_STEP(descriptor.setUInt32("AverageBPS", averageBPS));
    AAF_STEP(descriptor.setUInt16("BlockAlign", blockAlign));
    AAF_STEP(descriptor.setInt8("AudioRefLevel", -20));
    AAF_STEP(descriptor.setRational("AudioSamplingRate", audioSamplingRate));
    AAF_STEP(descriptor.setUInt32("Channels", channelCount));
    AAF_STEP(descriptor.setInt8("DialNorm", dialNorm));
    AAF_STEP(descriptor.setUInt32("QuantizationBits", quantizationBits));
    AAF_STEP(descriptor.setSampleRate(sampleRate));
    AAF_STEP(descriptor.setLength(length));
    AAF_STEP(dictionary_.lookupContainerDef(containerDefinition, container));
    AAF_STEP(descriptor.setContainerFormat(container));
    if (appendNetworkLocator(descriptor, url) < 0) return resultCode_;
    return resultCode_;
}

// Records where the media lies. It works on any essence descriptor, which is why the tape, import,
// picture and sound steps all use it.
int32_t AAFWriter::appendNetworkLocator(aaf::EssenceDescriptor& essenceDescriptor, const std::string& url)
{
    if (resultCode_ < 0) return resultCode_;
    aaf::ClassDef locatorClass;
    AAF_STEP(dictionary_.lookupClassDef(classId(kNetworkLocator), locatorClass));
    aaf::Locator locator;
    AAF_STEP(locatorClass.createInstance(locator));
    // Encoding comes first and works on the UTF-8 bytes of the URL; the result is then converted
    // to UTF-16.
    AAF_STEP(locator.setPath(toWideString(UrlEncodePath(url))));
    AAF_STEP(essenceDescriptor.appendLocator(locator));
    return resultCode_;
}

// Adds one track to a mob, holding a single clip over its whole length. Without a source mob the
// reference is all zero and ends the chain. The slot joins the mob last, when its rate, segment,
// name and numbers are set.
int32_t AAFWriter::appendTimelineMobSlot_SourceClip(aaf::Mob& mob, const std::string& name, int32_t slotID,
                                                    const Auid& dataDefinition, int64_t length,
                                                    const std::optional<MobID>& sourceMobID, int32_t sourceSlotID,
                                                    int64_t startTime, uint32_t physicalTrackNumber,
                                                    const Rational& editRate, int64_t origin)
{
    if (resultCode_ < 0) return resultCode_;
    aaf::TimelineMobSlot slot;
    AAF_STEP(dictionary_.createInstance(classId(kTimelineMobSlot), slot));
    AAF_STEP(slot.initialize());
    AAF_STEP(slot.setEditRate(editRate));
    AAF_STEP(slot.setOrigin(origin));
    aaf::SourceClip clip;
    AAF_STEP(dictionary_.createInstance(classId(kSourceClip), clip));
    aaf::DataDef dataDef;
    AAF_STEP(dictionary_.lookupDataDef(dataDefinition, dataDef));
    AAF_STEP(clip.initialize(dataDef, length,
                             {sourceMobID.value_or(MobID{}), static_cast<uint32_t>(sourceSlotID), startTime}));
    AAF_STEP(slot.setSegment(clip));
    AAF_STEP(slot.setName(toWideString(name)));
    AAF_STEP(slot.setPhysicalNum(physicalTrackNumber));
    AAF_STEP(slot.setSlotID(static_cast<uint32_t>(slotID)));
    AAF_STEP(mob.appendSlot(slot));
    return resultCode_;
}

// ---------------------------------------------------------------------------------------------
// Conversions

std::string AAFWriter::makeFileURL(const std::string& path)
{
    // Cuts the eight characters of a leading "/Volumes", so "/Volumes/Disk/a.mov" goes on as
    // "/Disk/a.mov". Other paths are kept whole. Special characters stay as they are here and are
    // encoded in appendNetworkLocator.
    const std::string rest = path.rfind("/Volumes", 0) == 0 ? path.substr(8) : path;
    return "file://" + rest;
}

// Divides both numbers by their greatest common divisor and returns it: 1920 and 1080 give 120 and
// the fraction 16/9. If either number is not positive it returns 0 and leaves the outputs
// untouched, so callers should set them beforehand.
int32_t AAFWriter::reduceFraction(int32_t a, int32_t b, int32_t& numerator, int32_t& denominator)
{
    if (a <= 0 || b <= 0) return 0;
    const int32_t g = std::gcd(a, b);
    numerator = a / g;
    denominator = b / g;
    return g;
}

std::string AAFWriter::lastError() const { return lastError_; }

// Builds the message of a failure and stores it. It reads resultCode_ and subject_, so both must
// be set before the call.
std::string AAFWriter::failure(const std::string& reason)
{
    // The first message stays until newFile clears it. Outer steps that log the same failure again
    // therefore show the original cause.
    if (!lastError_.empty()) return lastError_;
    // A given reason comes first, then the layer's text for the code, and then the bare number, so
    // the message is never empty.
    std::string why = reason.empty() ? resultToMessage(resultCode_) : reason;
    if (why.empty()) why = fmt::format("AAF error {}", resultCode_);
    // Without a media file in work the message names the AAF file that is being written.
    const std::string& file = subject_.empty() ? filePath_ : subject_;
    lastError_ = file.empty() ? why : file + ": " + why;
    return lastError_;
}

std::string AAFWriter::resultToMessage(int32_t code)
{
    if (code >= 0) return {};
    uint32_t bytes = 0;
    // The layer is asked twice, first for the length and then for the text. An unknown code gives
    // an empty string, and failure() then falls back to the number.
    if (aaf::resultToTextBufLen(code, bytes) < 0 || bytes == 0) return {};
    // The length is in bytes: 40 bytes make 20 UTF-16 units.
    std::u16string text(bytes / sizeof(char16_t), u'\0');
    if (aaf::resultToText(code, text.data(), bytes) < 0) return {};
    // Cuts the text at its terminating zero, which would otherwise become part of the message.
    if (const size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    // UTF-16 to UTF-8; wchar_t holds each unit and the surrogate pairs are combined.
    return WideToUtf8(std::wstring(text.begin(), text.end()));
}

// Decodes UTF-8 into UTF-16. Input that is not valid does not fail; it leaves U+FFFD in the text,
// so a damaged file name still gives a usable string.
std::u16string AAFWriter::toWideString(const std::string& text)
{
    std::u16string out;
    // Enough for any input: no sequence gives more units than it has bytes, as four bytes become
    // at most two units.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        // The lead byte gives the first bits, the number of bytes that follow, and the smallest
        // value that needs this length. For E2 82 AC that is 2, two more bytes and 0x800, and the
        // result is 0x20AC.
        const unsigned char b = s[i];
        uint32_t c = 0;
        size_t extra = 0;
        uint32_t minimum = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
            minimum = 0x10000;
        } else {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // The whole sequence has to lie inside the text, so one that is cut off at the end is
        // rejected before a byte beyond it is read.
        bool valid = i + extra < n;
        for (size_t k = 1; valid && k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) valid = false;
            else c = (c << 6) | (s[i + k] & 0x3F);
        }
        // Refuses values written with more bytes than they need, values past the end of Unicode,
        // and surrogates. C0 80 would decode to 0, which is below the minimum of 0x80.
        if (!valid || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out.push_back(u'\uFFFD');
            // Moves on by one byte and not by the whole sequence, so a valid character right
            // behind a broken lead byte is still found.
            ++i;
            continue;
        }
        // Values above 0xFFFF need two units. For U+1F600 the rest is 0xF600: its upper ten bits
        // give 0xD83D, its lower ten 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += extra + 1;
    }
    return out;
}

