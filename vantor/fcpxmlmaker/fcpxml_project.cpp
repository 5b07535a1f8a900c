// The project "overview" timeline: one sequence whose spine holds at most a
// leading gap, the primary clip and a trailing gap; every other sync segment
// hangs on them as a connected clip (video on lanes 1, 2, ..., audio below).
// Also the DaVinci frame retiming of a sequence, a multicam and the event's clips.

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fcpxmlmaker/fcpxml_maker_impl.h"

using fcpxml::Time;

pugi::xml_node FcpXMLMaker::Impl::appendProject(Node event, const SyncInfo& syncInfo, const std::string& name,
                                                float fps, int32_t audioRate, bool isLinearTimeMode)
{
    const Time total = syncInfo.exactLength;
    const Time seqStart = isLinearTimeMode ? syncInfo.exactStartTime : Time();
    const bool carriesStart = syncSetting.syncType == SyncType::TC || syncSetting.syncType == SyncType::TC_Date;
    const Time base = carriesStart ? seqStart : Time();

    Node project = event.append_child("project");
    fcpxml::setAttr(project, "name", name + " [Project Overview]");
    Node sequence = appendSequence(project, total, "format_0", seqStart, "stereo", audioRate, "synced");
    Node spine = sequence.append_child("spine");

    Node primary, leadingGap, trailingGap;
    Time cursor, primaryEnd, primaryStart;

    // A connected clip of the primary clip, placed right after its video.
    const auto connectToPrimary = [&](const std::string& clipName, const SyncFileInfo& segment, const Time& srcStart,
                                      int64_t lane) {
        Node anchor = primary.child("video");
        Node clip = anchor ? primary.insert_child_after("clip", anchor) : primary.prepend_child("clip");
        fcpxml::setAttr(clip, "name", clipName);
        fcpxml::setTime(clip, "offset", primaryStart + (segment.exactStartPos - cursor));
        fcpxml::setTime(clip, "duration", segment.exactLength);
        fcpxml::setTime(clip, "start", srcStart);
        fcpxml::setAttr(clip, "tcFormat", "NDF");
        fcpxml::setAttr(clip, "lane", lane);
        return clip;
    };
    // The trailing gap, opened on demand for an item that starts at the primary's end.
    const auto ensureTrailingGap = [&]() {
        if (!trailingGap) {
            const Time rest = total - primaryEnd;
            trailingGap = appendGap(spine, base + primaryEnd, rest > Time() ? rest : Time(), fcpxml::kGapStart);
        }
        return trailingGap;
    };
    // Places a later segment into the leading gap, onto the primary clip or into the trailing gap.
    const auto place = [&](const SyncFileInfo& segment, const MediaFileInfo& file, const Time& srcStart,
                           int64_t lane) {
        const std::string clipName = fcpxml::clipName(file);
        const Time& startPos = segment.exactStartPos;
        if (startPos < cursor && leadingGap)
            return appendClip(leadingGap, clipName, fcpxml::kGapStart + startPos, segment.exactLength, srcStart,
                              lane, file.timeCode.isDF, "", std::nullopt);
        if (primary && startPos < primaryEnd) return connectToPrimary(clipName, segment, srcStart, lane);
        return appendClip(ensureTrailingGap(), clipName, fcpxml::kGapStart + startPos - primaryEnd,
                          segment.exactLength, srcStart, lane, file.timeCode.isDF, "", std::nullopt);
    };

    int64_t t = 0;
    for (const auto& track : syncInfo.videoSyncTracks) {
        ++t;
        for (const SyncFileInfo& segment : track) {
            const MediaFileInfo& file = *CHECKED_PTR(segment.fileInfo);
            const Time srcStart = assetStartTime(file) + segment.exactSourceIn;
            Node clip;
            if (!primary) {
                const Time& startPos = segment.exactStartPos;
                if (startPos > fcpxml::kOneMillisecond)
                    leadingGap = appendGap(spine, base, startPos, fcpxml::kGapStart);
                primary = appendClip(spine, fcpxml::clipName(file), base + startPos, segment.exactLength, srcStart, 0,
                                     file.timeCode.isDF, "", std::nullopt);
                cursor = startPos;
                primaryEnd = startPos + segment.exactLength;
                primaryStart = srcStart;
                clip = primary;
            } else {
                clip = place(segment, file, srcStart, t);
            }

            if (syncSetting.syncType == SyncType::TC) {
                appendSegmentMedia(clip, segment, fps, false);
            } else if (clip == primary) {
                appendClipMedia(clip, file, fps, false, Node(), Time());
            } else {
                appendClipMedia(clip, file, fps, false, clip.parent(), fcpxml::parseTimeAttr(clip, "offset"));
            }

            if (clip == primary && total - segment.exactStartPos - segment.exactLength > fcpxml::kOneMillisecond)
                trailingGap = appendGap(spine, base + primaryEnd, total - primaryEnd, fcpxml::kGapStart);
        }
    }

    if (!primary) trailingGap = appendGap(spine, base, total, fcpxml::kGapStart);

    int64_t lowest = 0;
    for (Node holder : {primary, leadingGap, trailingGap})
        if (holder) lowest = std::min(lowest, fcpxml::lowestLane(holder, "clip"));
    int64_t audioLane = std::min<int64_t>(-1, lowest - 1);

    for (const auto& track : syncInfo.audioSyncTracks) {
        bool placed = false;
        for (const SyncFileInfo& segment : track) {
            const MediaFileInfo& file = *CHECKED_PTR(segment.fileInfo);
            if (file.fileType == MediaFileType::Movie && syncSetting.syncType != SyncType::TC) continue;
            const Time srcStart = assetStartTime(file) + segment.exactSourceIn;
            Node clip = place(segment, file, srcStart, audioLane);
            if (syncSetting.syncType == SyncType::TC)
                appendSegmentMedia(clip, segment, fps, true);
            else
                appendClipMedia(clip, file, fps, false, Node(), Time());
            placed = true;
        }
        if (placed) --audioLane;
    }

    for (Node gap : {leadingGap, trailingGap})
        if (gap) gap.append_child("metadata");

    if (isDaVinci()) retimeDavinciTimeline(sequence, fps);
    return project;
}

namespace {

using fcpxml::Rate;
using GridShift = std::function<Time(pugi::xml_node video)>;

bool isGap(pugi::xml_node node)
{
    return std::string_view(node.name()) == "gap";
}

// A pause in a spine or angle, before `before` (at the end without it).
pugi::xml_node insertPause(pugi::xml_node holder, pugi::xml_node before, const Time& offset, const Time& duration)
{
    pugi::xml_node gap = before ? holder.insert_child_before("gap", before) : holder.append_child("gap");
    fcpxml::setAttr(gap, "name", "Pause");
    fcpxml::setTime(gap, "offset", offset);
    fcpxml::setTime(gap, "duration", duration);
    fcpxml::setTime(gap, "start", fcpxml::kGapStart);
    return gap;
}

// A spine, like a multicam angle, plays its items one after another: a pause starts
// where the item before it ends (its connected clips keep their places), a pause
// before an item ends where that item starts, and a pause fills the frames between
// two clips that do not meet.
void joinItems(pugi::xml_node holder)
{
    pugi::xml_node previous;
    for (pugi::xml_node item = holder.first_child(); item; item = item.next_sibling()) {
        const std::string_view name = item.name();
        if (name != "clip" && name != "gap") continue;
        if (previous) {
            const Time previousEnd =
                fcpxml::parseTimeAttr(previous, "offset") + fcpxml::parseTimeAttr(previous, "duration");
            const Time offset = fcpxml::parseTimeAttr(item, "offset");
            if (isGap(item) && offset != previousEnd) {
                const Time moved = previousEnd - offset;
                const Time duration = fcpxml::parseTimeAttr(item, "duration") - moved;
                fcpxml::setTime(item, "offset", previousEnd);
                fcpxml::setTime(item, "start", fcpxml::parseTimeAttr(item, "start") + moved);
                fcpxml::setTime(item, "duration", duration < Time() ? Time() : duration);
            } else if (isGap(previous) && offset != previousEnd) {
                const Time duration = offset - fcpxml::parseTimeAttr(previous, "offset");
                fcpxml::setTime(previous, "duration", duration < Time() ? Time() : duration);
            } else if (previousEnd < offset) {
                insertPause(holder, item, previousEnd, offset - previousEnd);
            }
        }
        previous = item;
    }
}

// Moves the items below node onto whole frames of the timeline: offsets and the
// ends of clips, pauses, video and sound; video starts (and the clips that show
// them) onto whole frames of their media.
void retimeItems(pugi::xml_node node, const Time& A, const Time& B, const Time& C, const Rate& rate,
                 const GridShift& gridShift)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const std::string_view name = child.name();
        if (name == "spine" || name == "mc-angle") {
            retimeItems(child, A, B, C, rate, gridShift);
            joinItems(child);
        } else if (name == "clip" || name == "gap" || name == "video" || name == "audio") {
            const Time rel = A + fcpxml::parseTimeAttr(child, "offset") - B;
            const Time snappedRel = fcpxml::snapToFrames(rel, rate);
            fcpxml::setTime(child, "offset", C + snappedRel - fcpxml::snapToFrames(A, rate));
            const Time start = fcpxml::parseTimeAttr(child, "start");
            Time newStart = start;
            if (name == "video" && child.attribute("ref")) newStart = start + gridShift(child);
            if (name == "clip" && child.child("video").attribute("ref")) newStart = start + gridShift(child.child("video"));
            // A clip and the sound it wraps start together and last as long: both end on the
            // frame nearest to their exact end, or on the frame before where that would run
            // past the media.
            const Time duration = fcpxml::parseTimeAttr(child, "duration");
            Time snapped = fcpxml::snapToFrames(rel + duration, rate) - snappedRel;
            if (name != "gap" && duration < snapped)
                snapped = fcpxml::floorToFrame(snappedRel + duration, rate) - snappedRel;
            fcpxml::setTime(child, "duration", snapped);
            if (newStart != start) fcpxml::setTime(child, "start", newStart);
            retimeItems(child, rel, start, newStart, rate, gridShift);
            // A clip shows no more than the video it holds.
            if (pugi::xml_node video = child.child("video"); name == "clip" && video) {
                const Time videoEnd = fcpxml::parseTimeAttr(video, "offset") + fcpxml::parseTimeAttr(video, "duration");
                const Time room = videoEnd - newStart;
                if (room < fcpxml::parseTimeAttr(child, "duration"))
                    fcpxml::setTime(child, "duration", room < Time() ? Time() : room);
            }
        }
    }
}

// The frame rates of the document's formats, and the shift that moves a piece of
// video onto whole frames of its media.
class MediaGrid {
public:
    explicit MediaGrid(pugi::xml_node resources)
    {
        for (pugi::xml_node format : resources.children("format")) {
            const Time frame = fcpxml::parseTimeAttr(format, "frameDuration");
            if (frame.value() <= 0) continue;
            const std::string rateText = std::to_string(frame.scale()) + "/" + std::to_string(frame.value());
            if (const auto formatRate = sync_timecode::parseRate(rateText, false))
                formatRates_[format.attribute("id").value()] = *formatRate;
        }
        for (pugi::xml_node asset : resources.children("asset"))
            if (const auto rate = formatRate(asset.attribute("format").value()))
                assets_[asset.attribute("id").value()] = {fcpxml::parseTimeAttr(asset, "start"),
                                                          fcpxml::parseTimeAttr(asset, "duration"), *rate};
        shift_ = [this](pugi::xml_node video) {
            const auto it = assets_.find(video.attribute("ref").value());
            if (it == assets_.end()) return Time();
            return fcpxml::mediaGridShift(fcpxml::parseTimeAttr(video, "start") - it->second.start,
                                          fcpxml::parseTimeAttr(video, "duration"), it->second.duration,
                                          it->second.rate);
        };
    }
    MediaGrid(const MediaGrid&) = delete;
    MediaGrid& operator=(const MediaGrid&) = delete;

    std::optional<Rate> formatRate(const std::string& id) const
    {
        const auto it = formatRates_.find(id);
        return it == formatRates_.end() ? std::nullopt : std::optional<Rate>(it->second);
    }
    const GridShift& shift() const { return shift_; }

private:
    struct AssetGrid {
        Time start, duration;
        Rate rate;
    };
    std::map<std::string, Rate> formatRates_;
    std::map<std::string, AssetGrid> assets_;
    GridShift shift_;
};

Rate davinciRate(float fps)
{
    const auto rate = sync_timecode::findRate(fps, false);
    if (!rate) throw std::invalid_argument("Invalid DaVinci timeline frame rate");
    return *rate;
}

// Puts a timeline (a sequence, a multicam, a sync clip) on whole frames of the rate: its
// start (the attribute originAttr) on the nearest frame, its items on whole frames from there.
void retimeTimeline(pugi::xml_node element, const char* originAttr, const Rate& rate, const MediaGrid& grid)
{
    const Time old = fcpxml::parseTimeAttr(element, originAttr);
    const Time snapped = fcpxml::snapToFrames(old, rate);
    retimeItems(element, Time(), old, snapped, rate, grid.shift());
    fcpxml::setTime(element, originAttr, snapped);
    if (element.attribute("duration"))
        fcpxml::setTime(element, "duration", fcpxml::snapToFrames(fcpxml::parseTimeAttr(element, "duration"), rate));
}

}  // namespace

void FcpXMLMaker::Impl::retimeDavinciTimeline(Node element, float fps)
{
    retimeTimeline(element, "tcStart", davinciRate(fps), MediaGrid(resources));
}

void FcpXMLMaker::Impl::retimeDavinciEventClips(Node event, float fps)
{
    const MediaGrid grid(resources);
    for (Node clip : event.children()) {
        const auto formatRate = grid.formatRate(clip.attribute("format").value());
        const Rate rate = formatRate ? *formatRate : davinciRate(fps);
        if (clip.child("spine")) {
            retimeTimeline(clip, "start", rate, grid);
            continue;
        }
        // A clip of one file starts where its media does: its content goes onto whole
        // frames from there, and it lasts the whole frames it shows.
        const Time start = fcpxml::parseTimeAttr(clip, "start");
        retimeItems(clip, Time(), start, start, rate, grid.shift());
        const Time duration = fcpxml::parseTimeAttr(clip, "duration");
        Time snapped = fcpxml::snapToFrames(duration, rate);
        if (duration < snapped) snapped = fcpxml::floorToFrame(duration, rate);
        fcpxml::setTime(clip, "duration", snapped);
    }
}

void FcpXMLMaker::Impl::endDavinciAngles(Node multicam, const Time& end)
{
    for (Node angle : multicam.children("mc-angle")) {
        Node last;
        for (Node item : angle.children())
            if (std::string_view(item.name()) == "clip" || isGap(item)) last = item;
        if (!last) continue;
        const Time lastEnd = fcpxml::parseTimeAttr(last, "offset") + fcpxml::parseTimeAttr(last, "duration");
        if (!(lastEnd < end)) continue;
        if (isGap(last))
            fcpxml::setTime(last, "duration", end - fcpxml::parseTimeAttr(last, "offset"));
        else
            insertPause(angle, Node(), lastEnd, end - lastEnd);
    }
}
