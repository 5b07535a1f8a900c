/*
 * Builds the inputs for AAF export tests, runs the export and checks the timeline of the resulting
 * file. The media and segment builders mostly extend those of sync_fixtures with fields the AAF
 * side uses, and makeSyncInfo gathers segments into the SyncInfo that exportAAF hands to the
 * writer. checkTimeline then compares a parsed AafFile with that same SyncInfo, following
 * references from mob to mob, and reports each mismatch as text.
 */
#include "aaf_fixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "define/timecode.h"
#include "define/utils.h"

namespace aaf_test {

// The timecode rate is set only when the file has a timecode; with an empty string it is 0,
// whatever the picture rate.
FilePtr makeMovie(const std::string& path, float fps, bool isDF, const std::string& timecode, double seconds,
                  const std::vector<AudioSpec>& audio, int32_t width, int32_t height,
                  const std::vector<int16_t>& videoTrackIDs)
{
    auto file = sync_fixtures::makeMovie(path, fps, isDF, timecode, seconds, audio, width, height, videoTrackIDs);
    file->timeCode.fileTcFPS = timecode.empty() ? 0 : fps;
    return file;
}

// Adds an audio track and no video track. The container type is mp3 whatever extension the path
// has.
FilePtr makeAudioFile(const std::string& path, double seconds, const AudioSpec& spec)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->sourceURL = path;
    file->file = sync_fixtures::fileName(path);
    file->fileType = MediaFileType::Audio;
    file->fileDuration = seconds;
    file->fileContainerType = "mp3";
    file->audioTracks.push_back(sync_fixtures::audioTrack(spec, 1, 1));
    return file;
}

// The last two arguments change places in the inner call, so take care when reordering either
// parameter list. Slot 0 is never stored: track id 0 becomes source slot 1, while id 3 stays 3.
SyncFileInfo makeSegment(const FilePtr& file, const Time& position, const Time& length, int16_t audioTrackId,
                         const Time& sourceIn)
{
    SyncFileInfo s = sync_fixtures::makeSegment(file, position, length, sourceIn, audioTrackId);
    s.sourceSlotID = static_cast<int16_t>(audioTrackId == 0 ? 1 : audioTrackId);
    return s;
}

SyncInfo makeSyncInfo(const std::vector<VectorSyncFileInfo>& videoTracks,
                      const std::vector<VectorSyncFileInfo>& audioTracks, const Time& start)
{
    SyncInfo info;
    info.videoSyncTracks = videoTracks;
    info.audioSyncTracks = audioTracks;
    Time end;
    for (const auto* tracks : {&videoTracks, &audioTracks})
        for (const auto& track : *tracks)
            for (const auto& s : track) {
                // Keyed by source path, so a file used by several segments or on several tracks
                // appears once.
                info.fileInfoMap[s.fileInfo->sourceURL] = s.fileInfo;
                // The length is the latest end on any track, not a sum: segments covering 0 to 5 s
                // and 4 to 7 s give 7 s. The start time is kept apart and not added.
                end = std::max(end, s.exactStartPos + s.exactLength);
            }
    info.exactLength = end;
    info.exactStartTime = start;
    info.length = end.toSeconds();
    info.startTime = start.toSeconds();
    return info;
}

// The three writer calls build on one another, so the first negative code is returned at once and
// the later steps do not run. The composition is named after the output path.
int32_t exportAAF(AAFWriter& writer, const SyncInfo& info, const std::string& path, float rate, bool isDF,
                  int32_t type, bool linear)
{
    int32_t code = writer.newFile(path);
    if (code < 0) return code;
    const std::string name = CompositionNameFromPath(path, ".aaf");
    code = writer.writeData(info, name, rate, linear, isDF, type);
    if (code < 0) return code;
    return writer.close();
}

namespace {

// Compared as text with the result of kindOf, so its spelling must match what auid produces.
const char* kPictureKind = "01030202-0100-0000-060e-2b3404010101";

// Finds the exact fraction for a rate held as a float. 23.976 is about 0.00002 from 24000/1001 but
// 0.024 from 24/1, so the tolerance of 0.005 accepts only the first. Rates outside the table give
// nullopt.
std::optional<Rational> tableRate(float fps)
{
    static constexpr std::array<Rational, 9> rates{
        {{24, 1}, {25, 1}, {30, 1}, {48, 1}, {50, 1}, {60, 1}, {24000, 1001}, {30000, 1001}, {60000, 1001}}};
    for (const Rational& r : rates)
        if (std::fabs(static_cast<double>(fps) - static_cast<double>(r.numerator) / r.denominator) < 0.005) return r;
    return std::nullopt;
}

// Without a data definition the result is an empty string, which never equals kPictureKind, so
// such a component is not taken for picture.
std::string kindOf(const StoredObject& component)
{
    const StoredObject* def = component.target("DataDefinition");
    return def ? def->auid("Identification") : "";
}

// Searches by the stored SlotID because references between mobs use that number, which need not be
// the position in the list. The result is null if no slot has it.
const StoredObject* slotNumbered(const StoredObject& mob, uint32_t slotID)
{
    for (const StoredObject* s : mob.children("Slots"))
        if (s->u32("SlotID") == slotID) return s;
    return nullptr;
}

}  // namespace

// Collects every mismatch instead of stopping at the first. In the file part, a mob, slot or clip
// that cannot be followed ends the check of that chain without a message, so an empty result
// covers only what was reached.
std::vector<std::string> checkTimeline(const AafFile& file, const SyncInfo& info, float rate)
{
    std::vector<std::string> problems;
    std::map<std::string, const MediaFileInfo*> byStem;
    // Master mobs are looked up by file name without its last extension, so A001.mov is found as
    // A001; a name without a dot is kept whole. The raw pointers stay valid because info holds the
    // files.
    for (const auto& [path, media] : info.fileInfoMap) byStem[media->file.substr(0, media->file.rfind('.'))] = media.get();

    // Files: the picture lasts the media's whole frames all down the chain.
    for (const StoredObject* master : file.mobs()) {
        if (master->className != "MasterMob") continue;
        const auto media = byStem.find(master->string("Name"));
        if (media == byStem.end() || media->second->videoTracks.empty()) continue;
        const MediaFileInfo& m = *media->second;
        // A file rate below 23 is replaced by the composition's rate before the frame count is
        // worked out. Files whose rate is not in the table are skipped.
        const auto fileRate = tableRate(m.frameRate < 23 ? rate : m.frameRate);
        if (!fileRate) continue;
        const int64_t frames = sync_fixtures::mediaFrameCount(m, fileRate->numerator, fileRate->denominator);
        const auto expect = [&](const std::string& what, int64_t length) {
            if (length != frames)
                problems.push_back(m.file + " " + what + " lasts " + std::to_string(length) + " frames, its media " +
                                   std::to_string(frames));
        };
        for (const StoredObject* slot : master->children("Slots")) {
            const StoredObject* clip = slot->child("Segment");
            // Only picture clips go on, since the expected value is a count of video frames and
            // would not fit slots of another kind.
            if (!clip || clip->className != "SourceClip" || kindOf(*clip) != kPictureKind) continue;
            expect("master slot", clip->i64("Length"));
            const StoredObject* fileMob = file.mob(clip->mobID("SourceID"));
            if (!fileMob) continue;
            if (const StoredObject* desc = fileMob->child("EssenceDescription")) {
                // A descriptor may hold several others, one of them for the picture. If it holds
                // none, it is treated as the only part itself, so both layouts go through the same
                // loop.
                std::vector<const StoredObject*> parts = desc->children("FileDescriptors");
                if (parts.empty()) parts = {desc};
                for (const StoredObject* d : parts)
                    if (d->className == "CDCIDescriptor") expect("picture descriptor", d->i64("Length"));
            }
            const StoredObject* fileSlot = slotNumbered(*fileMob, clip->u32("SourceMobSlotID"));
            const StoredObject* fileClip = fileSlot ? fileSlot->child("Segment") : nullptr;
            if (!fileClip) continue;
            expect("file source slot", fileClip->i64("Length"));
            // The last link of the chain works like the one before it: the clip's SourceID picks
            // the mob and its SourceMobSlotID the slot.
            const StoredObject* physical = file.mob(fileClip->mobID("SourceID"));
            const StoredObject* physicalSlot =
                physical ? slotNumbered(*physical, fileClip->u32("SourceMobSlotID")) : nullptr;
            if (physicalSlot && physicalSlot->child("Segment"))
                expect("physical source slot", physicalSlot->child("Segment")->i64("Length"));
        }
    }

    // Composition: no source clip runs past the end of the master slot it shows.
    for (const StoredObject* composition : file.mobs()) {
        if (composition->className != "CompositionMob") continue;
        for (const StoredObject* slot : composition->children("Slots")) {
            const StoredObject* sequence = slot->child("Segment");
            if (!sequence || sequence->className != "Sequence") continue;
            const Rational slotRate = slot->rational("EditRate");
            for (const StoredObject* clip : sequence->children("Components")) {
                if (clip->className != "SourceClip") continue;
                const StoredObject* master = file.mob(clip->mobID("SourceID"));
                const StoredObject* masterSlot = master ? slotNumbered(*master, clip->u32("SourceMobSlotID")) : nullptr;
                // A broken reference is reported here, and the clip is skipped because there is no
                // length to compare it with.
                if (!masterSlot || !masterSlot->child("Segment")) {
                    problems.push_back("composition clip references no master slot");
                    continue;
                }
                const Rational sourceRate = masterSlot->rational("EditRate");
                // What is left of the master slot after the clip's start offset, counted in the
                // master slot's units, which may differ from those of the composition slot.
                const int64_t available = masterSlot->child("Segment")->i64("Length") - clip->i64("StartTime");
                // length / slot rate <= available / source rate, in exact integers.
                const __int128 used = static_cast<__int128>(clip->i64("Length")) * slotRate.denominator *
                                      sourceRate.numerator;
                // Cross-multiplying avoids rounding, and 128 bits leave room for products of three
                // factors. A clip of 48 units at 24/1 against 96000 at 48000/1 gives 2304000 on
                // both sides and passes; 49 units give 2352000 and are reported.
                const __int128 held = static_cast<__int128>(available) * sourceRate.denominator * slotRate.numerator;
                if (used > held)
                    problems.push_back("composition slot " + std::to_string(slot->u32("SlotID")) + " clip of " +
                                       master->string("Name") + " lasts " + std::to_string(clip->i64("Length")) +
                                       " units at " + std::to_string(slotRate.numerator) + "/" +
                                       std::to_string(slotRate.denominator) + " from " +
                                       std::to_string(clip->i64("StartTime")) + ", past its media's " +
                                       std::to_string(masterSlot->child("Segment")->i64("Length")));
            }
        }
    }
    return problems;
}

// Empties the folder before creating it, so files of an earlier run cannot affect a test. Two
// callers using the same name would delete each other's files. The folder lies under the current
// directory and is not removed here afterwards.
std::string scratchFolder(const std::string& name)
{
    const auto folder = std::filesystem::current_path() / ("aaf_scratch_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

}  // namespace aaf_test
