// The user's corrections between imports and syncs: group numbers, new groups, the
// timecode preference, offsets, settings and reading the audio timecode again.

#include <limits>
#include <stdexcept>

#include "define/log.h"
#include "define/utils.h"
#include "media_reader.h"
#include "vantor.h"

using sync_timecode::Time;

namespace {

const char* found(bool yes)
{
    return yes ? "true" : "false";
}

}  // namespace

// Accepts -32768 to 32767, both ends included. The argument is 64 bits wide so that a caller can
// pass "highest + 1" and have it judged before anything is narrowed. Each cast of a group number
// to int16_t in these methods comes after this check; without it 32768 would wrap to a negative
// number.
bool Vantor::groupNumberFits(int64_t groupID, const std::string& filePath) const
{
    if (groupID >= std::numeric_limits<int16_t>::min() && groupID <= std::numeric_limits<int16_t>::max())
        return true;
    LOG_ERROR("group number {} for {} does not fit in 16 bits ({} to {}); nothing changed", groupID, filePath,
              std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    return false;
}

// An empty result means nothing stood in the way, or the path is unknown. Otherwise it lists the
// clashing files with filePath last. Without alwaysSet a clash leaves the old number in place;
// with it the number is stored and the clashes are still returned. A number that does not fit
// returns filePath alone.
VectorString Vantor::setGroupID(const std::string& filePath, int groupID, bool alwaysSet)
{
    VectorString conflicts;
    try {
        // Links are settled before the lock is taken and the record looked up, the same order as
        // in the other methods that edit a record.
        settleLinks();
        std::lock_guard lock(fileMapMutex);
        if (!groupNumberFits(groupID, filePath)) return {filePath};
        if (const auto file = getFileInfo(filePath)) {
            // An expired or unset sync group gives null here, and then there is nobody to clash
            // with. The same goes for a group whose only member is this file.
            const auto group = file->syncGroup.lock();
            if (group && group->group.size() > 1) {
                for (const auto& member : group->group) {
                    const auto m = CHECKED_PTR(member);
                    // A clash needs all three: another file, already carrying the number, that
                    // intersects this one. Moving a file to 3 reports an intersecting member
                    // numbered 3, but not one numbered 4.
                    if (m->sourceURL != file->sourceURL && m->groupID == groupID && hasIntersection(member, file))
                        conflicts.push_back(m->sourceURL);
                }
            }
            if (conflicts.empty() || alwaysSet) {
                file->groupID = static_cast<int16_t>(groupID);
                // The counter only rises here: from 5, group 9 takes it to 9 while group 2 leaves
                // it at 5.
                if (groupCounter < groupID) groupCounter = static_cast<int16_t>(groupID);
            }
            if (!conflicts.empty()) conflicts.push_back(filePath);
        }
        LOG_INFO("path: {} groupID: {} alwaysSet: {} finish iffyGroup: {}", filePath, groupID, alwaysSet,
                 Join(conflicts, ","));
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return conflicts;
}

// Paths are handled in order, so a number given to an earlier one counts against a later one. If A
// and B intersect within one sync group and both are to become 5, A is set and B then reports A
// and B. A file that clashes with several paths appears several times in the result.
VectorString Vantor::setGroupIDs(const VectorString& filePaths, int groupID, bool alwaysSet)
{
    VectorString all;
    for (const auto& path : filePaths) {
        VectorString one = setGroupID(path, groupID, alwaysSet);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// Puts the number back to 0 without a clash check and leaves groupCounter alone. An unknown path
// is ignored.
void Vantor::setGroupIDOff(const std::string& filePath)
{
    try {
        LOG_INFO("begin path: {}", filePath);
        settleLinks();
        std::lock_guard lock(fileMapMutex);
        if (const auto file = getFileInfo(filePath)) file->groupID = 0;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
}

void Vantor::setGroupIDOffs(const VectorString& filePaths)
{
    for (const auto& path : filePaths) setGroupIDOff(path);
}

// The new number is one above the highest in use, found by scanning the records and not by
// trusting groupCounter. With 0, 2 and 7 in use the file gets 8, even if the counter stood at 9.
// The scan starts at 0, so negative numbers do not matter and the first group is 1.
void Vantor::createNewSyncGroup(const std::string& filePath)
{
    try {
        settleLinks();
        std::lock_guard lock(fileMapMutex);
        int32_t highest = 0;
        std::shared_ptr<MediaFileInfo> target;
        for (const auto& [key, record] : fileMap) {
            const auto r = CHECKED_PTR(record);
            highest = std::max<int32_t>(highest, r->groupID);
            if (r->sourceURL == filePath) target = record;
        }
        // Once 32767 is in use there is no next number: neither the counter nor the file changes.
        if (!groupNumberFits(int64_t{highest} + 1, filePath)) return;
        groupCounter = static_cast<int16_t>(highest + 1);
        LOG_INFO("path: {} groupID: {} fileIsImport: {}", filePath, groupCounter, found(target != nullptr));
        if (target) target->groupID = groupCounter;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
}

// All the paths share one new number, whereas calling createNewSyncGroup for each would put every
// file in a group of its own. Paths that are not keys of fileMap are skipped.
void Vantor::createNewSyncGroups(const VectorString& filePaths)
{
    settleLinks();
    std::lock_guard lock(fileMapMutex);
    int32_t highest = 0;
    for (const auto& [key, record] : fileMap) highest = std::max<int32_t>(highest, CHECKED_PTR(record)->groupID);
    // front() must not be called on an empty vector, so the log text falls back to an empty name.
    if (!groupNumberFits(int64_t{highest} + 1, filePaths.empty() ? std::string() : filePaths.front())) return;
    groupCounter = static_cast<int16_t>(highest + 1);
    for (const auto& path : filePaths)
        if (const auto it = fileMap.find(path); it != fileMap.end()) it->second->groupID = groupCounter;
}

// Stores the flag and nothing else; no timecode is read or recalculated here.
void Vantor::setPreferenceAudioTC(const std::string& filePath, bool isPreferenceAudioTC)
{
    try {
        settleLinks();
        std::lock_guard lock(fileMapMutex);
        const auto file = getFileInfo(filePath);
        LOG_INFO("path: {} isPreferenceAudioTC: {} fileIsImport: {}", filePath, isPreferenceAudioTC,
                 found(file != nullptr));
        if (file) file->isPreferenceAudioTC = isPreferenceAudioTC;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
}

void Vantor::setPreferenceAudioTCs(const VectorString& filePaths, bool isPreferenceAudioTC)
{
    for (const auto& path : filePaths) setPreferenceAudioTC(path, isPreferenceAudioTC);
}

// The offset is in milliseconds: 1500 is one and a half seconds. False means the path is unknown,
// the offset was refused or an error was logged, and the earlier offset then stays.
bool Vantor::setOffsetTime(const std::string& filePath, int64_t offsetTime)
{
    try {
        settleLinks();
        std::lock_guard lock(fileMapMutex);
        const auto file = getFileInfo(filePath);
        LOG_INFO("path: {} offsetTime: {} fileIsImport: {}", filePath, offsetTime, found(file != nullptr));
        if (!file) return false;
        const auto start = file->getExactTime(DoubleTimecodeMode::Auto, false);
        const auto rate = file->getTimecodeRate(DoubleTimecodeMode::Auto);
        // A trial run: the shifted start is converted to frames only to see whether that throws,
        // and the result is dropped. A file without a start or a rate cannot be tested and takes
        // the offset as it is.
        if (start && rate) {
            try {
                (void)(*start + Time(offsetTime, 1000)).toFrames(*rate);
            } catch (const std::exception& e) {
                LOG_WARN("Invalid timecode offset: {}", e.what());
                return false;
            }
        }
        file->offsetTime = offsetTime;
        return true;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return false;
}

bool Vantor::setOffsetTimes(const VectorString& filePaths, int64_t offsetTime)
{
    bool result = false;
    for (const auto& path : filePaths) result = setOffsetTime(path, offsetTime);
    return result;
}

// Replaces the settings as a whole and returns the stored copy, made while the lock is still held.
// Existing records are not touched.
SyncSetting Vantor::setSetting(const SyncSetting& settings)
{
    std::lock_guard lock(fileMapMutex);
    setting = settings;
    LOG_INFO("syncType: {} autoReadAudioTC: {} autoSetGroup: {} isLinearTimeMode: {} keepCameraAudio: {} "
             "syncedClipsNameMode: {} addSyncInfoSuffix: {} syncedClipsMatadataMode: {} unnamedTrackSubrolePrefix: {} "
             "mxfImportAudioType: {}",
             static_cast<int32_t>(setting.syncType), setting.autoReadAudioTC, setting.autoSetGroup,
             setting.isLinearTimeMode, setting.keepCameraAudio, static_cast<int32_t>(setting.syncedClipsNameMode),
             setting.addSyncInfoSuffix, static_cast<int32_t>(setting.syncedClipsMatadataMode),
             setting.unnamedTrackSubrolePrefix, static_cast<int32_t>(setting.mxfImportAudioType));
    return setting;
}

SyncSetting Vantor::getSetting() const
{
    std::lock_guard lock(fileMapMutex);
    return setting;
}

// Returns the decoded text, or an empty string for an unknown file, a file without audio tracks, a
// read that finds nothing or an error. The lock is held through the whole read, so other edits
// wait for it.
std::string Vantor::readAudioTC(const std::string& filePath, float fps, int trackID, int channelID, int offset)
{
    try {
        settleLinks();
        std::lock_guard lock(fileMapMutex);
        const auto file = getFileInfo(filePath);
        if (!file || file->audioTracks.empty()) return {};
        // Opened before the record is changed, so a failure here leaves nothing to put back.
        MediaReader reader(filePath);
        const TimeCode before = file->timeCode;
        // The decoder clears the mute masks of the channel it last found; a read that finds
        // nothing puts them back with the timecode, so the record stays as it was.
        const std::vector<AudioTrack> tracksBefore = file->audioTracks;
        const auto restore = [&] {
            file->timeCode = before;
            for (std::size_t k = 0; k < tracksBefore.size() && k < file->audioTracks.size(); ++k) {
                file->audioTracks[k].channelMuteMask = tracksBefore[k].channelMuteMask;
                file->audioTracks[k].channelMuteMaskExpand = tracksBefore[k].channelMuteMaskExpand;
            }
        };
        file->timeCode.audioTcFPS = fps;  // the requested rate reaches the decoder through the record
        std::string text;
        // The inner try exists to restore the record first; the rethrown error is then logged by
        // the outer handler, which ends in the empty result.
        try {
            text = reader.readAudioTC(file, trackID, channelID, offset);
        } catch (...) {
            restore();
            throw;
        }
        if (text.empty()) {
            // Nothing decoded: the earlier audio timecode stays, with its rate and muted channel.
            restore();
            LOG_INFO("no audio timecode in {} track {} channel {}; keeping \"{}\"", filePath, trackID, channelID,
                     before.audioTC);
            return {};
        }
        file->timeCode.audioTC = text;
        // The file now carries its own audio timecode; it no longer borrows a partner's.
        file->isLinked = false;
        file->linkSource.reset();
        // With members in its linkGroup, the file now serves as a source itself.
        if (!file->linkGroup.empty()) file->isLinkSource = true;
        return text;
    } catch (const std::exception& e) {
        LOG_ERROR("Exception!!!! {}", e.what());
    } catch (...) {
        LOG_ERROR("Exception!!!!");
    }
    return {};
}
