#pragma once
// What one sync computes once per file and reads many times: start, length, rate and
// creation date. Everything here is derived from the records exactly as the record
// accessors derive it; it lives only while Vantor::sync runs.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "define/dates.h"
#include "define/records.h"
#include "sync/interval_index.h"

struct FileTiming {
    std::shared_ptr<MediaFileInfo> file;
    sync_timecode::Time start;   // MediaFileInfo::getStartTime
    sync_timecode::Time length;  // MediaFileInfo::getDuration
    bool timed = false;          // !HasNoTimecode
    sync_timecode::Rate rate{24, 1, 24, false};  // timecode rate (Auto), 24/1 without one
    std::optional<sync_timecode::Time> frame;    // one frame of rate; none when the rate is unusable
    std::string rateError;                       // why frame is missing
    bool hasDateEntry = false;                   // the file has an entry in creationDates
    std::optional<ParsedDateTime> date;

    // The file's own range in seconds, for pre-selection; empty (end <= start) when the
    // exact test can never accept it.
    vantor_sync::RealInterval realRange() const;
};

// Computes start, length, rate and frame of a file; raises what the record accessors raise.
FileTiming makeFileTiming(const std::shared_ptr<MediaFileInfo>& file);

// The exact "share time" test of two files: the ranges must share more than one edit unit
// of the finer rate; with checkDates the creation instants must also lie within two hours.
// Raises on a missing date entry or an unusable rate (the callers log and answer false).
bool filesShareTime(const FileTiming& a, const FileTiming& b, bool checkDates);

// The same test between a range and a file (no dates).
bool rangeSharesTime(const sync_timecode::Time& start, const sync_timecode::Time& length, const FileTiming& file);

// Pre-selection for one audio lane: its segments by timeline start.
struct LaneIndex {
    struct Entry {
        std::size_t position;  // in the lane
        double end;            // seconds
    };
    std::multimap<double, Entry> byStart;  // start in seconds
    double longest = 0;                          // longest indexed segment, seconds
    std::size_t accounted = 0;                   // lane positions this index has seen
};

struct SyncScratch {
    SyncType type = SyncType::TC;
    std::vector<FileTiming> files;  // in importOrder order
    std::unordered_map<const MediaFileInfo*, std::size_t> index;
    // Per audio lane map (by its address) and lane key.
    std::map<const void*, std::unordered_map<std::string, LaneIndex>> laneIndexes;

    const FileTiming* find(const MediaFileInfo* file) const
    {
        const auto it = index.find(file);
        return it == index.end() ? nullptr : &files[it->second];
    }
};
