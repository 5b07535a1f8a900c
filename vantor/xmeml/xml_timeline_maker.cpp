// The xmeml timeline document: the export bin with its master clips, the synced
// timeline with its tracks and links, the synced and remaining media bins, the
// id scoping and the save.

#include "xmeml/xml_timeline_maker.h"

#include <string_view>
#include <vector>

#include "define/atomic_file.h"
#include "define/log.h"
#include "define/timecode.h"
#include "define/utils.h"
#include "xmeml/xml_timeline_maker_impl.h"
#include "xmeml/xmeml_support.h"

using sync_timecode::Time;

namespace {

// One clip item as a link target: its 1-based track and clip position and its id. Records are
// collected while the tracks are built, since a link may name an item on a track that is written
// later.
struct LinkRecord {
    int32_t trackIndex = 0;
    int32_t clipIndex = 0;
    bool video = false;
    std::string clipItemId;
};

// Linked clip items show the same piece of the same recording: the file (or the
// file its audio timecode came from), its timeline position, source-in and length.
std::string makeLinkKey(const SyncFileInfo& segment, const MediaFileInfo& file)
{
    std::string url = file.sourceURL;
    if (file.isLinked) {
        // The link source is held weakly; if it is already gone, lock() returns null and the
        // file's own URL stays in the key.
        if (const auto source = file.linkSource.lock()) url = source->sourceURL;
    }
    return url + "|" + segment.exactStartPos.toRationalString() + "|" + segment.exactSourceIn.toRationalString() +
           "|" + segment.exactLength.toRationalString();
}

// Returns a reference, not a copy, so the segment's file has to stay alive while the result is in
// use.
const MediaFileInfo& fileOf(const SyncFileInfo& segment)
{
    return CHECKED_PTR(segment.fileInfo).get();
}

// The picture size of a movie's first video track, display size preferred.
std::pair<int32_t, int32_t> clipPictureSize(const MediaFileInfo& file)
{
    // Without a video track the size is 0 by 0. Otherwise width and height fall back to the coded
    // size independently of each other.
    if (file.videoTracks.empty()) return {0, 0};
    const VideoTrack& track = file.videoTracks.front();
    return {track.displayWidth > 0 ? track.displayWidth : track.videoWidth,
            track.displayHeight > 0 ? track.displayHeight : track.videoHeight};
}

// Calls visit for every element below top, in document order.
template <typename Visit>
void forEachDescendant(pugi::xml_node top, Visit&& visit)
{
    // Walks depth first without recursion: a node is visited, then its children, then its next
    // sibling. The visitor runs before the children are looked up, so it may change the attributes
    // or text of the node it receives.
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.type() == pugi::node_element) visit(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != top && !node.next_sibling()) node = node.parent();
        // Climbing back to top means the subtree is finished; without this check the walk would go
        // on into the siblings of top.
        if (node == top) break;
        node = node.next_sibling();
    }
}

// pugixml may deliver the output in several chunks, so each call appends to the text instead of
// replacing it.
class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

}  // namespace

XmlTimelineMaker::Impl::Impl(int32_t makerType) : type(makerType)
{
    reset();
}

// Returns the maker to an empty document with a fresh root, so the same object can write more than
// once. Node handles from an earlier run are invalid afterwards.
void XmlTimelineMaker::Impl::reset()
{
    counter = 1;
    masterClipIds.clear();
    fileIds.clear();
    document.reset();
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    root = document.append_child("xmeml");
    root.append_attribute("version").set_value("4");
}

// Builds the whole document in memory and then saves it. The order matters: master clips come
// before the clip items, links need every track to be finished, and the id prefixes go on last,
// when all ids and references exist. Returns false when the save fails.
bool XmlTimelineMaker::Impl::write(const std::string& path, const std::string& name, const SyncInfo& syncInfo,
                                   float sequenceFps, bool isDF, int32_t audioRate, int32_t width, int32_t height,
                                   bool includeSyncedClips, bool isLinearTimeMode)
{
    reset();
    // The settings and the frame rate are kept in members because the synced media methods read
    // them from there; they have to be set before anything is appended.
    settings = syncInfo.setting;
    fps = sequenceFps;

    pugi::xml_node nameBin = appendBin(root, name);
    pugi::xml_node children = nameBin.append_child("children");
    // The bin is created here, ahead of the sequence, to fix its place in the document; its master
    // clips are filled in later through this handle.
    pugi::xml_node originalChildren = appendBin(children, "Original Media").append_child("children");

    // The synced timeline.
    const std::string sequenceName = name + " SyncMap";
    const std::string sequenceId = sequenceName + "_seq_" + std::to_string(counter);
    // The start only feeds the timecode text. Clip positions are taken from the segments unchanged
    // in both modes.
    const Time start = isLinearTimeMode ? syncInfo.exactStartTime : Time();
    const std::string timecodeText = ToExportTimecode(start, fps, isDF);
    const int64_t duration = ToExportEditUnits(syncInfo.exactLength, fps);
    pugi::xml_node sequence =
        appendSequence(children, sequenceId, sequenceName, duration, fps, timecodeText, isDF, false);
    pugi::xml_node media = sequence.append_child("media");
    pugi::xml_node videoNode;
    pugi::xml_node audioNode;
    // With no video sync tracks the handle stays empty, and the track loop below, which runs over
    // the same list, never uses it. The audio node follows the same rule.
    if (!syncInfo.videoSyncTracks.empty()) {
        videoNode = media.append_child("video");
        appendVideoFormat(videoNode, width, height, fps);
    }
    if (!syncInfo.audioSyncTracks.empty()) {
        audioNode = media.append_child("audio");
        appendAudioFormat(audioNode, audioRate);
        xmeml::appendNumber(audioNode, "in", -1);
        xmeml::appendNumber(audioNode, "out", -1);
    }

    // One master clip per media file. Files that the segments or groups use but
    // the file map lacks get theirs too, so every file is described before any
    // clip item refers to it.
    for (const auto& [key, info] : syncInfo.fileInfoMap) {
        (void)key;
        const MediaFileInfo& file = CHECKED_PTR(info).get();
        if (!masterClipIds.count(file.sourceURL)) appendMasterClip(originalChildren, file);
    }
    // Files are identified by source URL, not by object, so a file whose URL already has an entry
    // in masterClipIds is skipped.
    const auto addMissing = [&](const MediaFileInfo& file) {
        if (!masterClipIds.count(file.sourceURL)) appendMasterClip(originalChildren, file);
    };
    for (const auto* tracks : {&syncInfo.videoSyncTracks, &syncInfo.audioSyncTracks})
        for (const auto& track : *tracks)
            for (const auto& segment : track) addMissing(fileOf(segment));
    // Group members matter only when the synced bins are written, because otherwise no clip item
    // is made from the groups.
    if (includeSyncedClips) {
        for (const auto& [key, groups] : syncInfo.syncMap) {
            (void)key;
            for (const auto& group : groups)
                for (const auto& member : CHECKED_PTR(group)->group) addMissing(CHECKED_PTR(member).get());
        }
    }

    if (includeSyncedClips) appendSyncedMedia(children, syncInfo, isDF, audioRate, width, height);

    // Both maps are filled together under the same link key, so every key of clipItemRecords also
    // has its link records.
    std::map<std::string, std::vector<LinkRecord>> linkRecords;
    std::map<std::string, std::vector<pugi::xml_node>> clipItemRecords;

    // Video tracks.
    int32_t trackIndex = 1;
    for (const auto& syncTrack : syncInfo.videoSyncTracks) {
        pugi::xml_node track = videoNode.append_child("track");
        int32_t clipIndex = 1;
        for (const auto& segment : syncTrack) {
            const MediaFileInfo& file = fileOf(segment);
            // The id is built from stem, track and position: stem "A001" as the third clip on
            // video track 2 gives "A001_V2_3". Numbering starts at 1, and the same two numbers go
            // into the link record.
            const std::string id =
                RemoveFileExtension(file.file) + "_V" + std::to_string(trackIndex) + "_" + std::to_string(clipIndex);
            const std::string key = makeLinkKey(segment, file);
            linkRecords[key].push_back({trackIndex, clipIndex, true, id});
            ++clipIndex;
            pugi::xml_node clipItem = appendClipItem(track, id, file, 0, false, false);
            appendClipTimes(clipItem, segment.exactStartPos, segment.exactLength, segment.exactSourceIn, file);
            const auto [w, h] = clipPictureSize(file);
            appendVideoClipSettings(clipItem, w, h, width, height);
            clipItemRecords[key].push_back(clipItem);
        }
        ++trackIndex;
    }

    // Audio tracks: one per channel of each audio sync track.
    int32_t audioTrackIndex = 1;
    for (const auto& syncTrack : syncInfo.audioSyncTracks) {
        // Segments are grouped by file channel number, and the ordered map yields the tracks in
        // ascending channel order. If one segment has channels 1 and 2 and another only channel 1,
        // two tracks result: the first holds both clips, the second just the first segment's.
        std::map<int32_t, std::vector<const SyncFileInfo*>> channels;
        for (const auto& segment : syncTrack) {
            const MediaFileInfo& file = fileOf(segment);
            for (size_t i = 0; i < file.audioTracks.size(); ++i) {
                const AudioTrack& track = file.audioTracks[i];
                // A segment names one audio track of its file. The break below stops at the first
                // match, so a repeated track id cannot place the segment twice; with no match the
                // segment adds no clip item.
                if (track.sourceTrackID != segment.audioTrackId) continue;
                for (int32_t j = 1; j <= track.channelCount; ++j) {
                    if (skipsChannel(track, j)) continue;
                    // The map stores pointers into syncTrack, which is const and outlives the map,
                    // so they stay valid.
                    channels[xmeml::fileChannelNumber(file, i, j)].push_back(&segment);
                }
                break;
            }
        }
        for (const auto& [channel, segments] : channels) {
            pugi::xml_node track = audioNode.append_child("track");
            int32_t clipIndex = 1;
            for (const SyncFileInfo* segment : segments) {
                const MediaFileInfo& file = fileOf(*segment);
                const std::string id = RemoveFileExtension(file.file) + "_A" + std::to_string(audioTrackIndex) + "_" +
                                       std::to_string(clipIndex);
                // All channels of a segment produce the same key, as does a video segment with
                // equal source and times; this is what brings them together for linking.
                const std::string key = makeLinkKey(*segment, file);
                linkRecords[key].push_back({audioTrackIndex, clipIndex, false, id});
                ++clipIndex;
                pugi::xml_node clipItem = appendClipItem(track, id, file, channel, false, false);
                appendClipTimes(clipItem, segment->exactStartPos, segment->exactLength, segment->exactSourceIn, file);
                clipItemRecords[key].push_back(clipItem);
            }
            // Counts on across all audio sync tracks, because links address the tracks by their
            // final number in the sequence.
            ++audioTrackIndex;
        }
    }

    // Links between the clip items of one piece.
    for (const auto& [key, clipItems] : clipItemRecords) {
        // An item alone under its key has nothing to link to.
        if (clipItems.size() < 2) continue;
        // Every item links to all items of its piece, itself included: one video item and two
        // audio channels give three links on each, nine in all.
        for (pugi::xml_node clipItem : clipItems)
            for (const LinkRecord& record : linkRecords[key])
                appendLink(clipItem, record.clipItemId, record.trackIndex, record.clipIndex, record.video);
    }

    // Clip item ids need only be unique inside their sequence or clip; give each
    // such scope its own prefix so that no id repeats in the document. The scopes
    // are the elements "//sequence | //clip[media]" selects, numbered in document
    // order, each covering its ".//clipitem" ids and ".//linkclipref" texts.
    std::vector<pugi::xml_node> scopes;
    // The scopes are gathered in document order before any renaming. If one scope lies inside
    // another, its items get both prefixes, as in "scope_2_scope_1_", but ids and references
    // change alike and still match.
    forEachDescendant(document, [&](pugi::xml_node node) {
        const std::string_view element = node.name();
        if (element == "sequence" || (element == "clip" && node.child("media"))) scopes.push_back(node);
    });
    int32_t k = 1;
    for (pugi::xml_node scope : scopes) {
        const std::string prefix = "scope_" + std::to_string(k++) + "_";
        // An id and the references to it have to receive the same prefix, or the links would point
        // to nothing. In the first scope "A001_V1_1" becomes "scope_1_A001_V1_1" in both places.
        // Clip items without an id are left alone.
        forEachDescendant(scope, [&](pugi::xml_node node) {
            const std::string_view element = node.name();
            if (element == "clipitem") {
                if (pugi::xml_attribute id = node.attribute("id")) id.set_value((prefix + id.value()).c_str());
            } else if (element == "linkclipref") {
                node.text().set((prefix + node.text().get()).c_str());
            }
        });
    }

    // The document is serialized to memory first, so the file is written in one call with the
    // complete text.
    StringWriter output;
    document.save(output, "\t", pugi::format_indent, pugi::encoding_utf8);
    std::string error;
    if (!WriteFileAtomically(path, output.text, &error)) {
        LOG_ERROR("xmeml save failed: {}", error);
        // Kept for saveError(), since write() itself only reports false.
        saveError = error;
        return false;
    }
    LOG_INFO("xmeml saved: {} ({} bytes)", path, output.text.size());
    return true;
}

// Splits each group into movies and audio files and makes one synced clip per movie, each with the
// same audio list. Two movies and one recording thus give two clips that both carry the recording.
// A group without movies becomes a single clip with a null video.
void XmlTimelineMaker::Impl::appendSyncedMedia(pugi::xml_node parent, const SyncInfo& syncInfo, bool isDF,
                                               int32_t audioRate, int32_t width, int32_t height)
{
    // Both bins are created up front, even if one of them ends up empty.
    pugi::xml_node syncedChildren = appendBin(parent, "Synced Media").append_child("children");
    pugi::xml_node remainingChildren = appendBin(parent, "Remaining Media").append_child("children");

    for (const auto& [key, groups] : syncInfo.syncMap) {
        (void)key;
        for (const auto& groupPtr : groups) {
            const SyncGroup& group = CHECKED_PTR(groupPtr).get();
            if (group.group.empty()) continue;  // nothing to show
            std::vector<const MediaFileInfo*> videos;
            std::vector<const MediaFileInfo*> audios;
            for (const auto& member : group.group) {
                const MediaFileInfo& file = CHECKED_PTR(member).get();
                if (file.fileType == MediaFileType::Movie) {
                    videos.push_back(&file);
                    // With camera audio kept, a movie is listed twice, once for its picture and
                    // once for its sound; appendSyncedGroup recognizes the pair by source URL.
                    if (settings.keepCameraAudio) audios.push_back(&file);
                } else {
                    audios.push_back(&file);
                }
            }
            if (videos.empty()) {
                appendSyncedGroup(syncedChildren, remainingChildren, isDF, audioRate, width, height, group, nullptr,
                                  audios);
            } else {
                for (const MediaFileInfo* video : videos)
                    appendSyncedGroup(syncedChildren, remainingChildren, isDF, audioRate, width, height, group, video,
                                      audios);
            }
        }
    }
}

// Writes one synced clip: at most one video track, then one audio track per used channel of every
// audio file. A null video gives a clip with sound only.
void XmlTimelineMaker::Impl::appendSyncedGroup(pugi::xml_node syncedChildren, pugi::xml_node remainingChildren,
                                               bool isDF, int32_t audioRate, int32_t width, int32_t height,
                                               const SyncGroup& group, const MediaFileInfo* video,
                                               const std::vector<const MediaFileInfo*>& audioFiles)
{
    // The bin is chosen from the members of the whole group, not from audioFiles. A movie on its
    // own with kept camera audio has a filled audio list but still belongs to the remaining media.
    bool hasMovie = false;
    bool hasAudio = false;
    for (const auto& member : group.group) {
        const MediaFileInfo& file = CHECKED_PTR(member).get();
        if (file.fileType == MediaFileType::Movie)
            hasMovie = true;
        else
            hasAudio = true;
    }

    const std::string name = makeSyncedClipName(video, audioFiles);
    // The counter keeps clips with equal names apart: name "A001" with counter 3 gives
    // "A001_clip_3" for Final Cut and "A001_seq_3" otherwise. It is raised once the id has been
    // used.
    const std::string id = name + (isFinalCut() ? "_clip_" : "_seq_") + std::to_string(counter);
    const std::string timecodeText = ToExportTimecode(group.exactStart, fps, isDF);
    const int64_t duration = ToExportEditUnits(group.exactLength, fps);
    pugi::xml_node sequence = appendSequence(hasMovie && hasAudio ? syncedChildren : remainingChildren, id, name,
                                             duration, fps, timecodeText, isDF, true);
    ++counter;

    pugi::xml_node media = sequence.append_child("media");
    pugi::xml_node videoNode;
    pugi::xml_node audioNode;
    if (video) {
        videoNode = media.append_child("video");
        appendVideoFormat(videoNode, width, height, fps);
    }
    if (!audioFiles.empty()) {
        audioNode = media.append_child("audio");
        appendAudioFormat(audioNode, audioRate);
        if (isFinalCut()) {
            xmeml::appendNumber(audioNode, "in", -1);
            xmeml::appendNumber(audioNode, "out", -1);
        }
    }

    // Stays an empty handle without a video; the links below touch it only for camera audio, which
    // requires a video.
    pugi::xml_node videoClipItem;
    if (video) {
        pugi::xml_node track = videoNode.append_child("track");
        videoClipItem = appendClipItem(track, xmeml::fileStem(*video) + "_V1_1", *video, 0, false, false);
        // Here the master clip reference is the id of the enclosing synced clip, not that of the
        // media file's own master clip.
        if (isFinalCut()) xmeml::appendText(videoClipItem, "masterclipid", id);
        // The item sits at its distance from the group start: a file starting 5 seconds after the
        // group is placed at 5 seconds. It runs its full duration, with a default Time as
        // source-in.
        appendClipTimes(videoClipItem, video->getStartTime() - group.exactStart, video->getDuration(), Time(),
                        *video);
        if (!isFinalCut()) {
            const auto [w, h] = clipPictureSize(*video);
            appendVideoClipSettings(videoClipItem, w, h, width, height);
        }
    }

    // Number of the next audio track. It runs on across the files, so a first file with two
    // channels takes tracks 1 and 2 and the next file begins at 3.
    int32_t g = 1;
    for (const MediaFileInfo* file : audioFiles) {
        // Marks the file's first track; after the channel loop its tracks are the half-open range
        // from first to g.
        const int32_t first = g;
        const std::string stem = xmeml::fileStem(*file);
        std::vector<pugi::xml_node> clipItems;
        for (size_t i = 0; i < file->audioTracks.size(); ++i) {
            const AudioTrack& track = file->audioTracks[i];
            for (int32_t c = 1; c <= track.channelCount; ++c) {
                // A skipped channel creates no track and uses no number, so the track numbers stay
                // without gaps.
                if (skipsChannel(track, c)) continue;
                pugi::xml_node xmlTrack = audioNode.append_child("track");
                // The id carries the track number g, while the channel argument is the channel's
                // number within the file; the two differ as soon as an earlier file has taken
                // tracks.
                pugi::xml_node clipItem = appendClipItem(xmlTrack, stem + "_A" + std::to_string(g) + "_1", *file,
                                                         xmeml::fileChannelNumber(*file, i, c), false, false);
                if (isFinalCut()) xmeml::appendText(clipItem, "masterclipid", id);
                appendClipTimes(clipItem, file->getStartTime() - group.exactStart, file->getDuration(), Time(),
                                *file);
                clipItems.push_back(clipItem);
                ++g;
            }
        }
        // Compared by source URL, so the sound counts as the camera's own even if it comes from a
        // different object for the same file.
        const bool camera = video && video->sourceURL == file->sourceURL;
        // Links need at least two items. A recording with one channel gets none, whereas a single
        // camera channel already forms a pair with the picture.
        if (clipItems.size() > 1 || (camera && !clipItems.empty())) {
            // For a camera with two channels on tracks 1 and 2, the video item and both audio
            // items each receive three links: V1, A1 and A2.
            if (camera) appendSyncedLinks(videoClipItem, stem, first, g, true);
            for (pugi::xml_node clipItem : clipItems) appendSyncedLinks(clipItem, stem, first, g, camera);
        }
    }
}

// Derives the clip name from the video and its partner recording. Without a video the base is the
// first audio file's stem, and with neither it is empty.
std::string XmlTimelineMaker::Impl::makeSyncedClipName(const MediaFileInfo* video,
                                                       const std::vector<const MediaFileInfo*>& audioFiles) const
{
    const std::string videoName = video ? xmeml::fileStem(*video) : std::string();
    const std::string base = video ? videoName : (audioFiles.empty() ? std::string() : xmeml::fileStem(*audioFiles[0]));
    std::string partner;
    if (video) {
        for (const MediaFileInfo* file : audioFiles) {
            // The partner is the first real audio file. Both tests are needed because kept camera
            // audio puts movies into this list too, the video itself among them.
            if (file->sourceURL != video->sourceURL && file->fileType == MediaFileType::Audio) {
                partner = xmeml::fileStem(*file);
                break;
            }
        }
    }

    std::string name = base;
    // With video "A001" and partner "REC1" the modes give "A001", "REC1", "A001+REC1" and
    // "REC1+A001". Without a partner all four fall back to the base name.
    switch (settings.syncedClipsNameMode) {
    case SyncedClipsNameMode::Video:
        break;  // the video's name, else the first audio file's
    case SyncedClipsNameMode::Audio:
        // Without a partner recording the clip keeps the base name rather than none.
        if (!audioFiles.empty() && !partner.empty()) name = partner;
        break;
    case SyncedClipsNameMode::Video_Audio:
        if (!audioFiles.empty() && video) name = partner.empty() ? videoName : videoName + "+" + partner;
        break;
    case SyncedClipsNameMode::Audio_Video:
        if (!audioFiles.empty() && video) name = partner.empty() ? videoName : partner + "+" + videoName;
        break;
    }
    // The suffix depends on the partner and not on the name mode, so a clip with sound only is
    // marked as having no corresponding files.
    if (settings.addSyncInfoSuffix) name += (video && !partner.empty()) ? "_synced" : "_no_corresponding_files";
    return name;
}

// Rebuilds the target ids from the file stem instead of reading them from the items, so the
// patterns have to match those in appendSyncedGroup exactly. The end is exclusive, and the clip
// index is always 1 because each of these tracks holds one item.
void XmlTimelineMaker::Impl::appendSyncedLinks(pugi::xml_node clipItem, const std::string& fileName, int32_t first,
                                               int32_t end, bool withVideo)
{
    if (withVideo) appendLink(clipItem, fileName + "_V1_1", 1, 1, true);
    for (int32_t t = first; t < end; ++t) appendLink(clipItem, fileName + "_A" + std::to_string(t) + "_1", t, 1, false);
}

XmlTimelineMaker::XmlTimelineMaker(int32_t type) : impl_(std::make_unique<Impl>(type)) {}

// Defined here because destroying the unique_ptr needs the complete Impl type, which the public
// class does not have to expose.
XmlTimelineMaker::~XmlTimelineMaker() = default;

// The reference points into the maker's own state: it lasts as long as the maker, and a later
// failed save replaces the text.
const std::string& XmlTimelineMaker::saveError() const
{
    return impl_->saveError;
}

bool XmlTimelineMaker::write(const std::string& path, const std::string& name, const SyncInfo& syncInfo, float fps,
                             bool isDF, int32_t audioRate, int32_t width, int32_t height, bool includeSyncedClips,
                             bool isLinearTimeMode)
{
    return impl_->write(path, name, syncInfo, fps, isDF, audioRate, width, height, includeSyncedClips,
                        isLinearTimeMode);
}

