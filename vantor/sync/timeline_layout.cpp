// Timeline positions: the interval layout, the timecode layout with its lanes (type TC),
// the date layout (TC_Date) and the back-to-back run of sync groups (the other types).

#include "sync/timeline_layout.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "define/log.h"
#include "sync/sync_scratch.h"
#include "vantor.h"

using sync_timecode::Rate;
using sync_timecode::Time;

namespace {

constexpr int64_t kDaySeconds = 86400;

}  // namespace

// Division truncates toward zero, so a negative time leaves a negative remainder that needs one
// more day: -1 s gives 0 days, then 86399 s. 90000 s gives 1 day and 3600 s. Only whole days are
// subtracted, so fractions of a second stay exact.
Time timeOfDay(const Time& t)
{
    const int64_t whole = t.value() / t.scale();
    const int64_t days = whole / kDaySeconds;
    Time r = t - Time(days * kDaySeconds, 1);
    if (r < Time()) r += Time(kDaySeconds, 1);
    return r;
}

int64_t wrapFramesToDay(int64_t frames, const Rate& rate)
{
    if (!rate.isValid()) throw std::invalid_argument("invalid daily timecode rate");
    int64_t perDay = static_cast<int64_t>(rate.nominalFPS) * kDaySeconds;
    // Drop-frame skips frame numbers in each minute except every tenth, which is 1296 minutes a
    // day. At nominal 30 that is 2 x 1296 = 2592 fewer than 2592000, so 2589408 frames.
    if (rate.isDF) perDay -= static_cast<int64_t>(rate.nominalFPS / 15) * 1296;
    int64_t wrapped = frames % perDay;
    // The remainder takes the sign of frames: -1 becomes the last frame of the day, perDay - 1.
    if (wrapped < 0) wrapped += perDay;
    return wrapped;
}

// Two passes: the first merges the sorted timed spans into groups, the second gives the groups
// their positions and appends the untimed spans. Results are stored by input index, so the caller
// can match positions[i] to spans[i].
IntervalLayout buildIntervalLayout(const std::vector<SegmentSpan>& spans, bool linearTime)
{
    IntervalLayout layout;
    layout.positions.assign(spans.size(), Time());
    // Checked for all spans first, untimed ones too, because the merging and the running cursor
    // below rely on ends never lying before starts.
    for (const auto& span : spans)
        if (span.duration < Time()) throw std::invalid_argument("negative media duration");

    std::vector<std::size_t> timed;
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (spans[i].timed) timed.push_back(i);
    // Indices are sorted rather than spans, which keeps the way back to the input order. Spans
    // with equal starts stay in input order, and so do their entries in members.
    std::stable_sort(timed.begin(), timed.end(),
                     [&](std::size_t a, std::size_t b) { return spans[a].start < spans[b].start; });

    for (std::size_t i : timed) {
        const SegmentSpan& span = spans[i];
        if (!layout.groups.empty()) {
            LayoutInterval& last = layout.groups.back();
            // Touching is enough to join: [0, 10) followed by [10, 15) becomes one group of length
            // 15. Comparing with the last group alone suffices because the starts rise.
            if (span.start <= last.start + last.length) {
                const Time reach = span.start + span.duration - last.start;
                // The length only grows. A span from 2 to 5 inside a group of length 10 has a
                // reach of 5 and must not shorten it.
                if (last.length < reach) last.length = reach;
                last.members.push_back(i);
                continue;
            }
        }
        layout.groups.push_back({span.start, Time(), span.duration, {i}});
    }

    Time cursor;
    if (!layout.groups.empty()) {
        layout.start = layout.groups.front().start;
        const LayoutInterval& last = layout.groups.back();
        // Each group starts after the end of the one before, so the last group's end is the latest
        // of all. If the whole stretch exceeds 86400 s, the groups go back to back even when
        // linear time was asked for.
        const bool linear = linearTime && last.start + last.length - layout.start <= Time(kDaySeconds, 1);
        for (LayoutInterval& group : layout.groups) {
            // Groups 100 to 110 and 150 to 160 land at 0 and 50 in linear mode, at 0 and 10
            // otherwise. Inside a group the real offsets are kept in both modes.
            group.position = linear ? group.start - layout.start : cursor;
            for (std::size_t i : group.members) layout.positions[i] = group.position + (spans[i].start - group.start);
            cursor = group.position + group.length;
        }
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].timed) continue;
        // Untimed spans continue from the end of the last timed group, in input order, each as a
        // group of its own; without timed spans they start at 0.
        layout.positions[i] = cursor;
        layout.groups.push_back({Time(), cursor, spans[i].duration, {i}});
        cursor += spans[i].duration;
    }
    layout.end = cursor;
    return layout;
}

// ---------------------------------------------------------------------------------------
// Timecode layout (type TC)

namespace {

// groupID, kind (0 video, 1 camera audio, 2 audio file), audio track index, codec text,
// sample rate, bit depth, channel count.
using TimecodeLaneKey = std::tuple<int16_t, int32_t, int32_t, std::string, int32_t, int32_t, int32_t>;

// A video lane: a later clip hides the part of an earlier clip it overlaps. Segments are
// kept by position; the lane's list order is the order the original clips arrived in,
// each clip's remaining pieces in time order, as if every insertion rebuilt the list.
struct VideoLane {
    struct Piece {
        SyncFileInfo segment;
        // Number of the insertion that brought the clip in; pieces cut from one clip share it,
        // which lets ordered() put them back together.
        std::size_t origin = 0;
    };
    // Keyed by the piece's exactStartPos. A multimap, because a zero-length clip can share its
    // start with another piece: placed at 5 inside [0, 10), it splits that clip, and the second
    // half also starts at 5.
    std::multimap<Time, Piece> byStart;
    std::vector<Piece> literal;  // used instead of byStart once a negative length shows up
    bool literalMode = false;
    std::size_t nextOrigin = 0;

    static bool overlaps(const SyncFileInfo& x, const Time& a, const Time& e)
    {
        const Time xs = x.exactStartPos;
        const Time xe = xs + x.exactLength;
        return xs < e && a < xe;
    }

    // The pieces of x left around [a, e): before a, and after e.
    static void cut(const SyncFileInfo& x, const Time& a, const Time& e, std::vector<SyncFileInfo>& out)
    {
        const Time xs = x.exactStartPos;
        const Time xe = xs + x.exactLength;
        if (xs < a) {
            SyncFileInfo head = x;
            head.exactLength = a - xs;
            out.push_back(head);
        }
        if (e < xe) {
            SyncFileInfo tail = x;
            // The source in-point moves along with the cut. A clip at 10 of length 10, covered
            // from 13 to 16, leaves a head at 10 of length 3 and a tail at 16 of length 4 whose
            // source starts 6 later. A fully covered clip leaves nothing.
            tail.exactSourceIn = x.exactSourceIn + (e - xs);
            tail.exactStartPos = e;
            tail.exactLength = xe - e;
            out.push_back(tail);
        }
    }

    std::vector<Piece> ordered() const
    {
        if (literalMode) return literal;
        std::vector<Piece> pieces;
        pieces.reserve(byStart.size());
        for (const auto& [start, piece] : byStart) pieces.push_back(piece);
        // The map is in time order; sorting by origin first restores arrival order, with the
        // pieces of one clip in time order.
        std::sort(pieces.begin(), pieces.end(), [](const Piece& p, const Piece& q) {
            if (p.origin != q.origin) return p.origin < q.origin;
            return p.segment.exactStartPos < q.segment.exactStartPos;
        });
        return pieces;
    }

    // The new clip goes in whole, and what it overlaps is cut around it, so the caller's order of
    // insertion decides which clip stays visible.
    void insert(const SyncFileInfo& n)
    {
        const Time a = n.exactStartPos;
        const Time e = a + n.exactLength;
        if (!literalMode && n.exactLength < Time()) {
            // ordered() reads the map only while literalMode is false, so the copy must be taken
            // before the map is cleared and the flag set. The lane never switches back.
            literal = ordered();
            byStart.clear();
            literalMode = true;
        }
        const std::size_t origin = nextOrigin++;
        if (literalMode) {
            std::vector<Piece> rebuilt;
            rebuilt.reserve(literal.size() + 2);
            for (const Piece& x : literal) {
                if (!overlaps(x.segment, a, e)) {
                    rebuilt.push_back(x);
                    continue;
                }
                std::vector<SyncFileInfo> pieces;
                cut(x.segment, a, e, pieces);
                // The pieces take the place of the clip they came from and keep its origin, so the
                // list order survives the rebuild.
                for (auto& p : pieces) rebuilt.push_back({std::move(p), x.origin});
            }
            rebuilt.push_back({n, origin});
            literal = std::move(rebuilt);
            return;
        }

        // No two kept segments overlap, so only the last segments starting before a (all
        // at one position) can reach into n from the left.
        std::vector<std::multimap<Time, Piece>::iterator> hit;
        auto it = byStart.lower_bound(a);
        if (it != byStart.begin()) {
            const Time before = std::prev(it)->first;
            for (auto back = std::prev(it);; --back) {
                // Going left ends at the first start earlier than the nearest one. The test for
                // begin() below is needed because an iterator must not be decremented past it.
                if (back->first < before) break;
                if (overlaps(back->second.segment, a, e)) hit.push_back(back);
                if (back == byStart.begin()) break;
            }
        }
        for (; it != byStart.end() && it->first < e; ++it)
            if (overlaps(it->second.segment, a, e)) hit.push_back(it);
        // Overlaps are collected first and cut afterwards, so the search never meets pieces it has
        // just added. Erasing or adding an element leaves the other multimap iterators valid; the
        // piece is copied out because the erase destroys it.
        for (auto h : hit) {
            const Piece x = h->second;
            byStart.erase(h);
            std::vector<SyncFileInfo> pieces;
            cut(x.segment, a, e, pieces);
            for (auto& p : pieces) {
                // Read before the move on the next line, which may leave p without its value.
                const Time key = p.exactStartPos;
                byStart.emplace(key, Piece{std::move(p), x.origin});
            }
        }
        byStart.emplace(a, Piece{n, origin});
    }
};

struct TimecodeLane {
    VideoLane video;
    VectorSyncFileInfo list;  // audio lanes, and the final list of a video lane
};

}  // namespace

// Builds lanes in time of day, cuts overlapping video, then turns the distinct ranges into spans
// and replaces each time of day by its timeline position. The layout groups are created without
// files or segments; finishSyncInfo fills them by range.
void Vantor::makeTimecodeLayout()
{
    // Null when the file has no entry in creationDates, an empty optional when it has one without
    // a usable date; both count as undated.
    const auto dateOf = [&](const std::shared_ptr<MediaFileInfo>& f) -> const std::optional<ParsedDateTime>* {
        const auto it = creationDates.find(f->sourceURL);
        return it == creationDates.end() ? nullptr : &it->second;
    };
    const auto hasDate = [&](const std::shared_ptr<MediaFileInfo>& f) {
        const auto* d = dateOf(f);
        return d && d->has_value();
    };

    VectorInfo files = importOrder;
    // This order decides what is visible in a video lane, since a later insertion hides an earlier
    // one: undated clips go in first, then dated ones from oldest to newest, so the newest ends up
    // on top. File name and path settle ties, so that import order does not.
    std::stable_sort(files.begin(), files.end(),
                     [&](const std::shared_ptr<MediaFileInfo>& a, const std::shared_ptr<MediaFileInfo>& b) {
                         if (a->groupID != b->groupID) return a->groupID < b->groupID;
                         const bool da = hasDate(a);
                         const bool db = hasDate(b);
                         if (da != db) return !da;
                         if (da) {
                             const Time& ia = (*dateOf(a))->utcInstant;
                             const Time& ib = (*dateOf(b))->utcInstant;
                             if (!(ia == ib)) return ia < ib;
                         }
                         if (a->file != b->file) return a->file < b->file;
                         return a->sourceURL < b->sourceURL;
                     });

    // The map order becomes the track order: by groupID, and within a group video, then camera
    // audio, then audio files.
    std::map<TimecodeLaneKey, TimecodeLane> lanes;
    std::vector<std::pair<TimecodeLaneKey, SyncFileInfo>> independent;
    std::unordered_map<const MediaFileInfo*, bool> timedFile;

    const auto place = [&](const TimecodeLaneKey& key, const SyncFileInfo& s, bool timed) {
        if (!timed) {
            independent.emplace_back(key, s);
            return;
        }
        TimecodeLane& lane = lanes[key];
        // Only video lanes cut overlaps; audio segments are kept whole even where they overlap.
        if (std::get<1>(key) != 0)
            lane.list.push_back(s);
        else
            lane.video.insert(s);
    };

    for (const auto& entry : files) {
        const auto f = CHECKED_PTR(entry);
        const FileTiming& t = scratch->files[scratch->index.at(entry.get())];
        SyncFileInfo s;
        s.fileInfo = entry;
        s.exactStartTime = t.start;
        s.exactLength = t.length;
        s.exactSourceIn = Time();
        s.sourceSlotID = 1;
        const auto* date = dateOf(entry);
        const bool dated = date && date->has_value();
        // Either source is enough here, and timecode wins over the date. exactStartTime stays the
        // file's own start even when the position comes from the date.
        const bool timed = t.timed || dated;
        timedFile[entry.get()] = timed;
        if (t.timed) {
            s.exactStartPos = timeOfDay(t.start);
        } else if (dated) {
            s.exactStartPos = (*date)->localTimeOfDay;
        } else {
            s.exactStartPos = Time();
            LOG_WARN("No timecode or usable date; append independently: {}", f->sourceURL);
        }

        if (f->fileType == MediaFileType::Movie) place({f->groupID, 0, 0, std::string(), 0, 0, 0}, s, timed);
        if (f->fileType == MediaFileType::Audio || setting.keepCameraAudio) {
            const int32_t kind = f->fileType == MediaFileType::Audio ? 2 : 1;
            // One segment per audio track. Index and format are both in the key, so a group whose
            // first track is 48000 Hz in some files and 96000 Hz in others gets two lanes for it.
            for (std::size_t i = 0; i < f->audioTracks.size(); ++i) {
                const AudioTrack& track = f->audioTracks[i];
                SyncFileInfo a = s;
                a.audioTrackId = track.sourceTrackID;
                a.sourceSlotID = track.sourceTrackID;
                place({f->groupID, kind, static_cast<int32_t>(i), track.codecName + ":" + track.fourCC,
                       track.sampleRate, track.bitDepth, track.channelCount},
                      a, timed);
            }
        }
    }

    for (auto& [key, lane] : lanes) {
        if (std::get<1>(key) != 0) continue;
        for (auto& piece : lane.video.ordered()) lane.list.push_back(std::move(piece.segment));
    }
    // Untimed segments join after the cutting is done, so their placeholder position 0 cannot hide
    // a timed clip or be hidden. This may create a lane that holds nothing else.
    for (auto& [key, s] : independent) lanes[key].list.push_back(std::move(s));

    // One span per distinct file range.
    std::vector<SegmentSpan> spans;
    std::unordered_map<std::string, std::size_t> spanOf;
    std::vector<std::vector<std::size_t>> spanIndex;
    spanIndex.reserve(lanes.size());
    for (auto& [key, lane] : lanes) {
        std::vector<std::size_t>& indices = spanIndex.emplace_back();
        indices.reserve(lane.list.size());
        for (const SyncFileInfo& s : lane.list) {
            // Picture and audio of an uncut file have the same key and share one span. For an
            // untimed file this keeps them together; as separate spans they would be laid out one
            // after the other.
            const auto [it, fresh] = spanOf.emplace(segmentKey(s), spans.size());
            if (fresh) spans.push_back({s.exactStartPos, s.exactLength, timedFile[s.fileInfo.get()]});
            indices.push_back(it->second);
        }
    }

    const IntervalLayout layout = buildIntervalLayout(spans, setting.isLinearTimeMode);
    syncInfo.exactStartTime = layout.start;
    syncInfo.exactLength = layout.end;
    for (const LayoutInterval& group : layout.groups) {
        auto placed = std::make_shared<LayoutGroup>();
        placed->exactStart = group.start;
        placed->exactEnd = group.start + group.length;
        placed->exactLength = group.length;
        placed->exactPosition = group.position;
        syncInfo.layoutGroups.push_back(std::move(placed));
    }

    std::size_t laneNumber = 0;
    for (auto& [key, lane] : lanes) {
        const std::vector<std::size_t>& indices = spanIndex[laneNumber++];
        // Must come before the sort: indices follows the list order of the moment the spans were
        // collected. The outer loop likewise relies on lanes having gained no key since then.
        for (std::size_t k = 0; k < lane.list.size(); ++k) lane.list[k].exactStartPos = layout.positions[indices[k]];
        std::stable_sort(lane.list.begin(), lane.list.end(), [](const SyncFileInfo& a, const SyncFileInfo& b) {
            return a.exactStartPos < b.exactStartPos;
        });
        if (std::get<1>(key) == 0) {
            const int32_t trackNumber = static_cast<int32_t>(syncInfo.videoSyncTracks.size()) + 1;
            // A clip hidden completely has no piece left in the list, so its videoTrackNum is not
            // changed here.
            for (const SyncFileInfo& s : lane.list) CHECKED_PTR(s.fileInfo)->videoTrackNum = trackNumber;
            syncInfo.videoSyncTracks.push_back(std::move(lane.list));
        } else {
            syncInfo.audioSyncTracks.push_back(std::move(lane.list));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Date layout (type TC_Date)

void Vantor::makeDateLayout()
{
    // The earliest local day among the usable dates becomes day 0 of the layout axis.
    std::optional<int64_t> firstDay;
    for (const auto& [url, date] : creationDates)
        if (date && (!firstDay || date->localDay < *firstDay)) firstDay = date->localDay;

    std::vector<SegmentSpan> spans;
    spans.reserve(importOrder.size());
    for (const auto& entry : importOrder) {
        const auto f = CHECKED_PTR(entry);
        const FileTiming& t = scratch->files[scratch->index.at(entry.get())];
        const auto it = creationDates.find(f->sourceURL);
        const std::optional<ParsedDateTime> date = it == creationDates.end() ? std::nullopt : it->second;
        if (date) {
            // The date supplies the day, the timecode the time within it when there is one. A file
            // two days after the first at 36000 s lands at 172800 + 36000 = 208800 s. firstDay is
            // set whenever date is, as both come from creationDates.
            Time position = t.timed ? timeOfDay(t.start) : date->localTimeOfDay;
            position += Time(sync_timecode::checkedMultiply(date->localDay - *firstDay, kDaySeconds), 1);
            spans.push_back({position, t.length, true});
        } else {
            // Without a date the file counts as untimed even if it has timecode, because its day
            // is unknown; the timecode layout would still place it.
            spans.push_back({Time(), t.length, false});
        }
    }

    const IntervalLayout layout = buildIntervalLayout(spans, setting.isLinearTimeMode);
    syncInfo.exactStartTime = layout.start;
    syncInfo.exactLength = layout.end;
    // One span was pushed per file, in import order, so the indices match here and for
    // group.members below. placeSegments reads these positions.
    for (std::size_t i = 0; i < importOrder.size(); ++i) datePositions[importOrder[i]->sourceURL] = layout.positions[i];
    for (const LayoutInterval& group : layout.groups) {
        auto placed = std::make_shared<LayoutGroup>();
        placed->exactStart = group.start;
        placed->exactEnd = group.start + group.length;
        placed->exactLength = group.length;
        placed->exactPosition = group.position;
        for (std::size_t i : group.members) placed->group.push_back(importOrder[i]);
        syncInfo.layoutGroups.push_back(std::move(placed));
    }
}

// ---------------------------------------------------------------------------------------
// Group run (TC_Date, TC_Ubits, TC_Soundroll)

void Vantor::runSyncGroups()
{
    // True for a group of one file without timecode. Such groups go behind the timed ones of their
    // key in their existing order, as their start says nothing about when they were recorded.
    const auto loneUntimed = [&](const SyncGroup& g) {
        if (g.group.size() != 1) return false;
        const FileTiming* t = scratch->find(g.group.front().get());
        return t ? !t->timed : HasNoTimecode(*g.group.front());
    };

    Time cursorTotal;
    bool firstKey = true;
    for (auto& [key, groups] : syncInfo.syncMap) {
        VectorSyncGroup timed;
        VectorSyncGroup lone;
        for (auto& g : groups) (loneUntimed(*CHECKED_PTR(g)) ? lone : timed).push_back(g);
        std::stable_sort(timed.begin(), timed.end(),
                         [](const std::shared_ptr<SyncGroup>& a, const std::shared_ptr<SyncGroup>& b) {
                             return a->exactStart < b->exactStart;
                         });
        groups = std::move(timed);
        groups.insert(groups.end(), lone.begin(), lone.end());

        Time keyStart;
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (i == 0 || groups[i]->exactStart < keyStart) keyStart = groups[i]->exactStart;
        Time cursor;
        for (auto& g : groups) {
            // Groups run back to back, key after key: lengths 10 and 5 under one key and 7 under
            // the next give positions 0, 10 and 15 and a total of 22. Real gaps between groups are
            // dropped.
            g->exactPosition = cursorTotal + cursor;
            cursor += g->exactLength;
        }
        // The start of the whole timeline is the earliest group start of the first key in map
        // order; later keys do not change it.
        if (firstKey) syncInfo.exactStartTime = keyStart;
        firstKey = false;
        cursorTotal += cursor;
    }
    syncInfo.exactLength = cursorTotal;
}

// Needs the positions runSyncGroups has set. Each layout group is a new object with its own file
// list, so segments and files added to it later do not alter the sync group.
void Vantor::layoutGroupsFromSyncGroups()
{
    for (const auto& [key, groups] : syncInfo.syncMap) {
        for (const auto& g : groups) {
            auto placed = std::make_shared<LayoutGroup>();
            placed->exactStart = g->exactStart;
            placed->exactEnd = g->exactEnd;
            placed->exactLength = g->exactLength;
            placed->exactPosition = g->exactPosition;
            placed->group = g->group;
            syncInfo.layoutGroups.push_back(std::move(placed));
        }
    }
    std::stable_sort(syncInfo.layoutGroups.begin(), syncInfo.layoutGroups.end(),
                     [](const std::shared_ptr<LayoutGroup>& a, const std::shared_ptr<LayoutGroup>& b) {
                         return a->exactPosition < b->exactPosition;
                     });
}
