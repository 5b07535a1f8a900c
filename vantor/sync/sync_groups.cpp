// The sync entry point and its first half: grouping keys per sync type, the overlap
// tests, building and merging sync groups, synced flags, and the automatic device and
// link keys the import uses.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "define/frame_rate.h"
#include "define/log.h"
#include "define/timecode.h"
#include "define/utils.h"
#include "sync/interval_index.h"
#include "sync/sync_scratch.h"
#include "vantor.h"

using sync_timecode::Rate;
using sync_timecode::Time;

namespace {

// In seconds. The comparison below is strict, so creation dates exactly 7200 seconds apart still
// pass and 7201 do not.
constexpr int64_t kTwoHours = 7200;

// Grows the group's range to take in one more file and never shrinks it. A group at 10 to 20 given
// a file at 15 with length 10 becomes 10 to 25, length 15. A group that loses members must
// therefore have its range reset before it is widened again.
void widen(SyncGroup& group, const Time& start, const Time& length)
{
    const Time end = start + length;
    if (start < group.exactStart) group.exactStart = start;
    if (group.exactEnd < end) group.exactEnd = end;
    group.exactLength = group.exactEnd - group.exactStart;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Per-file timing and the exact overlap tests

vantor_sync::RealInterval FileTiming::realRange() const
{
    // Rounded to double, so this range is for the interval indexes; the decision itself is made on
    // the exact start and length.
    const double s = start.toSeconds();
    return {s, s + length.toSeconds()};
}

// Reads a file's timing once so that the many pair tests need not ask the file again. The date
// fields are left for the caller to fill in, because they come from creationDates and not from the
// file.
FileTiming makeFileTiming(const std::shared_ptr<MediaFileInfo>& file)
{
    FileTiming t;
    t.file = file;
    t.timed = !HasNoTimecode(*file);
    t.start = file->getStartTime();
    t.length = file->getDuration();
    if (auto rate = file->getTimecodeRate(DoubleTimecodeMode::Auto)) t.rate = *rate;
    try {
        // A rate that cannot give a frame length does not fail here. The frame stays empty and the
        // message is kept, so the error is raised by the pair test that needs the frame.
        t.frame = Time::fromFrames(1, t.rate);
    } catch (const std::exception& e) {
        t.rateError = e.what();
    }
    return t;
}

// Tells whether two files overlap in timecode and, when asked, also lie close enough in creation
// date. It throws on a missing date entry or an unusable rate; the callers decide whether to log
// that or pass it on.
bool filesShareTime(const FileTiming& a, const FileTiming& b, bool checkDates)
{
    if (checkDates) {
        // A missing entry is an error, while an entry without a usable date is a normal case that
        // simply matches nothing.
        if (!a.hasDateEntry || !b.hasDateEntry) throw std::out_of_range("no creation date entry");
        if (!a.date || !b.date) return false;
        const Time& ia = a.date->utcInstant;
        const Time& ib = b.date->utcInstant;
        const Time apart = ia < ib ? ib - ia : ia - ib;
        if (Time(kTwoHours, 1) < apart) return false;
    }
    if (!a.frame) throw std::invalid_argument(a.rateError);
    if (!b.frame) throw std::invalid_argument(b.rateError);
    // The rate with the shorter frame sets the unit of the test. Between 24 and 25 frames per
    // second, 1/25 is below 1/24, so the 25 rate is used whichever file comes first.
    const Rate& rate = *a.frame < *b.frame ? a.rate : b.rate;
    return sync_timecode::rangesOverlap(a.start, a.length, b.start, b.length, rate, 1);
}

// A group range carries no rate of its own, so the file's rate is used. Dates play no part here,
// which is why date sync compares members instead.
bool rangeSharesTime(const Time& start, const Time& length, const FileTiming& file)
{
    return sync_timecode::rangesOverlap(start, length, file.start, file.length, file.rate, 1);
}

namespace timing {

// The sync's own calls on precomputed timings: the same tests, errors logged alike.
bool hasIntersection(const FileTiming& a, const FileTiming& b, bool checkDates)
{
    // An error counts as no overlap, so one unreadable file ends up unmatched instead of stopping
    // the whole sync.
    try {
        return filesShareTime(a, b, checkDates);
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return false;
}

bool hasIntersection(const Time& groupStart, const Time& groupLength, const FileTiming& file)
{
    try {
        return rangeSharesTime(groupStart, groupLength, file);
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return false;
}

}  // namespace timing

bool Vantor::hasIntersection(const std::shared_ptr<MediaFileInfo>& a, const std::shared_ptr<MediaFileInfo>& b)
{
    try {
        // Raise the null-reference error only when there is one (this test runs very often).
        if (!a) (void)*CHECKED_PTR(a);
        if (!b) (void)*CHECKED_PTR(b);
        const bool checkDates = setting.syncType == SyncType::TC_Date;
        // During a sync the timings are already prepared, dates included. If either file is absent
        // from them, both are built afresh below and their dates looked up by sourceURL.
        if (scratch) {
            const FileTiming* ta = scratch->find(a.get());
            const FileTiming* tb = scratch->find(b.get());
            if (ta && tb) return filesShareTime(*ta, *tb, checkDates);
        }
        FileTiming ta = makeFileTiming(a);
        FileTiming tb = makeFileTiming(b);
        if (checkDates) {
            for (FileTiming* t : {&ta, &tb}) {
                const auto it = creationDates.find(t->file->sourceURL);
                t->hasDateEntry = it != creationDates.end();
                if (t->hasDateEntry) t->date = it->second;
            }
        }
        return filesShareTime(ta, tb, checkDates);
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return false;
}

bool Vantor::hasIntersection(const Time& groupStart, const Time& groupLength, const std::shared_ptr<MediaFileInfo>& file)
{
    try {
        if (!file) (void)*CHECKED_PTR(file);
        if (scratch) {
            if (const FileTiming* t = scratch->find(file.get())) return rangeSharesTime(groupStart, groupLength, *t);
        }
        return rangeSharesTime(groupStart, groupLength, makeFileTiming(file));
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return false;
}

// Outside date sync this is the plain overlap test. In date sync the starts come from
// datePositions instead of the files' own timecode. Unlike hasIntersection, that branch lets
// errors reach the caller: a null file, an unusable rate or a file with no entry in datePositions.
bool Vantor::hasTimelineIntersection(const std::shared_ptr<MediaFileInfo>& a, const std::shared_ptr<MediaFileInfo>& b)
{
    if (setting.syncType != SyncType::TC_Date) return hasIntersection(a, b);
    if (!a) (void)*CHECKED_PTR(a);
    if (!b) (void)*CHECKED_PTR(b);
    const MediaFileInfo& fileA = *a;
    const MediaFileInfo& fileB = *b;
    FileTiming ta, tb;
    if (scratch) {
        if (const FileTiming* t = scratch->find(a.get())) ta = *t;
        if (const FileTiming* t = scratch->find(b.get())) tb = *t;
    }
    // An empty file pointer means the prepared timings had no entry, so this one is built on the
    // spot.
    if (!ta.file) ta = makeFileTiming(a);
    if (!tb.file) tb = makeFileTiming(b);
    if (!ta.frame) throw std::invalid_argument(ta.rateError);
    if (!tb.frame) throw std::invalid_argument(tb.rateError);
    const Rate& rate = *ta.frame < *tb.frame ? ta.rate : tb.rate;
    return sync_timecode::rangesOverlap(datePositions.at(fileA.sourceURL), ta.length,
                                        datePositions.at(fileB.sourceURL), tb.length, rate, 1);
}

// ---------------------------------------------------------------------------------------
// Keys

std::string Vantor::getSyncMapKey(SyncType type, const std::shared_ptr<MediaFileInfo>& file)
{
    // Files can be grouped together only if they get the same key. This value also stands when
    // reading the file fails, so such a file lands under the same key as a timecode sync uses.
    std::string key = "default";
    try {
        const auto f = CHECKED_PTR(file);
        switch (type) {
        case SyncType::TC:
            key = "default";
            break;
        case SyncType::TC_Date:
            // One key serves all files here; keeping different days apart is left to the date
            // check in filesShareTime.
            key = "date";
            break;
        case SyncType::TC_Ubits: {
            // The audio user bits count only if audio timecode is preferred and actually present;
            // otherwise the file's own bits are used.
            const bool audioBits = f->isPreferenceAudioTC && GetTimeCodeData(f->timeCode.audioTC);
            key = RemoveTimecodeSeparators(audioBits ? f->timeCode.audioUbits : f->timeCode.fileUbits);
            break;
        }
        case SyncType::TC_Soundroll:
            key = f->reelOrTape;
            break;
        }
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return key;
}

// Returns the file's own group number if it has one, else a number shared by files with the same
// device key. Numbers start at 1, and 0 means that none could be given, either through an error or
// because the range is used up.
int16_t Vantor::getGroupID(const std::shared_ptr<MediaFileInfo>& file)
{
    try {
        const auto f = CHECKED_PTR(file);
        if (f->groupID != 0) return f->groupID;
        std::string key = f->uniqueDeviceID;
        // The dashes added here mean a movie's key is never empty, so the fallbacks below apply to
        // other file types.
        if (f->fileType == MediaFileType::Movie) {
            // A movie without a video track keys on empty texts and zeros.
            const VideoTrack* video = f->videoTracks.empty() ? nullptr : &f->videoTracks.front();
            key += "-" + (video ? video->codecName : std::string()) + "-" + FpsToString(f->frameRate) + "-" +
                   std::to_string(video ? video->profile : 0) + "-" + std::to_string(video ? video->level : 0);
        }
        // Without a device ID the audio format stands in, and failing that the path, which gives
        // the file a number apart from other paths.
        if (key.empty()) {
            key = GetAudioFormatKey(*f);
            if (key.empty()) key = f->sourceURL;
        }
        auto it = deviceGroups.find(key);
        if (it == deviceGroups.end()) {
            // With two devices known, a third gets 3 and later files with its key get 3 again.
            // Both checks below guard the 16-bit limit of 32767: the first for the number handed
            // out, the second for the increment of groupCounter.
            const std::size_t next = deviceGroups.size() + 1;
            if (next > static_cast<std::size_t>(std::numeric_limits<int16_t>::max()) ||
                groupCounter >= std::numeric_limits<int16_t>::max()) {
                LOG_ERROR("no automatic group number left for {}: {} devices numbered, group counter {}",
                          f->sourceURL, deviceGroups.size(), groupCounter);
                return 0;
            }
            it = deviceGroups.emplace(key, static_cast<int16_t>(next)).first;
            ++groupCounter;
        }
        return it->second;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return 0;
}

// Builds a text that is equal for sound files from the same device with the same date and format.
// Movies get an empty key. A file with no audio track ends in _0_0, while one with codec pcm at
// 48000 and 24 bits ends in pcm_48000_24. A null file raises an error to the caller.
std::string Vantor::getLinkKey(const std::shared_ptr<MediaFileInfo>& file) const
{
    const auto f = CHECKED_PTR(file);
    if (f->fileType == MediaFileType::Movie) return {};
    const AudioTrack* audio = f->audioTracks.empty() ? nullptr : &f->audioTracks.front();
    const std::string& date = f->originalCreationDate.empty() ? f->fileCreationDate : f->originalCreationDate;
    return f->uniqueDeviceID + "_" + date + (audio ? audio->codecName : std::string()) + "_" +
           std::to_string(audio ? audio->sampleRate : 0) + "_" + std::to_string(audio ? audio->bitDepth : 0);
}

// ---------------------------------------------------------------------------------------
// The sync

SyncInfo Vantor::sync(int type)
{
    try {
        settleLinks();
        std::lock_guard lock(fileMapMutex);
        LOG_INFO("type: {} autoSetGroup: {}", type, setting.autoSetGroup);
        bool failed = false;
        try {
            // Checked before the cast, so an unknown number never becomes a SyncType. The throw
            // lands in the inner handler, which leaves setting.syncType as it was and produces the
            // empty result.
            if (type < static_cast<int>(SyncType::TC) || type > static_cast<int>(SyncType::TC_Soundroll))
                throw std::invalid_argument("unknown sync type " + std::to_string(type));
            const SyncType syncType = static_cast<SyncType>(type);
            // Must be set before grouping starts, because the overlap tests read it to decide
            // whether dates count.
            setting.syncType = syncType;
            clearSyncInfo();
            iffyMap.clear();
            creationDates.clear();
            datePositions.clear();

            if (syncType == SyncType::TC || syncType == SyncType::TC_Date) {
                for (const auto& entry : importOrder) {
                    const auto f = CHECKED_PTR(entry);
                    const std::string& primary =
                        f->rawOriginalCreationDate.empty() ? f->originalCreationDate : f->rawOriginalCreationDate;
                    const std::string& fallback =
                        f->rawFileCreationDate.empty() ? f->fileCreationDate : f->rawFileCreationDate;
                    auto date = parseCreationDate(primary, fallback);
                    if (syncType == SyncType::TC_Date && !date) LOG_WARN("No usable creation date: {}", f->sourceURL);
                    // Stored even when no date could be read. The entry's presence lets
                    // filesShareTime treat the file as undated, where a missing entry would throw.
                    creationDates[f->sourceURL] = std::move(date);
                }
            }

            // Needs creationDates filled, since it copies the dates into the prepared timings. The
            // flags come afterwards because they depend on who is in a group once merging is done.
            makeSyncMap(syncType);
            markSyncedFiles();

            if (syncType == SyncType::TC) {
                syncInfo.setting = setting;
                syncInfo.fileInfoMap = fileMap;
                syncInfo.groupCounter = groupCounter;
                makeTimecodeLayout();
            } else {
                // Runs before the copies below, so any change it makes to the settings, the file
                // map or the counter is part of the result.
                runSyncGroups();
                syncInfo.setting = setting;
                syncInfo.fileInfoMap = fileMap;
                syncInfo.groupCounter = groupCounter;
                if (syncType == SyncType::TC_Date)
                    makeDateLayout();
                else
                    layoutGroupsFromSyncGroups();
                placeSegments(syncType);
            }
            separateOverlappingSegments();
        } catch (const std::exception& e) {
            LOG_ERROR("Exception!!!! {}", e.what());
            // Noted instead of returning, so that the clean-up below also runs for a failed sync.
            failed = true;
        } catch (...) {
            LOG_ERROR("Exception!!!!");
            failed = true;
        }

        if (failed) {
            // A partial result would look like a sync that found less; report none at all.
            clearSyncInfo();
            iffyMap.clear();
            syncInfo.setting = setting;
            syncInfo.groupCounter = groupCounter;
            for (const auto& f : importOrder) {
                // A null entry may be the very reason the sync failed, so the clean-up has to step
                // over it.
                if (!f) continue;
                f->isSync = false;
                f->syncGroup.reset();
            }
            LOG_ERROR("sync failed, type: {} files: {}; the result is empty", type, importOrder.size());
        }
        finishSyncInfo();
        // Dropped after the last step that may use it. Its index is keyed by raw file address, so
        // it must not outlive this run; later overlap tests build their timings fresh.
        scratch.reset();
        LOG_INFO(" finish ");
        return syncInfo;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    // Reached when something outside the inner block throws, such as settleLinks or the clean-up
    // itself. The caller then gets a blank result.
    scratch.reset();
    return SyncInfo{};
}

void Vantor::makeSyncMap(SyncType type)
{
    // Sorts the member list itself, so the path order lasts beyond this call. It makes the
    // grouping independent of the order of import, since a file is compared with those placed
    // before it.
    std::stable_sort(importOrder.begin(), importOrder.end(),
                     [](const std::shared_ptr<MediaFileInfo>& a, const std::shared_ptr<MediaFileInfo>& b) {
                         return CHECKED_PTR(a)->sourceURL < CHECKED_PTR(b)->sourceURL;
                     });

    // Position i in importOrder and position i in scratch->files are the same file, and the code
    // below relies on that. The list must not grow after this loop, because references and
    // pointers into it are held during grouping and merging.
    scratch = std::make_unique<SyncScratch>();
    scratch->type = type;
    scratch->files.reserve(importOrder.size());
    for (const auto& entry : importOrder) {
        (void)*CHECKED_PTR(entry);
        FileTiming t = makeFileTiming(entry);
        if (const auto it = creationDates.find(entry->sourceURL); it != creationDates.end()) {
            t.hasDateEntry = true;
            t.date = it->second;
        }
        scratch->index.emplace(entry.get(), scratch->files.size());
        scratch->files.push_back(std::move(t));
    }

    // Files per key, in path order.
    std::map<std::string, std::vector<std::size_t>> byKey;
    for (std::size_t i = 0; i < importOrder.size(); ++i) {
        const auto& f = importOrder[i];
        f->isSync = false;
        const std::string key = getSyncMapKey(type, f);
        LOG_INFO("{} key: {}", f->sourceURL, key);
        byKey[key].push_back(i);
    }

    const bool checkDates = setting.syncType == SyncType::TC_Date;
    for (const auto& [key, members] : byKey) {
        VectorSyncGroup& groups = syncInfo.syncMap[key];
        // Only files with timecode and a positive length can share time with anything.
        std::vector<std::size_t> indexed;
        // Maps a member to its number in the interval index. SIZE_MAX marks a file without
        // timecode or length; it skips the search, is never activated, and so stays in a group of
        // its own.
        std::vector<std::size_t> slot(members.size(), SIZE_MAX);
        std::vector<vantor_sync::RealInterval> ranges;
        for (std::size_t k = 0; k < members.size(); ++k) {
            const FileTiming& t = scratch->files[members[k]];
            if (t.timed && t.length.value() > 0) {
                slot[k] = indexed.size();
                indexed.push_back(members[k]);
                ranges.push_back(t.realRange());
            }
        }
        // Built over all the ranges but with nothing active. A file is activated once it has been
        // placed, so a search sees just the files handled before it.
        vantor_sync::StartOrderedIndex index(ranges);

        // Puts a file into the first group where it overlaps a member, or opens a new one. Files
        // at 0 to 10, 20 to 30 and 5 to 25 give two groups: the third joins group 0, which now
        // spans 0 to 25, and group 1 still holds 20 to 30. Joining those two is the task of
        // mergeSyncGroups.
        for (std::size_t k = 0; k < members.size(); ++k) {
            const FileTiming& t = scratch->files[members[k]];
            const auto& file = t.file;
            // The first group (in list order) holding a member that shares time with the file.
            int64_t best = std::numeric_limits<int64_t>::max();
            if (!groups.empty() && slot[k] != SIZE_MAX) {
                const auto range = t.realRange();
                // Tags are group numbers, and the bound drops as better matches turn up. After a
                // hit in group 3, subtrees whose lowest tag is 3 or more are skipped, while group
                // 1 can still win. The exact test has the last word on a candidate.
                index.visitOverlapping(
                    range.start, range.end,
                    [&](std::size_t id, int64_t tag) {
                        if (tag < best && timing::hasIntersection(t, scratch->files[indexed[id]], checkDates))
                            best = tag;
                        return true;
                    },
                    [&] { return best; });
            }
            int64_t groupIndex = best;
            if (best != std::numeric_limits<int64_t>::max()) {
                SyncGroup& group = *groups[static_cast<std::size_t>(best)];
                group.group.push_back(file);
                file->syncGroup = groups[static_cast<std::size_t>(best)];
                widen(group, t.start, t.length);
            } else {
                auto group = std::make_shared<SyncGroup>();
                group->exactStart = t.start;
                group->exactLength = t.length;
                group->exactEnd = t.start + t.length;
                group->group.push_back(file);
                file->syncGroup = group;
                groupIndex = static_cast<int64_t>(groups.size());
                groups.push_back(std::move(group));
            }
            // Groups are only appended during this loop, so the stored number keeps pointing at
            // the same group.
            if (slot[k] != SIZE_MAX) index.activate(slot[k], groupIndex);
        }
    }

    mergeSyncGroups(type);
}

// Lets earlier groups take over files from later ones. For a group, the entries of the groups
// after it are walked once in rising order, and those that share time move over and widen its
// range, which can bring further entries within reach. Files move one by one, so a later group may
// lose some members and keep the rest.
void Vantor::mergeSyncGroups(SyncType type)
{
    // Date sync must compare file with file, because the test against a whole group range knows
    // nothing of dates.
    const bool byMembers = type == SyncType::TC_Date;
    for (auto& [key, groups] : syncInfo.syncMap) {
        const std::size_t count = groups.size();
        if (count < 2) continue;

        const auto timingOf = [&](const std::shared_ptr<MediaFileInfo>& f) -> const FileTiming& {
            return scratch->files[scratch->index.at(f.get())];
        };
        // A file without timecode that stands alone neither takes in others nor is taken in.
        const auto loneUntimed = [&](const SyncGroup& g) {
            return g.group.size() == 1 && !timingOf(g.group.front()).timed;
        };

        // Every member that can share time, in (group, position) order.
        struct Entry {
            std::shared_ptr<MediaFileInfo> file;
            const FileTiming* timing;
            std::size_t group;
        };
        std::vector<Entry> entries;
        // Has one extra slot so that firstEntry[i + 1] is valid for the last group too. Groups
        // with 2, 1 and 3 entries give 0, 2, 3, 6, so the walk for group 0 starts at entry 2.
        std::vector<std::size_t> firstEntry(count + 1, 0);
        std::vector<std::vector<std::size_t>> entriesOf(count);
        std::vector<vantor_sync::RealInterval> ranges;
        for (std::size_t g = 0; g < count; ++g) {
            firstEntry[g] = entries.size();
            if (loneUntimed(*groups[g])) continue;
            for (const auto& member : groups[g]->group) {
                const FileTiming& t = timingOf(member);
                if (t.length.value() <= 0) continue;
                entriesOf[g].push_back(entries.size());
                entries.push_back({member, &t, g});
                ranges.push_back(t.realRange());
            }
        }
        firstEntry[count] = entries.size();

        // candidates: entries of later groups not moved yet, tagged by their entry id.
        vantor_sync::StartOrderedIndex candidates(ranges);
        // With the entry id as its own tag, the lowest tag a search finds is the next entry in
        // group and position order.
        for (std::size_t id = 0; id < entries.size(); ++id) candidates.activate(id, static_cast<int64_t>(id));
        // holders: every entry tagged by the group that holds it now (date sync only).
        std::optional<vantor_sync::StartOrderedIndex> holders;
        if (byMembers) {
            holders.emplace(ranges);
            for (std::size_t id = 0; id < entries.size(); ++id)
                holders->activate(id, static_cast<int64_t>(entries[id].group));
        }

        // Emptied groups are just flagged until the end, since entries and tags refer to groups by
        // their place in the list.
        std::vector<bool> removed(count, false);
        std::vector<std::unordered_set<const MediaFileInfo*>> movedOut(count);
        for (std::size_t i = 0; i < count; ++i) {
            // A group's own entries leave the candidates first, so it cannot match itself. They do
            // not come back, as later groups look only at the groups after them.
            for (std::size_t id : entriesOf[i]) candidates.deactivate(id);
            SyncGroup& target = *groups[i];
            if (target.group.empty() || loneUntimed(target) || target.exactLength.value() <= 0) {
                if (holders)
                    for (std::size_t id : entriesOf[i]) holders->deactivate(id);
                continue;
            }

            std::vector<std::size_t> passedOver;  // entries behind the walk, back in play for the next group
            std::vector<std::size_t> touched;     // groups that lost members to this one
            std::size_t cursor = firstEntry[i + 1];
            while (true) {
                // Read again in every round, because a file that moved in may have widened the
                // range.
                const double qs = target.exactStart.toSeconds();
                const double qe = target.exactEnd.toSeconds();
                int64_t best = std::numeric_limits<int64_t>::max();
                std::vector<std::size_t> behind;
                candidates.visitOverlapping(
                    qs, qe,
                    [&](std::size_t id, int64_t) {
                        // Entries before the cursor have had their turn for this group, even if
                        // the range has since grown over them. With the group at 0 to 10, entry 5
                        // at 12 to 20 and entry 6 at 8 to 15, entry 6 joins and the range becomes
                        // 0 to 15, yet entry 5 stays out. They are collected here and deactivated
                        // after the search, so the tree does not change while it is being walked.
                        if (id < cursor)
                            behind.push_back(id);
                        else if (static_cast<int64_t>(id) < best)
                            best = static_cast<int64_t>(id);
                        return true;
                    },
                    [&] { return best; });
                for (std::size_t id : behind) {
                    candidates.deactivate(id);
                    passedOver.push_back(id);
                }
                if (best == std::numeric_limits<int64_t>::max()) break;

                const std::size_t id = static_cast<std::size_t>(best);
                // The cursor rises in every round, which guarantees that the loop ends.
                cursor = id + 1;
                candidates.deactivate(id);
                const auto& member = entries[id].file;
                bool moves = false;
                if (byMembers) {
                    const auto r = ranges[id];
                    // The bound of i + 1 skips files held by later groups, and the tag check
                    // leaves those held by this one. The search stops at the first member that
                    // truly overlaps.
                    holders->visitOverlapping(
                        r.start, r.end,
                        [&](std::size_t holderId, int64_t tag) {
                            if (tag != static_cast<int64_t>(i)) return true;
                            moves = timing::hasIntersection(*entries[holderId].timing, *entries[id].timing, true);
                            return !moves;
                        },
                        [&] { return static_cast<int64_t>(i) + 1; });
                } else {
                    moves = timing::hasIntersection(target.exactStart, target.exactLength, *entries[id].timing);
                }
                if (!moves) {
                    // Not a match for this group, but it may suit a later one, so it is set aside
                    // and restored after the walk.
                    passedOver.push_back(id);
                    continue;
                }
                target.group.push_back(member);
                member->syncGroup = groups[i];
                widen(target, entries[id].timing->start, entries[id].timing->length);
                // Must come before the insert: an empty set means this is the first file taken
                // from that group, so the group is listed once.
                if (movedOut[entries[id].group].empty()) touched.push_back(entries[id].group);
                movedOut[entries[id].group].insert(member.get());
                // Recording the entry here lets the clean-up after the walk drop it from holders.
                // The new tag below lets later candidates join through this file as well as
                // through the original members.
                entriesOf[i].push_back(id);
                if (holders) holders->activate(id, static_cast<int64_t>(i));
            }
            // Files that moved are not in this list, so they stay out of the candidates and change
            // group at most once.
            for (std::size_t id : passedOver) candidates.activate(id, static_cast<int64_t>(id));
            if (holders)
                for (std::size_t id : entriesOf[i]) holders->deactivate(id);

            // Take the moved members out of their groups; what remains gets its own range again.
            for (std::size_t j : touched) {
                auto& list = groups[j]->group;
                std::vector<std::shared_ptr<MediaFileInfo>> keep;
                keep.reserve(list.size());
                for (const auto& m : list)
                    if (!movedOut[j].count(m.get())) keep.push_back(m);
                list = std::move(keep);
                // Emptied so that the first-file check works again when a later group takes from
                // the same one.
                movedOut[j].clear();
                if (list.empty()) {
                    removed[j] = true;
                    continue;
                }
                SyncGroup& rest = *groups[j];
                // Starts over from one remaining file because widen can only grow a range;
                // otherwise the group would keep the span of the files it lost.
                const FileTiming& first = timingOf(list.front());
                rest.exactStart = first.start;
                rest.exactEnd = first.start + first.length;
                for (const auto& m : list) {
                    const FileTiming& t = timingOf(m);
                    widen(rest, t.start, t.length);
                }
                rest.exactLength = rest.exactEnd - rest.exactStart;
            }
        }

        VectorSyncGroup kept;
        kept.reserve(count);
        for (std::size_t g = 0; g < count; ++g)
            if (!removed[g]) kept.push_back(std::move(groups[g]));
        groups = std::move(kept);
    }
}

// Sets the flag on all members of a group alike. A group counts as synced with at least two files,
// one of them a movie: a movie with a sound file does, while two sound files or a lone movie do
// not.
void Vantor::markSyncedFiles()
{
    for (const auto& [key, groups] : syncInfo.syncMap) {
        for (const auto& g : groups) {
            const auto group = CHECKED_PTR(g);
            std::size_t movies = 0;
            for (const auto& m : group->group)
                if (CHECKED_PTR(m)->fileType == MediaFileType::Movie) ++movies;
            const bool synced = movies >= 2 || (movies >= 1 && group->group.size() >= 2);
            for (const auto& m : group->group) m->isSync = synced;
        }
    }
}
