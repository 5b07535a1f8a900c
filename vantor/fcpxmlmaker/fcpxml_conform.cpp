// Frame-grid conform pass. Every container (sequence, multicam, sync clip, the
// 1.5 synced clip) is measured first: each item gets its position on the
// container's timeline, snapped to whole frames for video-like items and
// limited to its asset's source range; then the times are written back and the
// audio that no longer lines up with its video is moved into clips of its own.

#include "fcpxmlmaker/fcpxml_conform.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "define/frame_rate.h"
#include "fcpxmlmaker/fcpxml_xml.h"

namespace fcpxml {

namespace {

using Node = pugi::xml_node;

// The version value that selects the 1.5 layout; every other value takes the later one. It must
// agree with what callers pass to conformFcpxmlTimes.
constexpr int32_t kVersion15 = 0;

// These elements get offset, start and duration written back by applyItem.
bool isTimelineItem(std::string_view name)
{
    return name == "clip" || name == "gap" || name == "video" || name == "audio" || name == "asset-clip";
}

// Spines and angles are measured for their children only and have no times of their own here.
// Keywords, metadata and channel sources are passed over.
bool isMeasured(std::string_view name)
{
    return isTimelineItem(name) || name == "spine" || name == "mc-angle";
}

// Keeps both lengths of an asset: the written one shows whether an item ran to the asset's end,
// the conformed one says how far it may run now.
struct AssetRecord {
    Node element;
    Time start;
    Time writtenDuration;
    Time conformedDuration;
};

// One element as measureItem found it and applyItem will write it. base and start are the exact,
// unrounded place and the original start; absStart, startAttr and duration are the results to
// write. Children are computed from the exact values, so rounding does not add up with depth.
struct ConformRecord {
    Node node;
    Time base;
    Time start;
    Time sourceDuration;
    std::optional<Time> sourceLimit;  // how long the item may run inside its asset
    Time absStart;
    Time startAttr;
    Time duration;
    // Set for video and audio elements only, so contentEnd ignores gaps and the clips' own
    // lengths.
    Time end;
    bool isItem = false;
    bool isVideo = false;
    bool isAudio = false;
    bool audioOnlyClip = false;
    std::vector<ConformRecord> children;
};

Time maxTime(const Time& a, const Time& b)
{
    return a < b ? b : a;
}

Time minTime(const Time& a, const Time& b)
{
    return b < a ? b : a;
}

// Skips text and comment nodes; returns a null node after the last element.
Node nextElement(Node node)
{
    for (Node n = node.next_sibling(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) return n;
    return {};
}

// Holds the state of one pass. run fills the lookups in the order formats, assets, multicams, and
// the later stages read them. The stored nodes are handles into the caller's document, so that
// document must outlive the object.
class Conformer {
public:
    Conformer(int32_t version, const Time& syncStart, bool offsetsCarrySyncStart)
        : version_(version), syncStart_(syncStart), carriesStart_(offsetsCarrySyncStart)
    {
    }

    void run(Node root, const std::map<std::string, Time>& exactDurations);

private:
    const Rate& rateOf(const std::string& formatId) const;
    Time conformContainer(Node container, const Time& parentBase, const Time& containerStart, const Time& origin);
    ConformRecord measureItem(Node element, const Time& base, const Time& parentStart, const Time& shift,
                              const Rate& rate) const;
    void applyItem(ConformRecord& record, const Time& parentAbs, const Time& parentStart, const Time& end,
                   const Rate& rate);
    std::pair<Time, std::optional<Time>> itemSourceDuration(Node element) const;
    Time gridShift(Node video) const;
    void splitMisalignedAudio(const ConformRecord& video);
    void normalizeAudioOnlyClip(Node clip, const Rate& rate);
    void normalizeAudioOnlyClip16(Node clip);
    void normalizeAudioOnlyClip15(Node clip, const Rate& rate);
    static void wrapMulticamAngles(Node multicam, const Time& start, const Time& duration);
    static Time contentEnd(const ConformRecord& record);
    static void removeEmptyZeroGaps(Node container);

    int32_t version_;
    Time syncStart_;
    // True when child offsets in sequences and multicams count from tcStart, false when they count
    // from zero.
    bool carriesStart_;
    Node resources_;
    // Ordered by id; normalizeAudioOnlyClip15 relies on that to pick the same format each time.
    std::map<std::string, Rate> formatRates_;
    std::map<std::string, AssetRecord> assets_;
    std::map<std::string, std::pair<Time, Time>> multicams_;  // media id -> (tcStart, duration)
};

// An empty or unknown id falls back to format_0, and without that one it throws, since nothing can
// be snapped without a rate.
const Rate& Conformer::rateOf(const std::string& formatId) const
{
    auto it = formatRates_.find(formatId);
    if (it == formatRates_.end()) it = formatRates_.find("format_0");
    if (it == formatRates_.end())
        throw std::out_of_range("FCPXML format has no frame rate: " + (formatId.empty() ? "format_0" : formatId));
    return it->second;
}

void Conformer::run(Node root, const std::map<std::string, Time>& exactDurations)
{
    resources_ = root.child("resources");
    for (Node format : resources_.children("format")) {
        // A rate is the inverse of the frame duration: "1001/30000s" becomes "30000/1001". Formats
        // without a positive frame duration, or with a rate that parseRate rejects, get no entry.
        const std::string_view frameDuration = format.attribute("frameDuration").value();
        if (frameDuration.empty()) continue;
        const Time t = parseTimeText(frameDuration);
        if (t.value() <= 0) continue;
        const std::string rateText = std::to_string(t.scale()) + "/" + std::to_string(t.value());
        if (const auto rate = sync_timecode::parseRate(rateText, false))
            formatRates_[format.attribute("id").value()] = *rate;
    }

    for (Node asset : resources_.children("asset")) {
        const std::string id = asset.attribute("id").value();
        const Time written = parseTimeAttr(asset, "duration");
        const auto exact = exactDurations.find(id);
        // An exact duration from the caller replaces the written one; assets the caller does not
        // list keep theirs.
        const Time conformed = exact != exactDurations.end() ? exact->second : written;
        assets_[id] = {asset, parseTimeAttr(asset, "start"), written, conformed};
        if (conformed != written) setTime(asset, "duration", conformed);
    }

    // Multicams come before the events because the mc-clips there copy their start and duration.
    for (Node media : resources_.children("media")) {
        Node multicam = media.child("multicam");
        if (!multicam) continue;
        const Time tc = parseTimeAttr(multicam, "tcStart");
        const Time end = conformContainer(multicam, carriesStart_ ? tc : Time(), tc, syncStart_);
        // tcStart is read back because conformContainer has just floored it to a whole frame.
        multicams_[media.attribute("id").value()] = {parseTimeAttr(multicam, "tcStart"), end};
    }

    for (Node event : root.child("library").children("event")) {
        // Children are gathered by kind before anything is edited, so changes to the tree cannot
        // disturb the walk.
        std::vector<Node> projects, syncClips, clips, mcClips;
        for (Node child : event.children()) {
            const std::string_view name = child.name();
            if (name == "project") projects.push_back(child);
            if (name == "sync-clip") syncClips.push_back(child);
            if (name == "clip") clips.push_back(child);
            if (name == "mc-clip") mcClips.push_back(child);
        }
        for (Node project : projects) {
            Node sequence = project.child("sequence");
            if (!sequence) continue;
            const Time tc = parseTimeAttr(sequence, "tcStart");
            const Time end = conformContainer(sequence, carriesStart_ ? tc : Time(), tc, syncStart_);
            // conformContainer writes the duration itself only for a multicam; the other callers
            // store the returned end.
            setTime(sequence, "duration", end);
        }
        for (Node syncClip : syncClips) {
            // Here child offsets count from the clip's own start, which is also the origin whose
            // sub-frame part shifts the items.
            const Time s = parseTimeAttr(syncClip, "start");
            setTime(syncClip, "duration", conformContainer(syncClip, s, s, s));
        }
        for (Node clip : clips) {
            if (clip.child("spine")) {
                const Time s = parseTimeAttr(clip, "start");
                setTime(clip, "duration", conformContainer(clip, s, s, s));
                continue;
            }
            const Rate& rate = rateOf(clip.attribute("format").value());
            // applyItem writes an offset on every item. A clip that sits in the event has no place
            // on a timeline, so an offset it did not have before is taken off again.
            const bool hadOffset = static_cast<bool>(clip.attribute("offset"));
            ConformRecord record = measureItem(clip, Time(), Time(), Time(), rate);
            const Time end = ceilToFrame(contentEnd(record), rate);
            applyItem(record, Time(), Time(), end, rate);
            if (!hadOffset) clip.remove_attribute("offset");
        }
        for (Node mcClip : mcClips) {
            const std::string ref = mcClip.attribute("ref").value();
            const auto it = multicams_.find(ref);
            if (it == multicams_.end()) throw std::out_of_range("FCPXML multicam media missing: " + ref);
            setTime(mcClip, "start", it->second.first);
            setTime(mcClip, "duration", it->second.second);
        }
    }
}

// Conforms one container and returns its length in whole frames. parentBase is the time from which
// the child offsets count, containerStart becomes the floored start attribute, and origin supplies
// the sub-frame shift.
Time Conformer::conformContainer(Node container, const Time& parentBase, const Time& containerStart,
                                 const Time& origin)
{
    const Rate& rate = rateOf(container.attribute("format").value());
    const Time startFloor = floorToFrame(containerStart, rate);
    // The part lost when the start is floored. At 25 fps an origin of 10.01s floors to 10.00s, so
    // each item moves 0.01s later and keeps its true distance from the start.
    const Time shift = origin - floorToFrame(origin, rate);

    std::vector<ConformRecord> records;
    Time end;
    // Everything is measured before anything is written, because trimming and stretching the gaps
    // needs the common end.
    for (Node child = container.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !isMeasured(child.name())) continue;
        records.push_back(measureItem(child, Time(), parentBase, shift, rate));
        end = maxTime(end, contentEnd(records.back()));
    }
    // Rounded up, so that sound ending inside a frame is still covered.
    end = ceilToFrame(end, rate);
    for (ConformRecord& record : records) applyItem(record, Time(), startFloor, end, rate);

    const std::string_view name = container.name();
    setTime(container, name == "sync-clip" || name == "clip" ? "start" : "tcStart", startFloor);
    if (name == "multicam") setTime(container, "duration", end);
    wrapMulticamAngles(container, startFloor, end);
    // Comes last, because the steps before it can shrink a gap to nothing.
    removeEmptyZeroGaps(container);
    return end;
}

// Returns the item's length and how long it may run inside its asset, with no limit if no asset is
// found. The asset is that of the element itself, else of its video child, else of its audio
// child.
std::pair<Time, std::optional<Time>> Conformer::itemSourceDuration(Node element) const
{
    Node q;
    if (element.attribute("ref"))
        q = element;
    else if (element.child("video").attribute("ref"))
        q = element.child("video");
    else
        q = element.child("audio");
    Time d = parseTimeAttr(element, "duration");
    if (!q) return {d, std::nullopt};
    const auto it = assets_.find(q.attribute("ref").value());
    if (it == assets_.end()) return {d, std::nullopt};
    const AssetRecord& asset = it->second;
    const bool assetHasVideo = std::string_view(asset.element.attribute("hasVideo").value()) == "1";
    // Sound taken from an asset with video keeps its written length and gets no limit.
    if (std::string_view(q.name()) == "audio" && assetHasVideo) return {d, std::nullopt};

    const Time rel = parseTimeAttr(q, "start") - asset.start;
    const Time available = asset.conformedDuration - rel;
    // With a written length of 10s conformed to 9.98s, an item from 2s for 8s reached the end and
    // becomes 7.98s. An item from 2s for 3s stays as it is.
    if (rel + d == asset.writtenDuration)
        d = available;  // an item that ran to the asset's end still does
    else
        d = minTime(d, available);
    // Happens when the item starts beyond the asset's conformed end.
    if (d < Time()) throw std::invalid_argument("Final Cut source range exceeds asset");
    return {d, available};
}

// How far a video element, and the clip that shows it, move so that the video
// starts on a whole frame of its media.
Time Conformer::gridShift(Node video) const
{
    const auto asset = assets_.find(video.attribute("ref").value());
    // Without a known asset or media rate the shift is zero and the start stays as written.
    if (asset == assets_.end()) return Time();
    const auto rate = formatRates_.find(asset->second.element.attribute("format").value());
    if (rate == formatRates_.end()) return Time();
    const Time rel = parseTimeAttr(video, "start") - asset->second.start;
    return mediaGridShift(rel, parseTimeAttr(video, "duration"), asset->second.conformedDuration, rate->second);
}

// Computes the new times of an element and, recursively, of its children without touching the
// tree. The results are positions on the container's timeline; applyItem turns them back into
// nested offsets.
ConformRecord Conformer::measureItem(Node element, const Time& base, const Time& parentStart, const Time& shift,
                                     const Rate& rate) const
{
    ConformRecord r;
    r.node = element;
    r.base = base;
    r.start = parentStart;
    const std::string_view name = element.name();
    r.isItem = isTimelineItem(name);
    r.isVideo = name == "video";
    r.isAudio = name == "audio";
    r.audioOnlyClip = name == "clip" && element.child("audio") && !element.child("video") && !element.child("clip");
    if (r.isItem) {
        // An offset is given in the parent's inner time. For a parent at 10s with start 3600s, a
        // child offset of 3602s means 12s on the timeline.
        r.base = base + parseTimeAttr(element, "offset") - parentStart;
        r.start = parseTimeAttr(element, "start");
        std::tie(r.sourceDuration, r.sourceLimit) = itemSourceDuration(element);
    }
    // base never includes the shift, so it is added once per item however deep the nesting.
    r.absStart = r.base + shift;
    r.startAttr = r.start;
    r.duration = r.sourceDuration;
    // Video shows whole frames of its media: its start, and the start of the clip
    // around it, move onto the media's frame grid (the timeline places stay).
    if (name == "clip" && element.child("video").attribute("ref")) r.startAttr = r.start + gridShift(element.child("video"));
    if (r.isVideo && element.attribute("ref")) {
        const Time delta = gridShift(element);
        r.startAttr = r.start + delta;
        // Starting later in the media leaves less of it to play; a shift to an earlier start does
        // not raise the limit.
        if (r.sourceLimit && Time() < delta) r.sourceLimit = *r.sourceLimit - delta;
    }

    const bool videoLike = (name == "clip" && element.child("video")) || r.isVideo || name == "gap";
    if (videoLike) {
        r.absStart = snapToFrames(r.base + shift, rate);
        // Both ends are snapped and the length is their difference, so items that share an exact
        // edge still meet. At 25 fps, 1.01s plus 1.02s runs from 1.00s to 2.04s, giving 1.04s.
        Time duration = snapToFrames(r.base + shift + r.sourceDuration, rate) - r.absStart;
        // Rounding up past the asset's last frame would show media that does not exist.
        if (r.sourceLimit && *r.sourceLimit < duration) duration = floorToFrame(r.absStart + *r.sourceLimit, rate) - r.absStart;
        r.duration = maxTime(duration, Time());
    }
    // The inner time of such a clip restarts at zero, and its children's offsets are rewritten to
    // match. In 1.5 the clip also widens to whole frames on both sides; in later versions it keeps
    // its exact place.
    if (r.audioOnlyClip) {
        r.startAttr = Time();
        if (version_ == kVersion15) {
            r.absStart = floorToFrame(r.base + shift, rate);
            r.duration = ceilToFrame(r.base + shift + r.sourceDuration, rate) - r.absStart;
        }
    }
    // A gap at the very start stays anchored at zero and grows by the amount its start was moved.
    // Otherwise the shift would open a hole before it.
    if (name == "gap" && r.base == Time()) {
        r.duration += r.absStart;
        r.absStart = Time();
    }
    if (r.isVideo || r.isAudio) r.end = r.absStart + r.duration;

    for (Node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !isMeasured(child.name())) continue;
        // Children get the original start, not startAttr, because their offsets in the document
        // still refer to it.
        r.children.push_back(measureItem(child, r.base, r.start, shift, rate));
    }
    return r;
}

// The latest end of any video or audio element in this subtree, or zero if it has none.
Time Conformer::contentEnd(const ConformRecord& record)
{
    Time end = record.end;
    for (const ConformRecord& child : record.children) end = maxTime(end, contentEnd(child));
    return end;
}

// Writes the measured times parent first, so that each child offset is expressed in the parent's
// new start. Neighbours in a spine are adjusted before they are written.
void Conformer::applyItem(ConformRecord& r, const Time& parentAbs, const Time& parentStart, const Time& end,
                          const Rate& rate)
{
    const std::string_view name = r.node.name();
    // No attributes are written here; the children use the surrounding container's place and start
    // directly.
    if (name == "spine" || name == "mc-angle") {
        r.absStart = parentAbs;
        r.startAttr = parentStart;
    } else if (r.isItem) {
        if (name == "gap") {
            // A gap may not outlast the container: one from 8s to 12s with an end of 10s becomes
            // 2s long. A gap with no element after it in its parent is then set to reach exactly
            // to the end.
            r.duration = maxTime(Time(), minTime(end, r.absStart + r.duration) - r.absStart);
            if (!nextElement(r.node)) r.duration = maxTime(Time(), end - r.absStart);
        }
        // The inverse of the step in measureItem: a parent at 10s with start 3600s and a child at
        // 12s give an offset of 3602s.
        setTime(r.node, "offset", parentStart + (r.absStart - parentAbs));
        setTime(r.node, "start", r.startAttr);
        setTime(r.node, "duration", r.duration);
        if (Node video = r.node.child("video")) {
            const auto asset = assets_.find(video.attribute("ref").value());
            if (asset != assets_.end()) setAttr(r.node, "format", asset->second.element.attribute("format").value());
        }
    }

    const bool isSpine = name == "spine";
    for (size_t i = 0; i < r.children.size(); ++i) {
        ConformRecord& child = r.children[i];
        // A spine starts with its container. When the sub-frame part of the start moves
        // the first item onto a later frame, a pause of that length comes before it: the
        // item keeps the frame nearest its exact place, in step with the sound beside it.
        if (isSpine && i == 0 && child.isItem && r.absStart < child.absStart) {
            // The inserted pause has no record of its own, so the indices and the neighbour checks
            // below are unaffected.
            Node gap = r.node.insert_child_before("gap", child.node);
            setAttr(gap, "name", "Pause");
            setTime(gap, "offset", r.startAttr);
            setTime(gap, "duration", child.absStart - r.absStart);
            setTime(gap, "start", kGapStart);
            gap.append_child("metadata");
        }
        // A spine plays its items one after another: a pause starts where the
        // item before it ends, and a pause before an item ends where it starts.
        if (isSpine && i > 0) {
            ConformRecord& previous = r.children[i - 1];
            const Time previousEnd = previous.absStart + previous.duration;
            const bool childIsGap = std::string_view(child.node.name()) == "gap";
            if (childIsGap && child.absStart != previousEnd) {
                // The gap keeps its end and only its start moves. If the item before ends at
                // 5.04s, a gap from 5.00s to 8.00s becomes 2.96s long from 5.04s.
                const Time childEnd = child.absStart + child.duration;
                child.absStart = previousEnd;
                child.duration = maxTime(Time(), childEnd - previousEnd);
            } else if (!childIsGap && std::string_view(previous.node.name()) == "gap" &&
                       previousEnd != child.absStart && previous.absStart <= child.absStart) {
                // The previous gap has already been written, so its duration attribute has to be
                // set again. Its offset does not change.
                previous.duration = child.absStart - previous.absStart;
                setTime(previous.node, "duration", previous.duration);
            }
        }
        applyItem(child, r.absStart, r.startAttr, end, rate);
    }

    // Both steps read attributes that the loop above has just written, so they must follow it.
    if (r.isVideo) splitMisalignedAudio(r);
    if (r.audioOnlyClip) normalizeAudioOnlyClip(r.node, rate);
}

// If one audio child starts at another time than its video, all direct audio children move into
// clips of their own below it. If they all line up, nothing changes.
void Conformer::splitMisalignedAudio(const ConformRecord& video)
{
    bool misaligned = false;
    for (const ConformRecord& child : video.children)
        if (child.isAudio && child.absStart != video.absStart) misaligned = true;
    if (!misaligned) return;

    Node videoNode = video.node;
    Node P = videoNode.parent();
    const char* srcName = version_ == kVersion15 ? "audio-source" : "audio-channel-source";
    Node first = P.child(srcName);
    // Each new clip takes the next lane below the lowest in use, so none shares a lane with
    // existing items.
    int64_t lane = std::min<int64_t>(-1, lowestLane(P, nullptr) - 1);

    std::vector<Node> audios;
    for (Node a : videoNode.children("audio")) audios.push_back(a);
    const Time videoOffset = parseTimeAttr(videoNode, "offset");
    const Time videoStart = parseTimeAttr(videoNode, "start");
    for (Node a : audios) {
        Node clip = P.insert_child_after("clip", videoNode);
        setAttr(clip, "name", P.attribute("name").value());
        setAttr(clip, "lane", lane--);
        // Translates from the video's inner time to its parent's: video offset 10s, video start
        // 3600s and audio offset 3600.01s give 10.01s. It must be read before the audio's offset
        // is overwritten below.
        setTime(clip, "offset", videoOffset + parseTimeAttr(a, "offset") - videoStart);
        setAttr(clip, "start", a.attribute("start").value());
        setAttr(clip, "duration", a.attribute("duration").value());
        // The clip took over the audio's start, so an equal offset puts the sound at the clip's
        // very beginning.
        setAttr(a, "offset", a.attribute("start").value());
        a.remove_attribute("lane");
        clip.append_move(a);
        Node source = clip.append_child(srcName);
        // Name or role and the active flag come from the parent's first channel source, so a
        // disabled source stays disabled after the move.
        if (version_ == kVersion15) {
            if (first) setAttr(source, "name", first.attribute("name").value());
        } else if (first && first.attribute("role")) {
            setAttr(source, "role", first.attribute("role").value());
        } else if (a.attribute("role")) {
            setAttr(source, "role", a.attribute("role").value());
        }
        if (first && first.attribute("active")) setAttr(source, "active", first.attribute("active").value());
        setAttr(source, "srcCh", "1");
    }
    // The parent no longer holds the sound these sources describe. They are removed only now
    // because the new clips copied from the first one.
    std::vector<Node> sources;
    for (Node s : P.children(srcName)) sources.push_back(s);
    for (Node s : sources) P.remove_child(s);
}

void Conformer::normalizeAudioOnlyClip(Node clip, const Rate& rate)
{
    if (!clip.child("audio")) return;
    if (version_ == kVersion15)
        normalizeAudioOnlyClip15(clip, rate);
    else
        normalizeAudioOnlyClip16(clip);
}

// Turns a clip around one audio-only asset into an asset-clip. Every audio element must use that
// asset, its only source, and the same range, which also has to fill the clip. All checks come
// before the first edit, so a clip that fails one is left untouched.
void Conformer::normalizeAudioOnlyClip16(Node clip)
{
    Node a0 = clip.child("audio");
    const auto assetIt = assets_.find(a0.attribute("ref").value());
    if (assetIt == assets_.end()) return;
    Node asset = assetIt->second.element;
    const std::string_view hasVideo = asset.attribute("hasVideo").value();
    if (!hasVideo.empty() && hasVideo != "0") return;
    if (std::string_view(asset.attribute("audioSources").value()) != "1") return;

    const Time a0Start = parseTimeAttr(a0, "start");
    const Time a0Duration = parseTimeAttr(a0, "duration");
    const std::string assetId = asset.attribute("id").value();
    std::vector<std::string> channels;
    for (pugi::xpath_node found : clip.select_nodes(".//audio")) {
        Node audio = found.node();
        if (assetId != audio.attribute("ref").value()) return;
        const std::string_view srcID = audio.attribute("srcID").value();
        if (!srcID.empty() && srcID != "1") return;
        if (parseTimeAttr(audio, "start") != a0Start || parseTimeAttr(audio, "duration") != a0Duration) return;
        std::string_view srcCh = audio.attribute("srcCh").value();
        // Splits the list at commas and trims blanks, so "1, 3" adds the channels "1" and "3".
        while (!srcCh.empty()) {
            const size_t comma = srcCh.find(',');
            std::string_view piece = srcCh.substr(0, comma);
            while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
            while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
            if (!piece.empty()) channels.emplace_back(piece);
            if (comma == std::string_view::npos) break;
            srcCh.remove_prefix(comma + 1);
        }
    }
    if (parseTimeAttr(a0, "offset") != Time() || parseTimeAttr(clip, "duration") != a0Duration) return;
    std::vector<Node> sources;
    for (Node s : clip.children("audio-channel-source")) sources.push_back(s);
    // Each source is paired with a channel by index below, so the two counts have to match.
    if (sources.size() != channels.size()) return;

    clip.set_name("asset-clip");
    setAttr(clip, "ref", assetId);
    clip.remove_attribute("format");
    clip.remove_attribute("tcStart");
    clip.remove_attribute("tcFormat");
    // The clip now refers to the asset directly, so its start changes from zero to the place
    // inside the asset.
    setTime(clip, "start", a0Start);
    std::vector<Node> audios;
    for (Node a : clip.children("audio")) audios.push_back(a);
    for (Node a : audios) clip.remove_child(a);

    // Source numbers were positions in the channel list; they become the asset's own channels, for
    // example 1, 2 turns into 1, 3.
    for (size_t j = 0; j < sources.size(); ++j) setAttr(sources[j], "srcCh", channels[j]);
    const int64_t total = asset.attribute("audioChannels").as_llong(0);
    if (sources.empty()) return;
    Node last = sources.back();
    // An asset-clip brings in all channels of its asset, so the unused ones must be switched off.
    // With 4 channels and 1 and 3 in use, inactive sources for 2 and 4 are added.
    for (int64_t j = 1; j <= total; ++j) {
        if (std::find(channels.begin(), channels.end(), std::to_string(j)) != channels.end()) continue;
        Node added = clip.insert_child_after("audio-channel-source", last);
        setAttr(added, "srcCh", j);
        setAttr(added, "active", "0");
    }
}

// Puts the sound of a 1.5 audio-only clip on lanes of its own. Inside a synced clip the audio
// elements replace the clip; elsewhere they hang on a new gap within it. The clip must have at
// least one audio child, which normalizeAudioOnlyClip checks.
void Conformer::normalizeAudioOnlyClip15(Node clip, const Rate& rate)
{
    // Nested audio moves up into the clip.
    std::vector<Node> outers;
    for (Node a : clip.children("audio")) outers.push_back(a);
    for (Node outer : outers) {
        std::vector<Node> inners;
        for (Node inner : outer.children("audio")) inners.push_back(inner);
        Node after = outer;
        for (Node inner : inners) {
            // The nested offset counts in the outer element's inner time and has to be converted
            // to the clip's before the move.
            setTime(inner, "offset",
                    parseTimeAttr(outer, "offset") + parseTimeAttr(inner, "offset") - parseTimeAttr(outer, "start"));
            clip.insert_move_after(inner, after);
            after = inner;
        }
    }

    // A synced clip is recognised as an ancestor clip with a spine.
    bool insideSyncedClip = false;
    for (Node up = clip.parent(); up && std::string_view(up.name()) != "event"; up = up.parent())
        if (std::string_view(up.name()) == "clip" && up.child("spine")) insideSyncedClip = true;

    std::vector<Node> audios;
    for (Node a : clip.children("audio")) audios.push_back(a);

    if (insideSyncedClip) {
        Node P = clip.parent();
        int64_t lane = std::min<int64_t>(-1, lowestLane(P, nullptr) - 1);
        Node metadata = clip.child("metadata");
        for (Node a : audios) {
            setTime(a, "offset",
                    parseTimeAttr(clip, "offset") + parseTimeAttr(a, "offset") - parseTimeAttr(clip, "start"));
            setAttr(a, "lane", lane--);
            setAttr(a, "name", clip.attribute("name").value());
            // The clip is about to go, so its keywords are copied to every audio element. Its
            // metadata moves to the asset, unless that already has some.
            for (Node keyword : clip.children("keyword")) a.append_copy(keyword);
            const auto asset = assets_.find(a.attribute("ref").value());
            if (metadata && asset != assets_.end() && !asset->second.element.child("metadata"))
                Node(asset->second.element).append_copy(metadata);
            P.insert_move_before(a, clip);
        }
        // From here on the clip's node handle is dead and must not be used.
        P.remove_child(clip);
        return;
    }

    // The gap spans the whole clip as its main content, with the audio below it on lanes -1, -2
    // and so on. Clip and gap both start at zero, so the audio offsets stay valid as they are.
    Node gap = clip.insert_child_before("gap", audios.front());
    setAttr(gap, "name", "Pause");
    setAttr(gap, "offset", "0/1s");
    setAttr(gap, "start", "0/1s");
    setAttr(gap, "duration", clip.attribute("duration").value());
    int64_t lane = -1;
    for (Node a : audios) {
        setAttr(a, "lane", lane--);
        gap.append_move(a);
    }
    clip.remove_attribute("tcFormat");
    clip.remove_attribute("tcStart");
    std::string formatId;
    // Takes the first id with the same rate. The rate was itself looked up in this map, so a match
    // exists.
    for (const auto& [id, formatRate] : formatRates_) {  // ids in order
        if (formatRate.num == rate.num && formatRate.den == rate.den) {
            formatId = id;
            break;
        }
    }
    setAttr(clip, "format", formatId);
}

// Wraps the contents of an angle in one clip that covers the full length. Only angles made of
// clips and gaps, with at least one clip, qualify; an angle with a spine or another element stays
// as it is.
void Conformer::wrapMulticamAngles(Node multicam, const Time& start, const Time& duration)
{
    for (Node angle : multicam.children("mc-angle")) {
        bool onlyItems = true;
        bool hasClip = false;
        for (Node child : angle.children()) {
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = child.name();
            if (name == "clip" || name == "asset-clip")
                hasClip = true;
            else if (name != "gap")
                onlyItems = false;
        }
        if (!onlyItems || !hasClip) continue;

        std::vector<Node> clips, others;
        for (Node child : angle.children()) {
            const std::string_view name = child.name();
            (name == "clip" || name == "asset-clip" ? clips : others).push_back(child);
        }
        Node wrapper = angle.prepend_child("clip");
        setAttr(wrapper, "name", angle.attribute("name").value());
        setAttr(wrapper, "format", multicam.attribute("format").value());
        setTime(wrapper, "offset", start);
        setAttr(wrapper, "start", "0/1s");
        setTime(wrapper, "duration", duration);
        Node gap = wrapper.append_child("gap");
        setAttr(gap, "name", "Pause");
        setAttr(gap, "offset", "0/1s");
        setAttr(gap, "start", "0/1s");
        setTime(gap, "duration", duration);
        for (Node clip : clips) {
            // The wrapper's inner time starts at zero: with a container start of 3600s, an offset
            // of 3605s becomes 5s.
            setTime(clip, "offset", parseTimeAttr(clip, "offset") - start);
            // Clips with video go above the gap and all others below it.
            setAttr(clip, "lane", clip.child("video") ? 1 : -1);
            gap.append_move(clip);
        }
        // The old gaps are no longer needed as spacers, since each clip now carries its place in
        // its own offset.
        for (Node other : others) angle.remove_child(other);
    }
}

// Matches the exact text "0/1s". A gap that still carries items or a spine stays, because removing
// it would delete them too. The gaps are collected before the first removal.
void Conformer::removeEmptyZeroGaps(Node container)
{
    std::vector<Node> doomed;
    for (pugi::xpath_node found : container.select_nodes(".//gap[@duration='0/1s']")) {
        Node gap = found.node();
        bool holdsItems = false;
        for (Node child : gap.children())
            if (isTimelineItem(child.name()) || std::string_view(child.name()) == "spine") holdsItems = true;
        if (!holdsItems) doomed.push_back(gap);
    }
    for (Node gap : doomed) gap.parent().remove_child(gap);
}

}  // namespace

// Rewrites the tree in place. exactDurations is keyed by asset id. A missing rate or multicam, or
// a source range beyond its asset, throws and leaves the tree partly rewritten.
void conformFcpxmlTimes(pugi::xml_node root, int32_t version, const Time& syncStart, bool offsetsCarrySyncStart,
                        const std::map<std::string, Time>& exactDurations)
{
    Conformer(version, syncStart, offsetsCarrySyncStart).run(root, exactDurations);
}

}  // namespace fcpxml
