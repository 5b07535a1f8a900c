// Audio lanes (so that clips playing at the same time never share a track), the split of
// overlapping audio into overflow lanes, and the unresolved ("iffy") files: movies of one
// camera group that overlap in time, with the automatic allocation that resolves them.

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "define/log.h"
#include "define/utils.h"
#include "sync/interval_index.h"
#include "sync/sync_scratch.h"
#include "vantor.h"

using sync_timecode::Time;

namespace {

// Means "no overlap found"; it can never be a real position in a lane.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Where a file lies on the axis the lane and iffy tests compare: the date positions for
// the date sync, the timecode range otherwise. None when it cannot be told here.
std::optional<vantor_sync::RealInterval> timelineRange(const SyncScratch* scratch,
                                                       const std::map<std::string, Time>& datePositions,
                                                       const MediaFileInfo* file)
{
    if (!scratch || !file) return std::nullopt;
    const FileTiming* t = scratch->find(file);
    if (!t) return std::nullopt;
    if (scratch->type != SyncType::TC_Date) return t->realRange();
    const auto it = datePositions.find(file->sourceURL);
    // A missing date position gives no range, which sends firstOverlap to its full scan and
    // searchIffyFiles to comparing all pairs.
    if (it == datePositions.end()) return std::nullopt;
    const double s = it->second.toSeconds();
    // Seconds on the date axis: a file placed at 100 s with a length of 20 s gives 100 to 120.
    return vantor_sync::RealInterval{s, s + t->length.toSeconds()};
}

// The first segment of a lane (in lane order) that exact() accepts; the index pre-selects
// when it covers the whole lane.
template <typename Exact>
std::size_t firstOverlap(const VectorSyncFileInfo& lane, const LaneIndex* index,
                         const std::optional<vantor_sync::RealInterval>& range, Exact&& exact)
{
    // Without a range for the file there is nothing to look up, and an index whose count differs
    // from the lane size is out of step with it; both cases fall through to the full scan below.
    if (index && range && index->accounted == lane.size()) {
        if (!(range->start < range->end)) return kNone;  // an empty range shares time with nothing
        std::vector<std::size_t> candidates;
        // Entries are keyed by start only, so the search must reach back by the longest stored
        // range. For a file at 100 to 110 and a longest range of 30, it begins at 70 less the
        // slack: anything that starts earlier has ended by 100.
        const double from = range->start - index->longest - vantor_sync::kOverlapSlack;
        const double to = range->end + vantor_sync::kOverlapSlack;
        for (auto it = index->byStart.lower_bound(from); it != index->byStart.end() && it->first < to; ++it)
            if (it->second.end > range->start - vantor_sync::kOverlapSlack) candidates.push_back(it->second.position);
        // The candidates arrive in order of start time. Sorting them by position makes the result
        // the first hit in lane order, as in the full scan.
        std::sort(candidates.begin(), candidates.end());
        // The slack makes the pre-selection slightly too wide on purpose; exact() has the final
        // say.
        for (std::size_t position : candidates)
            if (exact(lane[position])) return position;
        return kNone;
    }
    for (std::size_t position = 0; position < lane.size(); ++position)
        if (exact(lane[position])) return position;
    return kNone;
}

// Finds the first lane (by index) whose end is unset or not after a position.
class FirstFitLanes {
public:
    // A binary tree in two arrays: node 1 is the root, node n has children 2n and 2n + 1, and lane
    // k is the leaf size_ + k. Each inner node repeats the smaller of its children, so the root
    // tells at once whether any lane fits. The capacity is fixed here, and the caller must never
    // need more lanes than it allows.
    explicit FirstFitLanes(std::size_t capacity)
    {
        while (size_ < capacity) size_ *= 2;
        state_.assign(2 * size_, kClosed);
        end_.assign(2 * size_, Time());
        open(0);
    }

    std::size_t count() const { return count_; }

    // The first lane that fits, opening a new one when none does.
    std::size_t take(const Time& position)
    {
        // The lane is not reserved by this call. The caller has to follow it with setEnd, or the
        // next take may hand out the same lane again.
        if (fits(1, position)) {
            std::size_t node = 1;
            while (node < size_) node = fits(2 * node, position) ? 2 * node : 2 * node + 1;
            return node - size_;
        }
        open(count_);
        return count_ - 1;
    }

    void setEnd(std::size_t lane, const Time& end)
    {
        std::size_t node = size_ + lane;
        state_[node] = kSet;
        end_[node] = end;
        pull(node);
    }

private:
    // The numeric order is used by pull, which compares states as numbers: an unset lane must rank
    // below a set one and a closed one above both.
    enum State : int { kUnset = 0, kSet = 1, kClosed = 2 };

    bool fits(std::size_t node, const Time& position) const
    {
        // An end equal to the position fits, so a segment starting at 10 may follow one that ends
        // at 10 in the same lane.
        return state_[node] == kUnset || (state_[node] == kSet && end_[node] <= position);
    }

    void open(std::size_t lane)
    {
        std::size_t node = size_ + lane;
        state_[node] = kUnset;
        pull(node);
        count_ = std::max(count_, lane + 1);
    }

    void pull(std::size_t node)
    {
        // Starts at the parent of the changed leaf and ends after the root, when the halved index
        // becomes 0. With a single leaf, which is itself the root, the loop does not run.
        for (node /= 2; node >= 1; node /= 2) {
            const std::size_t l = 2 * node;
            const std::size_t r = l + 1;
            // The smaller of the two children: unset before any end, any end before closed.
            const bool takeLeft = state_[l] < state_[r] || (state_[l] == state_[r] && !(end_[r] < end_[l]));
            state_[node] = takeLeft ? state_[l] : state_[r];
            end_[node] = takeLeft ? end_[l] : end_[r];
        }
    }

    std::size_t size_ = 1;
    std::size_t count_ = 0;
    std::vector<int> state_;
    std::vector<Time> end_;
};

}  // namespace

// Files each audio track of the segment's file into a lane named by channel names, group, channel
// count and track index, moving on to a longer key when the file overlaps something already there.
// The segment is taken by value because its track ids are rewritten for every track before a copy
// is stored.
void Vantor::configurationAudioTrack(SyncFileInfo segment, AudioLaneMap& lanes)
{
    const auto file = CHECKED_PTR(segment.fileInfo);
    const std::string base = Join(file->channelNames, "_") + std::to_string(file->groupID);
    const auto range = timelineRange(scratch.get(), datePositions, segment.fileInfo.get());
    // The indexes are kept per lane map, by its address, so the same map object has to be passed
    // for all segments of one run.
    auto* indexes = scratch ? &scratch->laneIndexes[&lanes] : nullptr;

    for (std::size_t i = 0; i < file->audioTracks.size(); ++i) {
        const AudioTrack& track = file->audioTracks[i];
        std::string key = base + "_" + std::to_string(track.channelCount);
        // This suffix can spell the same key as the overflow suffix below: with two stereo tracks,
        // base_2_1 is both the lane of the second track and the first overflow lane of the first.
        // The overlap test therefore applies to whatever lane the key finds.
        if (i >= 1) key += "_" + std::to_string(i);
        segment.audioTrackId = track.sourceTrackID;
        segment.sourceSlotID = track.sourceTrackID;

        if (const auto lane = lanes.find(key); lane != lanes.end()) {
            const LaneIndex* index = nullptr;
            if (indexes)
                if (const auto it = indexes->find(key); it != indexes->end()) index = &it->second;
            const std::size_t hit = firstOverlap(lane->second, index, range, [&](const SyncFileInfo& e) {
                return hasTimelineIntersection(segment.fileInfo, e.fileInfo);
            });
            if (hit != kNone) {
                // The lane just tested is known to be taken, so the search begins one step
                // further. getAudioIffyName lengthens key in place, and the push below relies on
                // that; the returned value is only logged.
                key += "_1";
                const int32_t value = getAudioIffyName(lanes, segment.fileInfo, key);
                LOG_INFO("{} audioTrackID: {} audioGroupID: {} neTrack: {}", file->sourceURL, i + 1, key, value);
            }
        }
        // A fresh key opens a new lane; a key that names a lane (even after an error in the
        // search) never replaces what that lane already holds.
        VectorSyncFileInfo& target = lanes[key];
        target.push_back(segment);
        if (indexes) {
            LaneIndex& index = (*indexes)[key];
            if (index.accounted + 1 == target.size()) {
                if (range && range->start < range->end) {
                    index.byStart.emplace(range->start, LaneIndex::Entry{target.size() - 1, range->end});
                    index.longest = std::max(index.longest, range->end - range->start);
                }
                index.accounted = target.size();
            }
        }
    }
}

// On return, key names the lane to use. The result is 0 when that lane exists and has room, and 1
// when no lane has that key yet or an exception cut the search short. With lanes K and K_1 both
// overlapping, a call with K_1 leaves K_1_1 and returns 1.
int32_t Vantor::getAudioIffyName(AudioLaneMap& lanes, const std::shared_ptr<MediaFileInfo>& file, std::string& key)
{
    try {
        const auto f = CHECKED_PTR(file);
        const auto range = timelineRange(scratch.get(), datePositions, file.get());
        auto* indexes = scratch ? &scratch->laneIndexes[&lanes] : nullptr;
        // Walks the chain key, key_1, key_1_1 ... to the first lane where the file overlaps nothing.
        while (true) {
            const auto lane = lanes.find(key);
            if (lane == lanes.end()) return 1;
            const LaneIndex* index = nullptr;
            if (indexes)
                if (const auto it = indexes->find(key); it != indexes->end()) index = &it->second;
            const std::size_t hit = firstOverlap(lane->second, index, range, [&](const SyncFileInfo& e) {
                return hasTimelineIntersection(file, e.fileInfo);
            });
            if (hit == kNone) return 0;
            // Every round lengthens the key and the map is finite, so the walk ends. The lane
            // iterator still refers to the lane that was tested, which the log line needs.
            key += "_1";
            LOG_INFO("{} overlapping {} ", f->sourceURL, CHECKED_PTR(lane->second[hit].fileInfo)->sourceURL);
        }
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return 1;
}

// Splits every audio track into lanes without overlaps by first fit over the start times. Lane 0
// stays in the track's place and the others become new tracks at the end of the list.
void Vantor::separateOverlappingSegments()
{
    VectorSyncFileInfos overflow;
    for (auto& track : syncInfo.audioSyncTracks) {
        // First fit needs ascending starts. The path and track id break ties, so the split does
        // not depend on the order in which equal starts came in.
        std::stable_sort(track.begin(), track.end(), [](const SyncFileInfo& a, const SyncFileInfo& b) {
            if (!(a.exactStartPos == b.exactStartPos)) return a.exactStartPos < b.exactStartPos;
            const std::string& ua = CHECKED_PTR(a.fileInfo)->sourceURL;
            const std::string& ub = CHECKED_PTR(b.fileInfo)->sourceURL;
            if (ua != ub) return ua < ub;
            return a.audioTrackId < b.audioTrackId;
        });
        std::vector<VectorSyncFileInfo> lanes(1);
        // Each segment opens at most one lane, so the track size plus one is always enough.
        FirstFitLanes fit(track.size() + 1);
        for (auto& s : track) {
            // A segment without a positive length occupies no time: it stays in lane 0 and leaves
            // the lane ends unchanged.
            std::size_t k = 0;
            if (Time() < s.exactLength) {
                // For segments 0 to 10, 5 to 15 and 10 to 20, the first takes lane 0, the second
                // finds it busy until 10 and opens lane 1, and the third returns to lane 0.
                k = fit.take(s.exactStartPos);
                if (k >= lanes.size()) lanes.resize(k + 1);
                fit.setEnd(k, s.exactStartPos + s.exactLength);
            }
            lanes[k].push_back(std::move(s));
        }
        track = std::move(lanes[0]);
        for (std::size_t k = 1; k < lanes.size(); ++k) overflow.push_back(std::move(lanes[k]));
    }
    // Appended after the loop, because growing audioSyncTracks inside it could invalidate the
    // track reference and would send the new lanes through the split again.
    for (auto& lane : overflow) syncInfo.audioSyncTracks.push_back(std::move(lane));
}

// Collects, per group id, the movies that overlap an earlier one by path in the same video track.
// The date sync compares all files of the track; other types compare only files with timecode that
// share a sync group of at least two.
void Vantor::searchIffyFiles(SyncType type)
{
    const bool anyMovies = type == SyncType::TC_Date;
    for (auto& track : syncInfo.videoSyncTracks) {
        // Path order decides which file of an overlapping pair is reported, so it must hold until
        // the pairs have been tested; the sort at the end of the loop restores the order by start.
        std::stable_sort(track.begin(), track.end(), [](const SyncFileInfo& a, const SyncFileInfo& b) {
            return CHECKED_PTR(a.fileInfo)->sourceURL < CHECKED_PTR(b.fileInfo)->sourceURL;
        });
        const std::size_t n = track.size();

        // Pairs whose ranges may overlap, found by a sweep over their starts.
        std::vector<std::pair<vantor_sync::RealInterval, std::size_t>> ranges;
        ranges.reserve(n);
        std::vector<std::size_t> unknown;  // files the sweep cannot place: compared with everything
        for (std::size_t i = 0; i < n; ++i) {
            const auto range = timelineRange(scratch.get(), datePositions, track[i].fileInfo.get());
            if (!range)
                unknown.push_back(i);
            else if (range->start < range->end)
                ranges.push_back({*range, i});
        }
        std::vector<std::vector<std::size_t>> later(n);
        // One file without a range is enough to drop the sweep for the whole track.
        if (unknown.empty()) {
            std::stable_sort(ranges.begin(), ranges.end(),
                             [](const auto& a, const auto& b) { return a.first.start < b.first.start; });
            for (std::size_t a = 0; a < ranges.size(); ++a) {
                const double end = ranges[a].first.end + vantor_sync::kOverlapSlack;
                // Starts are ascending, so the first one at or past the end stops the inner loop:
                // no later range can overlap this one either.
                for (std::size_t b = a + 1; b < ranges.size() && ranges[b].first.start < end; ++b) {
                    // The sweep meets pairs in start order; min and max turn them back into path
                    // order, so a pair is always stored under its earlier path.
                    const std::size_t i = std::min(ranges[a].second, ranges[b].second);
                    const std::size_t j = std::max(ranges[a].second, ranges[b].second);
                    later[i].push_back(j);
                }
            }
            for (auto& list : later) std::sort(list.begin(), list.end());
        } else {
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j) later[i].push_back(j);
        }

        for (std::size_t i = 0; i < n; ++i) {
            const auto& nFile = track[i].fileInfo;
            if (!anyMovies) {
                if (HasNoTimecode(*CHECKED_PTR(nFile))) continue;
                const auto group = nFile->syncGroup.lock();
                if (!group || group->group.size() <= 1) continue;
            }
            for (std::size_t j : later[i]) {
                const auto& pFile = track[j].fileInfo;
                if (!anyMovies) {
                    if (HasNoTimecode(*CHECKED_PTR(pFile))) continue;
                    if (pFile->syncGroup.lock() != nFile->syncGroup.lock()) continue;
                }
                // The later path is the one reported, once for each earlier file it overlaps. If
                // A, B and C of one group all overlap, the list reads B, C, C. Entries are added
                // to what iffyMap already holds.
                if (hasTimelineIntersection(nFile, pFile)) iffyMap[pFile->groupID].push_back(pFile->sourceURL);
            }
        }
        std::stable_sort(track.begin(), track.end(), [](const SyncFileInfo& a, const SyncFileInfo& b) {
            return a.exactStartPos < b.exactStartPos;
        });
    }
    syncInfo.iffyFiles = getIffyGroups();
}

MapIffyGroups Vantor::getIffyGroups() const
{
    return iffyMap;
}

// Spreads the files listed under each group over new sync groups. Returns 0 when done or when
// there was nothing to do, and -1 after an exception, in which case the groups changed so far stay
// changed.
int Vantor::resolveIffy(const MapIffyGroups& iffyGroups)
{
    try {
        if (iffyGroups.empty()) return 0;
        settleLinks();
        std::lock_guard lock(fileMapMutex);
        for (const auto& [group, paths] : iffyGroups) {
            std::vector<int> newGroups;
            for (const std::string& path : paths) {
                const auto file = getFileInfo(path);
                if (!file) continue;
                // The first known file of the list always gets a new group, which the following
                // files then try to join. Its id is read after createNewSyncGroup, since that call
                // is expected to change it.
                if (newGroups.empty()) {
                    createNewSyncGroup(path);
                    newGroups.push_back(file->groupID);
                    continue;
                }
                // A copy, because newGroups may grow inside the loop: that would invalidate its
                // iterators and offer the file the group just made for it.
                const std::vector<int> tries = newGroups;
                for (int g : tries) {
                    // An empty result counts as accepted and ends the search. After a refusal the
                    // file gets a new group at once, and the remaining ids in the copy are still
                    // tried.
                    if (setGroupID(path, g, false).empty()) break;
                    createNewSyncGroup(path);
                    newGroups.push_back(file->groupID);
                }
            }
        }
        return 0;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return -1;
}
