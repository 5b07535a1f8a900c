// The segments of the sync types other than TC, and the last steps of every sync: seconds,
// segment identifiers and the segments of each layout group.

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "define/log.h"
#include "sync/sync_scratch.h"
#include "vantor.h"

using sync_timecode::Time;

std::string Vantor::rationalToString(const Time& time)
{
    // The exact numerator and denominator, never rounded seconds, so keys built from this text do
    // not depend on floating-point rounding: value 1001 at scale 24000 gives "1001/24000".
    return std::to_string(time.value()) + "/" + std::to_string(time.scale());
}

// The timeline position is part of the key, so the same piece has one key while makeTimecodeLayout
// works in time of day and another once it is placed. Nothing here tells video from audio;
// finishSyncInfo adds a suffix for that.
std::string Vantor::segmentKey(const SyncFileInfo& segment)
{
    return CHECKED_PTR(segment.fileInfo)->sourceURL + "|" + rationalToString(segment.exactStartPos) + "|" +
           rationalToString(segment.exactSourceIn) + "|" + rationalToString(segment.exactLength);
}

// Takes no lock itself; removeFiles, cancelSync and the destructor call it holding fileMapMutex.
// syncInfo.setting is left as it is, and so are the files' own groupID and videoTrackNum.
void Vantor::clearSyncInfo()
{
    syncInfo.exactStartTime = Time();
    syncInfo.exactLength = Time();
    syncInfo.startTime = 0;
    syncInfo.length = 0;
    syncInfo.groupCounter = 0;
    syncInfo.videoSyncTracks.clear();
    syncInfo.audioSyncTracks.clear();
    syncInfo.fileInfoMap.clear();
    syncInfo.syncMap.clear();
    syncInfo.layoutGroups.clear();
    syncInfo.iffyFiles.clear();
}

// Positions must exist before this runs: TC_Date reads datePositions, filled by makeDateLayout,
// and the other types read the sync groups' exactPosition, set by runSyncGroups. Each file is
// placed whole; unlike in the timecode layout, overlapping video clips are not cut.
void Vantor::placeSegments(SyncType type)
{
    // Two separate maps, so that camera audio and audio files never share a lane and the camera
    // lanes can be put first below.
    AudioLaneMap fileLanes;
    AudioLaneMap cameraLanes;
    std::map<int16_t, std::size_t> trackOfGroup;

    for (const auto& entry : importOrder) {
        const auto f = CHECKED_PTR(entry);
        const FileTiming& t = scratch->files[scratch->index.at(entry.get())];
        SyncFileInfo s;
        s.fileInfo = entry;
        s.exactLength = t.length;
        s.exactStartTime = t.start;
        s.exactSourceIn = Time();
        if (type == SyncType::TC_Date) {
            s.exactStartPos = datePositions.at(f->sourceURL);
        } else {
            const auto group = CHECKED_PTR(f->syncGroup.lock());
            // Keeps the file's real offset inside its group: a group starting at 3600 s and placed
            // at 100 s puts a file that starts at 3610 s at 110 s.
            s.exactStartPos = group->exactPosition + (s.exactStartTime - group->exactStart);
        }

        if (f->fileType == MediaFileType::Audio) {
            configurationAudioTrack(s, fileLanes);
            continue;
        }
        s.sourceSlotID = 1;
        // One video track per groupID, in order of first appearance: files of groups 3, 1, 3 go to
        // tracks 0, 1, 0. emplace leaves an existing entry alone, so the size passed in counts
        // only for a new group. The index is 0-based, videoTrackNum 1-based.
        auto [it, fresh] = trackOfGroup.emplace(f->groupID, syncInfo.videoSyncTracks.size());
        if (fresh) syncInfo.videoSyncTracks.emplace_back();
        syncInfo.videoSyncTracks[it->second].push_back(s);
        f->videoTrackNum = static_cast<int32_t>(it->second) + 1;
        if (setting.keepCameraAudio) configurationAudioTrack(s, cameraLanes);
    }

    for (auto& [key, lane] : cameraLanes) syncInfo.audioSyncTracks.push_back(std::move(lane));
    for (auto& [key, lane] : fileLanes) syncInfo.audioSyncTracks.push_back(std::move(lane));

    searchIffyFiles(type);
    // Sorting waits until all segments are in their lanes, because a LaneIndex entry refers to a
    // segment by its place in the lane. Segments at the same position keep their relative order.
    for (auto& track : syncInfo.audioSyncTracks)
        std::stable_sort(track.begin(), track.end(), [](const SyncFileInfo& a, const SyncFileInfo& b) {
            return a.exactStartPos < b.exactStartPos;
        });
}

namespace {

// A template because SyncGroup and LayoutGroup both carry these fields. The seconds are only
// derived values, so this must run after the last change to the exact ones.
template <typename G>
void toSeconds(G& group)
{
    group.startTime = group.exactStart.toSeconds();
    group.endTime = group.exactEnd.toSeconds();
    group.length = group.exactLength.toSeconds();
    group.startPos = group.exactPosition.toSeconds();
}

void segmentSeconds(SyncFileInfo& s)
{
    s.sourceIn = s.exactSourceIn.toSeconds();
    s.startTime = s.exactStartTime.toSeconds();
    s.length = s.exactLength.toSeconds();
    s.startPos = s.exactStartPos.toSeconds();
}

// Exclusive ends: ranges that only touch do not overlap.
bool rangesMeet(const Time& a, const Time& lengthA, const Time& b, const Time& lengthB)
{
    // For [0, 10) and [10, 15) the second test is 10 < 10, so they do not meet. A zero-length
    // range strictly inside another does: at 5 against [0, 10) both 5 < 10 and 0 < 5 hold.
    return a < b + lengthB && b < a + lengthA;
}

}  // namespace

// Runs once all exact positions are final. Seconds and identifiers are filled in before the groups
// receive their segments, since the groups hold copies that later changes to the tracks would not
// reach. Segments are appended, so a second run over the same groups would double them.
void Vantor::finishSyncInfo()
{
    syncInfo.startTime = syncInfo.exactStartTime.toSeconds();
    syncInfo.length = syncInfo.exactLength.toSeconds();
    for (auto& [key, groups] : syncInfo.syncMap)
        for (auto& g : groups) toSeconds(*CHECKED_PTR(g));
    for (auto& g : syncInfo.layoutGroups) toSeconds(*CHECKED_PTR(g));
    for (auto& track : syncInfo.videoSyncTracks)
        for (auto& s : track) {
            segmentSeconds(s);
            // The suffix keeps identifiers apart when a clip's picture and its camera audio cover
            // the same range; audio tracks of one file differ by their track id.
            s.segmentId = segmentKey(s) + "|v";
        }
    for (auto& track : syncInfo.audioSyncTracks)
        for (auto& s : track) {
            segmentSeconds(s);
            s.segmentId = segmentKey(s) + "|a" + std::to_string(s.audioTrackId);
        }

    auto& groups = syncInfo.layoutGroups;
    if (groups.empty()) return;
    // Video tracks are visited before audio tracks, which fixes the order of the segments in each
    // group.
    const auto forEachSegment = [&](auto&& visit) {
        for (const auto* tracks : {&syncInfo.videoSyncTracks, &syncInfo.audioSyncTracks})
            for (const auto& track : *tracks)
                for (const auto& s : track) visit(s);
    };

    if (syncInfo.setting.syncType != SyncType::TC) {
        // A segment belongs to the groups that list its file.
        std::unordered_map<const MediaFileInfo*, std::vector<std::size_t>> groupsOf;
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (const auto& m : groups[g]->group) {
                auto& list = groupsOf[m.get()];
                // g only rises, so comparing with the last entry is enough to keep a file listed
                // twice in one group from receiving its segments twice.
                if (list.empty() || list.back() != g) list.push_back(g);
            }
        forEachSegment([&](const SyncFileInfo& s) {
            const auto it = groupsOf.find(s.fileInfo.get());
            if (it == groupsOf.end()) return;
            for (std::size_t g : it->second) groups[g]->segments.push_back(s);
        });
        return;
    }

    // Type TC: a segment belongs to the groups its timeline range meets. The groups follow
    // each other without overlapping, so their starts and ends both rise and a binary search
    // finds the first candidate; any other shape falls back to trying every group.
    bool ordered = true;
    for (std::size_t g = 1; g < groups.size() && ordered; ++g) {
        const LayoutGroup& prev = *groups[g - 1];
        const LayoutGroup& cur = *groups[g];
        // The binary search needs rising ends, and the walk after it needs rising starts to stop
        // early. Groups [0, 10) and [2, 5) fail on the ends, 10 against 5, and take the slow path.
        ordered = prev.exactPosition <= cur.exactPosition &&
                  prev.exactPosition + prev.exactLength <= cur.exactPosition + cur.exactLength &&
                  Time() <= prev.exactLength;
    }
    std::vector<std::unordered_set<const MediaFileInfo*>> members(groups.size());
    // Pointers into the track vectors; they stay valid because the tracks are not changed again
    // before the copies are made below.
    std::vector<std::vector<const SyncFileInfo*>> placed(groups.size());
    const auto join = [&](std::size_t g, const SyncFileInfo& s) { placed[g].push_back(&s); };
    forEachSegment([&](const SyncFileInfo& s) {
        if (!ordered) {
            for (std::size_t g = 0; g < groups.size(); ++g)
                if (rangesMeet(s.exactStartPos, s.exactLength, groups[g]->exactPosition, groups[g]->exactLength))
                    join(g, s);
            return;
        }
        // With groups [0, 10), [10, 20) and [30, 40), a segment from 12 to 32 skips the first,
        // whose end 10 is not after 12, then joins the second and the third, which starts at 30,
        // before 32.
        auto first = std::partition_point(groups.begin(), groups.end(), [&](const std::shared_ptr<LayoutGroup>& g) {
            return g->exactPosition + g->exactLength <= s.exactStartPos;
        });
        const Time end = s.exactStartPos + s.exactLength;
        for (auto it = first; it != groups.end() && (*it)->exactPosition < end; ++it)
            if (rangesMeet(s.exactStartPos, s.exactLength, (*it)->exactPosition, (*it)->exactLength))
                join(static_cast<std::size_t>(it - groups.begin()), s);
    });
    for (std::size_t g = 0; g < groups.size(); ++g) {
        LayoutGroup& group = *groups[g];
        for (const auto& m : group.group) members[g].insert(m.get());
        for (const SyncFileInfo* s : placed[g]) {
            group.segments.push_back(*s);
            // makeTimecodeLayout leaves the groups' file lists empty, so they are filled here. The
            // set admits a file once, however many video pieces and audio tracks it has in the
            // group.
            if (members[g].insert(s->fileInfo.get()).second) group.group.push_back(s->fileInfo);
        }
    }
}
