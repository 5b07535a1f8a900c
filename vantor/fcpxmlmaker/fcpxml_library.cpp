// The library: one event holding the synced browser clips (a sync clip per
// synced video, a plain clip per member of a group that lacks video or audio),
// the project, the multicam clip and the keyword collections.

#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "define/log.h"
#include "fcpxmlmaker/fcpxml_conform.h"
#include "fcpxmlmaker/fcpxml_maker_impl.h"

using fcpxml::Time;

namespace {

// The set has already removed duplicates and sorted the items, so the text does not depend on the
// order of the files: A002, A001, A002 gives "A001, A002". An empty set gives an empty string.
std::string joinSet(const std::set<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += ", ";
        text += item;
    }
    return text;
}

// One frame of the export rate, or nothing for a rate outside the table.
std::optional<Time> oneFrame(float fps)
{
    const auto rate = sync_timecode::findRate(fps, false);
    if (!rate) return std::nullopt;
    return Time::fromFrames(1, *rate);
}

// The position of a file on the shared sync timeline, used to place clips against each other. It
// is kept apart from assetStartTime, which supplies the start value inside the file's own media.
Time startOf(const MediaFileInfo& file)
{
    return fcpxml::exactStartOrZero(file, DoubleTimecodeMode::Auto, true);
}

}  // namespace

// Builds the library from the top down and conforms it last. Besides its arguments it reads
// members such as mediaId, audioAngleCount and assetIds, which must hold their values by the time
// the multicam clip and the duration table are written.
void FcpXMLMaker::Impl::writeLibrary(const SyncInfo& syncInfo, const std::string& name, float fps, int32_t audioRate,
                                     bool isLinearTimeMode, bool includeSyncedClips)
{
    // The setting is copied before anything else because the methods called below read syncSetting
    // rather than syncInfo.
    syncSetting = syncInfo.setting;
    library = root.append_child("library");
    Node event = library.append_child("event");
    fcpxml::setAttr(event, "name", name + " [Talvik]");

    Time synced;
    if (includeSyncedClips) synced = appendSyncedClips(event, syncInfo, fps);
    if (isDaVinci()) retimeDavinciEventClips(event, fps);

    appendProject(event, syncInfo, name, fps, audioRate, isLinearTimeMode);

    const Time length = syncInfo.exactLength;
    // Outside linear time mode the multicam starts at zero. The start attribute is written only
    // for the two timecode sync types, but the keyword further down uses this origin in every
    // case.
    const Time origin = isLinearTimeMode ? syncInfo.exactStartTime : Time();
    const bool carriesStart = syncSetting.syncType == SyncType::TC || syncSetting.syncType == SyncType::TC_Date;

    Node mcClip = event.append_child("mc-clip");
    fcpxml::setAttr(mcClip, "name", name + " [Multicam]");
    fcpxml::setTime(mcClip, "duration", length);
    fcpxml::setAttr(mcClip, "ref", mediaId);
    if (carriesStart) fcpxml::setTime(mcClip, "start", origin);

    if (isDaVinci()) {
        const auto rate = sync_timecode::findRate(fps, false);
        if (!rate) throw std::invalid_argument("Invalid DaVinci timeline frame rate");
        // The DaVinci path returns before the conform step, so the multicam's times are put on the
        // frame grid here. The start is replaced only if it was written above; an unknown rate
        // raises an exception instead of leaving unsnapped times.
        fcpxml::setTime(mcClip, "duration", fcpxml::snapToFrames(length, *rate));
        if (mcClip.attribute("start")) fcpxml::setTime(mcClip, "start", fcpxml::snapToFrames(origin, *rate));
    }

    // The video angle is named only when the multicam holds one.
    if (!syncInfo.videoSyncTracks.empty()) appendMcSource(mcClip, "angle_v1", "video");
    // Audio angles are numbered from 1, so a count of 2 refers to angle_a1 and angle_a2. These ids
    // have to match the angles of the multicam media.
    for (int32_t j = 1; j <= audioAngleCount; ++j) appendMcSource(mcClip, fmt::format("angle_a{}", j), "audio");

    // An export with video tracks but no audio tracks can have no synced length at all. The
    // keyword then covers the whole multicam instead of an empty range.
    if (synced < fcpxml::kOneMillisecond && syncInfo.audioSyncTracks.empty() && !syncInfo.videoSyncTracks.empty())
        synced = length;
    appendKeyword(mcClip, synced, origin, "synced");
    appendKeywordCollections(event);

    if (isDaVinci()) return;

    // The table is keyed by asset id, which is found through the file's sourceURL and not through
    // the map's own key. Files without an exact video duration or without an asset are left out.
    std::map<std::string, Time> exactDurations;
    for (const auto& [path, file] : syncInfo.fileInfoMap) {
        if (!file || !file->exactVideoDuration) continue;
        const auto id = assetIds.find(file->sourceURL);
        if (id != assetIds.end()) exactDurations[id->second] = *file->exactVideoDuration;
    }
    // This has to remain the last step, because it adjusts elements that are already in the tree;
    // anything appended afterwards would miss the frame grid. Its exceptions pass straight to the
    // caller of writeLibrary.
    fcpxml::conformFcpxmlTimes(root, version, syncInfo.exactStartTime, carriesStart, exactDurations);
}

void FcpXMLMaker::Impl::appendKeywordCollections(Node event)
{
    // The collection name must equal the keyword value written on the clips, since Final Cut
    // gathers clips by that text.
    fcpxml::setAttr(event.append_child("keyword-collection"), "name", "synced");
    if (remainingAudio) fcpxml::setAttr(event.append_child("keyword-collection"), "name", "remaining audio");
    if (remainingVideo) fcpxml::setAttr(event.append_child("keyword-collection"), "name", "remaining video");
}

pugi::xml_node FcpXMLMaker::Impl::appendMcSource(Node mcClip, const std::string& angleId, const std::string& srcEnable)
{
    Node source = mcClip.append_child("mc-source");
    fcpxml::setAttr(source, "angleID", angleId);
    fcpxml::setAttr(source, "srcEnable", srcEnable);
    return source;
}

pugi::xml_node FcpXMLMaker::Impl::appendSyncClip(Node event, const std::string& name, const Time& duration,
                                                 const Time& start, const std::string& formatId)
{
    // Version 1.5 gets a plain clip in place of the sync-clip; the attributes and the spine added
    // later are the same for both.
    Node clip = event.append_child(version == fcpxml::kVersion15 ? "clip" : "sync-clip");
    fcpxml::setAttr(clip, "name", name);
    fcpxml::setTime(clip, "duration", duration);
    fcpxml::setTime(clip, "start", start);
    if (!formatId.empty()) fcpxml::setAttr(clip, "format", formatId);
    fcpxml::setAttr(clip, "tcFormat", "NDF");
    return clip;
}

// Sorts a group's files into audio and everything else, and derives the metadata shared by its
// synced clips. The returned pointers refer to files owned by the group, so the group must outlive
// the result.
FcpXMLMaker::Impl::GroupMembers FcpXMLMaker::Impl::syncGroupMetadata(const SyncGroup& group) const
{
    GroupMembers members;
    std::set<std::string> audioReels, audioScenes, audioTakes, videoReels;
    for (const auto& filePtr : group.group) {
        const MediaFileInfo& file = *CHECKED_PTR(filePtr);
        if (file.fileType == MediaFileType::Audio) {
            members.audio.push_back(&file);
            if (!file.reelOrTape.empty()) audioReels.insert(file.reelOrTape);
            // Scene and take are collected from audio files only, and not at all in Video_only
            // mode. The reels of both kinds are always gathered, because the switch below chooses
            // between them.
            if (syncSetting.syncedClipsMatadataMode != SyncedClipsMatadataMode::Video_only) {
                if (!file.scene.empty()) audioScenes.insert(file.scene);
                if (!file.take.empty()) audioTakes.insert(file.take);
            }
        } else {
            members.video.push_back(&file);
            if (!file.reelOrTape.empty()) videoReels.insert(file.reelOrTape);
        }
    }
    const std::string video = joinSet(videoReels);
    const std::string audio = joinSet(audioReels);
    std::string reel;
    // With video reel A001 and audio reel S1, Audio_Video gives "A001, S1". Audio_nonVideo prefers
    // A001 and falls back to S1 only if there is no video reel; Video_nonAudio prefers S1 and
    // falls back to A001.
    switch (syncSetting.syncedClipsMatadataMode) {
    case SyncedClipsMatadataMode::Video_only:
    case SyncedClipsMatadataMode::Audio_VideoReel: reel = video; break;
    case SyncedClipsMatadataMode::Audio_only: reel = audio; break;
    case SyncedClipsMatadataMode::Audio_Video:
        reel = video;
        if (!audioReels.empty()) reel += (reel.empty() ? "" : ", ") + audio;
        break;
    case SyncedClipsMatadataMode::Audio_nonVideo: reel = video.empty() ? audio : video; break;
    case SyncedClipsMatadataMode::Video_nonAudio: reel = audioReels.empty() ? video : audio; break;
    }
    if (!reel.empty()) members.metadata["com.apple.proapps.studio.reel"] = reel;
    if (!audioScenes.empty()) members.metadata["com.apple.proapps.studio.scene"] = joinSet(audioScenes);
    if (!audioTakes.empty()) members.metadata["com.apple.proapps.studio.shot"] = joinSet(audioTakes);
    // The counter is only read here; appendSyncedClips advances it. As the metadata is built once
    // per group, all synced clips of one group carry the same number.
    members.metadata["com.apple.proapps.studio.angle"] = fmt::format("Sync Group {}", syncGroupCounter);
    return members;
}

// Only the first audio file contributes to the name, however many the group has. In Video_Audio
// mode, video "A001" and audio "T01" give "A001+T01", or "A001+T01_synced" with the suffix
// enabled.
std::string FcpXMLMaker::Impl::syncedClipName(const MediaFileInfo& video,
                                              const std::vector<const MediaFileInfo*>& audio) const
{
    const std::string v = fcpxml::clipName(video);
    const std::string a = audio.empty() ? std::string() : fcpxml::clipName(*audio.front());
    std::string name;
    switch (syncSetting.syncedClipsNameMode) {
    case SyncedClipsNameMode::Video: name = v; break;
    case SyncedClipsNameMode::Audio: name = a; break;
    case SyncedClipsNameMode::Video_Audio: name = v + "+" + a; break;
    case SyncedClipsNameMode::Audio_Video: name = a + "+" + v; break;
    }
    if (syncSetting.addSyncInfoSuffix) name += "_synced";
    return name;
}

// Returns the summed length of the groups that hold both video and audio. Each such group counts
// once, even when several videos give it several sync clips; groups lacking one kind add nothing.
Time FcpXMLMaker::Impl::appendSyncedClips(Node event, const SyncInfo& syncInfo, float fps)
{
    Time total;
    for (const auto& [key, groups] : syncInfo.syncMap) {
        for (const auto& groupPtr : groups) {
            const SyncGroup& g = *CHECKED_PTR(groupPtr);
            const GroupMembers members = syncGroupMetadata(g);

            if (members.video.empty() || members.audio.empty()) {
                for (const auto& memberPtr : g.group) {
                    const MediaFileInfo& m = *CHECKED_PTR(memberPtr);
                    const Time start = assetStartTime(m);
                    std::string clipName = fcpxml::clipName(m);
                    if (syncSetting.addSyncInfoSuffix) clipName += "_no_corresponding_files";
                    const bool isVideo = m.fileType != MediaFileType::Audio;
                    // These clips go straight into the event, so they have no offset and no lane.
                    // Only video members receive a tcStart, equal to their start.
                    Node clip = appendClip(event, clipName, std::nullopt, m.getDuration(), start, 0,
                                           m.timeCode.isDF, formatIdOf(m),
                                           isVideo ? std::optional<Time>(start) : std::nullopt);
                    appendClipMedia(clip, m, fps, true, Node(), Time());
                }
                continue;
            }

            total += g.exactLength;
            Time len = g.exactLength;
            for (const MediaFileInfo* v : members.video) {
                const Time vDur = v->getDuration();
                const Time vStart = startOf(*v);
                // Applies when the video fills the whole group and no wave file is involved. At 25
                // fps a 10 s video in a 10 s group gets a length of 10.04 s. appendSpine then sees
                // 0.04 s of spare length, which exceeds its own one-millisecond limit, so the
                // frame is not added a second time.
                if (!hasWaveFile && vStart - g.exactStart <= fcpxml::kOneMillisecond &&
                    len - vDur <= fcpxml::kOneMillisecond) {
                    if (const auto frame = oneFrame(fps)) len += *frame;
                }
                Node syncClip = appendSyncClip(event, syncedClipName(*v, members.audio), len, g.exactStart,
                                               formatIdOf(*v));
                appendSpine(syncClip, fps, g.exactStart, len, *v, members.audio);
                // The keyword covers just the video's range, not the full group. The DTD fixes the
                // order of children, so spine, keyword and metadata have to be appended in this
                // sequence.
                appendKeyword(syncClip, vDur, vStart, "synced");
                ++syncGroupCounter;
                appendMetadata(syncClip, members.metadata);
            }
        }
    }
    return total;
}

// Lays out one video as leading gap, video clip and trailing gap, and connects the audio to
// whichever part suits its start time. groupLength is a local copy, so extending it here does not
// change the length already written on the sync clip.
void FcpXMLMaker::Impl::appendSpine(Node syncClip, float fps, const Time& groupStart, Time groupLength,
                                    const MediaFileInfo& video, const std::vector<const MediaFileInfo*>& audio)
{
    const Time dur = video.getDuration();
    Time clipStart = startOf(video);
    // Measured before clipStart may be moved by a frame below, so that shift never creates a
    // leading gap. A negative value is only logged; the layout goes on without a gap.
    const Time lead = clipStart - groupStart;
    if (lead < Time())
        LOG_WARN("{} beginLength < 0 clipStart: {} GroupStart: {}", video.sourceURL, fcpxml::timeText(clipStart),
                 fcpxml::timeText(groupStart));

    bool audioHasWave = false;
    for (const MediaFileInfo* a : audio)
        if (a->timeCode.bwf.isWave) audioHasWave = true;
    // Moves the video and extends the group by the same frame, so the end still matches: for 10 s
    // at 25 fps both the clip's end and the group's end land at 10.04 s and no trailing gap
    // appears.
    if (!audioHasWave && lead <= fcpxml::kOneMillisecond && groupLength - dur <= fcpxml::kOneMillisecond) {
        if (const auto frame = oneFrame(fps)) {
            groupLength += *frame;
            clipStart += *frame;
        }
    }

    Node spine = syncClip.append_child("spine");
    Node leadingGap;
    if (lead > fcpxml::kOneMillisecond) leadingGap = appendGap(spine, groupStart, lead, fcpxml::kGapStart);

    const Time videoAssetStart = assetStartTime(video);
    Node videoClip = appendClip(spine, fcpxml::clipName(video), clipStart, dur, videoAssetStart, 0,
                                video.timeCode.isDF, "", std::nullopt);
    appendClipMedia(videoClip, video, fps, false, Node(), Time());

    // The video clip's media must be in place first, because its nested clips may already occupy
    // lanes. A lowest lane of -3 makes the next one -4; a lowest lane of 0 or above gives -1.
    int64_t nextLane = std::min<int64_t>(-1, fcpxml::lowestLane(videoClip, "clip") - 1);
    Node anchor = videoClip.child("video");
    const auto attach = [&](const MediaFileInfo& a, const Time& aStart) {
        // Each clip goes in behind the previous one, starting after the video element, which keeps
        // the files in order and ahead of any later children. Without a video element the first
        // clip is put at the front.
        Node clip = anchor ? videoClip.insert_child_after("clip", anchor) : videoClip.prepend_child("clip");
        anchor = clip;
        fcpxml::setAttr(clip, "name", fcpxml::clipName(a));
        // A connected clip's offset is counted in the parent's media time. If the video's media
        // starts at 3600 s and it sits at 10 s, audio at 12 s gets the offset 3602 s.
        fcpxml::setTime(clip, "offset", videoAssetStart + (aStart - clipStart));
        fcpxml::setTime(clip, "duration", a.getDuration());
        fcpxml::setTime(clip, "start", assetStartTime(a));
        fcpxml::setAttr(clip, "tcFormat", "NDF");
        fcpxml::setAttr(clip, "lane", nextLane--);
        appendClipMedia(clip, a, fps, false, Node(), Time());
    };

    bool attached = false;
    std::vector<const MediaFileInfo*> early;
    for (const MediaFileInfo* a : audio) {
        const Time aStart = startOf(*a);
        // Only audio that starts strictly after the video is attached at once; a file starting
        // together with it goes to the early list.
        if (clipStart < aStart) {
            attach(*a, aStart);
            attached = true;
        } else {
            early.push_back(a);
        }
    }

    if (leadingGap) {
        appendGapAudio(leadingGap, early, groupStart, fps);
        leadingGap.append_child("metadata");
    } else {
        // Without a leading gap the audio that starts with (or within a frame
        // before) the video is connected to the video clip as well.
        for (const MediaFileInfo* a : early) {
            attach(*a, startOf(*a));
            attached = true;
        }
    }

    // The empty metadata element is added after the connected clips because the DTD wants it last,
    // and only if the clip has none, since a second one is not allowed.
    if (attached && !videoClip.child("metadata")) videoClip.append_child("metadata");

    const Time end = clipStart + dur;
    // For a group from 0 to 10 s with a 5 s video at 2 s, the clip ends at 7 s and a 3 s gap fills
    // the rest. Remainders of up to one millisecond are ignored.
    const Time tail = groupStart + groupLength - end;
    if (tail > fcpxml::kOneMillisecond) {
        Node trailingGap = appendGap(spine, end, tail, fcpxml::kGapStart);
        trailingGap.append_child("metadata");
    }
}

void FcpXMLMaker::Impl::appendGapAudio(Node gap, const std::vector<const MediaFileInfo*>& files,
                                       const Time& groupStart, float fps)
{
    int64_t k = 0;
    for (const MediaFileInfo* f : files) {
        ++k;
        // The offset is the file's distance from the group start, moved into the gap's inner time:
        // a file 2 s into the group sits at kGapStart plus 2 s. Lanes run -1, -2 and so on, so
        // overlapping files never share one.
        Node clip = appendClip(gap, fcpxml::clipName(*f), fcpxml::kGapStart + (startOf(*f) - groupStart),
                               f->getDuration(), assetStartTime(*f), -k, f->timeCode.isDF, "", std::nullopt);
        appendClipMedia(clip, *f, fps, false, Node(), Time());
    }
}
