#pragma once
// Inside of XmlTimelineMaker, shared by the document writer (xml_timeline_maker.cpp)
// and the element writers (xmeml_elements.cpp). Not part of the library's interface.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "define/exact_time.h"
#include "define/records.h"
#include "xmeml/xml_timeline_maker.h"

struct XmlTimelineMaker::Impl {
    explicit Impl(int32_t type);

    int32_t counter = 1;
    std::map<std::string, std::string> masterClipIds;  // sourceURL -> master clip id
    std::map<std::string, std::string> fileIds;        // sourceURL -> "file" id
    pugi::xml_document document;
    pugi::xml_node root;
    int32_t type = 0;  // 0 Premiere Pro, 1 Final Cut Pro 7
    std::string saveError;  // why the document could not be saved
    SyncSetting settings;
    float fps = 25;

    bool isFinalCut() const { return type == 1; }

    // Fresh document: declaration, "xmeml" root, counter at 1, no ids.
    void reset();

    // The whole timeline document; see xml_timeline_maker.cpp.
    bool write(const std::string& path, const std::string& name, const SyncInfo& syncInfo, float fps, bool isDF,
               int32_t audioRate, int32_t width, int32_t height, bool includeSyncedClips, bool isLinearTimeMode);

    // Synced and remaining media bins.
    void appendSyncedMedia(pugi::xml_node parent, const SyncInfo& syncInfo, bool isDF, int32_t audioRate,
                           int32_t width, int32_t height);
    void appendSyncedGroup(pugi::xml_node syncedChildren, pugi::xml_node remainingChildren, bool isDF,
                           int32_t audioRate, int32_t width, int32_t height, const SyncGroup& group,
                           const MediaFileInfo* video, const std::vector<const MediaFileInfo*>& audioFiles);
    std::string makeSyncedClipName(const MediaFileInfo* video,
                                   const std::vector<const MediaFileInfo*>& audioFiles) const;
    void appendSyncedLinks(pugi::xml_node clipItem, const std::string& fileName, int32_t first, int32_t end,
                           bool withVideo);

    // Element writers; each returns the element it adds.
    pugi::xml_node appendBin(pugi::xml_node parent, const std::string& name);
    pugi::xml_node appendRate(pugi::xml_node parent, float rate);
    pugi::xml_node appendTimecode(pugi::xml_node parent, const std::string& text, float rate, int64_t frame,
                                  bool isDF, const std::string& reel);
    pugi::xml_node appendFileTimecode(pugi::xml_node parent, const MediaFileInfo& file, const std::string& reel);
    pugi::xml_node appendSequence(pugi::xml_node parent, const std::string& id, const std::string& name,
                                  int64_t duration, float rate, const std::string& timecodeText, bool isDF,
                                  bool merged);
    pugi::xml_node appendVideoFormat(pugi::xml_node parent, int32_t width, int32_t height, float rate);
    pugi::xml_node appendAudioFormat(pugi::xml_node parent, int32_t audioRate);
    pugi::xml_node appendMasterClip(pugi::xml_node parent, const MediaFileInfo& file);
    pugi::xml_node appendTrack(pugi::xml_node parent, const std::string& id, const MediaFileInfo& file,
                               int32_t sourceTrack, bool muted);
    pugi::xml_node appendClipItem(pugi::xml_node parent, const std::string& id, const MediaFileInfo& file,
                                  int32_t sourceTrack, bool withLevelsFilter, bool withMasterClipId);
    pugi::xml_node appendFile(pugi::xml_node parent, const MediaFileInfo& file);
    pugi::xml_node appendAudioLevelsFilter(pugi::xml_node parent);
    void appendClipTimes(pugi::xml_node clipItem, const sync_timecode::Time& position,
                         const sync_timecode::Time& length, const sync_timecode::Time& sourceIn,
                         const MediaFileInfo& file);
    void appendVideoClipSettings(pugi::xml_node clipItem, int32_t clipWidth, int32_t clipHeight,
                                 int32_t sequenceWidth, int32_t sequenceHeight);
    pugi::xml_node appendLink(pugi::xml_node clipItem, const std::string& clipItemId, int32_t trackIndex,
                              int32_t clipIndex, bool video);

    // The frame rate a file's own frames are counted in: its frameRate, or the
    // sequence rate when that is below 23 (audio recordings carry 0).
    float fileRate(const MediaFileInfo& file) const;
    // The file's duration in frames of rate: nearest frame for WAVE files, whole frames otherwise.
    int64_t fileDurationFrames(const MediaFileInfo& file, float rate) const;
    // True when the channel stays out of the timeline (a timecode channel while muting is on).
    bool skipsChannel(const AudioTrack& track, int32_t channel) const;
};

namespace xmeml {

// The file name without its extension, the stem every id and name is built from.
std::string fileStem(const MediaFileInfo& file);

// Channel number, counted from 1 over all audio tracks of the file, of channel
// `channel` of the track at `trackIndex` in audioTracks.
int32_t fileChannelNumber(const MediaFileInfo& file, size_t trackIndex, int32_t channel);

// A child element with text (made XML-safe) or a decimal number.
pugi::xml_node appendText(pugi::xml_node parent, const char* name, const std::string& text);
pugi::xml_node appendNumber(pugi::xml_node parent, const char* name, int64_t value);
void setId(pugi::xml_node node, const std::string& id);

}  // namespace xmeml
