/*
 * Builds sync scenarios, exports them as FCPXML and checks the result with arithmetic of its own.
 * makeScenario assembles file records into a SyncInfo, exportAndLoad writes the document and
 * validates it against a DTD, and checkDocument runs a Checker over it that returns one text per
 * problem, so an empty list means it passed. The Checker first maps ids to nodes, then assets to
 * media files; its later passes read both maps, so their order matters. Times are compared as
 * exact fractions, and the choice of passes depends on whether the version is kDaVinci.
 */
#include "fcpxml_fixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <unistd.h>

#include "audiomov/audio_mov_writer.h"
#include "define/timecode.h"
#include "define/utils.h"
#include "fcpxmlmaker/fcpxml_maker.h"
#include "media_fixtures.h"

namespace fcpxml_test {

namespace {

// ---- Reference arithmetic, kept apart from the library's own ----------------

struct Ratio {
    // The 128-bit parts leave room for the cross products below, whose factors come from 64-bit
    // values. The default 0/1 is a valid zero. The denominator has to stay positive, because the
    // comparisons multiply across without looking at its sign.
    __int128 n = 0;
    __int128 d = 1;
};

__int128 gcd128(__int128 a, __int128 b)
{
    // Signs are dropped first so that the result is never negative and reduce keeps the sign in
    // the numerator. With a = 0 the result is b, which turns a zero such as 0/25 into 0/1.
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        const __int128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

Ratio reduce(Ratio r)
{
    const __int128 g = gcd128(r.n, r.d);
    // Dividing sums and differences down after each step keeps the numbers small over a long chain
    // of additions; 50/100 becomes 1/2.
    if (g > 1) {
        r.n /= g;
        r.d /= g;
    }
    return r;
}

Ratio operator+(const Ratio& a, const Ratio& b)
{
    return reduce({a.n * b.d + b.n * a.d, a.d * b.d});
}

Ratio operator-(const Ratio& a, const Ratio& b)
{
    return reduce({a.n * b.d - b.n * a.d, a.d * b.d});
}

bool operator<(const Ratio& a, const Ratio& b)
{
    // Multiplying across avoids rounding: 1/3 < 1/2 is tested as 1*2 < 1*3. This holds only while
    // both denominators are positive.
    return a.n * b.d < b.n * a.d;
}

bool operator==(const Ratio& a, const Ratio& b)
{
    // Equal values match whatever their terms, so 2/50 equals 1/25 and neither side needs reducing
    // first.
    return a.n * b.d == b.n * a.d;
}

Ratio ratio(const Time& t)
{
    return {t.value(), t.scale()};
}

std::string show(const Ratio& r)
{
    // std::to_string has no 128-bit overload, hence the narrowing to long long; the text is meant
    // for problem messages only.
    return std::to_string(static_cast<long long>(r.n)) + "/" + std::to_string(static_cast<long long>(r.d)) + "s";
}

// Strict FCPXML time text: "N/Ds" with a denominator of at most 32 bits.
std::optional<Ratio> parseStrict(const std::string& text)
{
    const size_t slash = text.find('/');
    // At least one digit and the closing 's' must follow the slash. For "1001/30000s" the slash is
    // at 4 and the size is 11, so the denominator is the 5 characters from position 5.
    if (slash == std::string::npos || text.size() < slash + 3 || text.back() != 's') return std::nullopt;
    const std::string num = text.substr(0, slash);
    const std::string den = text.substr(slash + 1, text.size() - slash - 2);
    const auto digits = [](const std::string& t, size_t from) {
        // Rejects an empty number, and one of more than 19 digits before it reaches stoll or
        // stoull. The from argument steps over a leading minus sign.
        if (t.size() <= from || t.size() - from > 19) return false;
        return std::all_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    // The rfind call with position 0 is a starts-with test: a minus sign is accepted in the
    // numerator but not in the denominator. Spaces, plus signs and decimal points fail the digit
    // test.
    if (!digits(num, num.rfind('-', 0) == 0 ? 1 : 0) || !digits(den, 0) || den.size() > 10) return std::nullopt;
    const long long n = std::stoll(num);
    const unsigned long long d = std::stoull(den);
    // Ten digits can still exceed 32 bits, so the value is tested as well: 4294967295 passes and
    // 4294967296 does not. Refusing zero here also gives Ratio its positive denominator.
    if (d == 0 || d > 0xFFFFFFFFull) return std::nullopt;
    return Ratio{n, static_cast<__int128>(d)};
}

Ratio attrTime(const pugi::xml_node& node, const char* name)
{
    // A missing or malformed time reads as 0/1, so the later passes can go on computing. Malformed
    // texts are reported on their own by checkTimeTexts; a missing attribute counts as zero
    // without a report.
    const auto parsed = parseStrict(node.attribute(name).value());
    return parsed.value_or(Ratio{});
}

// A frame of the rate as a ratio of seconds.
struct Frame {
    // Seconds per frame, the inverse of the rate: 1001/24000 for 23.976 fps. It must be above
    // zero, since the methods below divide by it.
    Ratio length;
    // t is on the grid when t divided by the frame length is whole. At 1/25 s per frame, 2/25
    // gives 50 % 25 = 0 and passes, while 1/2 gives 25 % 2 = 1 and does not. Negative times work
    // too, as only a zero remainder counts.
    bool onGrid(const Ratio& t) const { return (t.n * length.d) % (t.d * length.n) == 0; }
    // Nearest frame boundary, halves away from zero.
    Ratio snap(const Ratio& t) const
    {
        const __int128 num = t.n * length.d;
        const __int128 den = t.d * length.n;
        // Adding half a divisor before the truncating division rounds to nearest; negative values
        // are mirrored so that halves move away from zero. With 1/25 s frames, 3/50 s is 1.5
        // frames: (150 + 50) / 100 = 2, giving 2/25, and -3/50 gives -2/25.
        const __int128 frames = num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
        return reduce({frames * length.n, length.d});
    }
    Ratio floor(const Ratio& t) const
    {
        const __int128 num = t.n * length.d;
        const __int128 den = t.d * length.n;
        __int128 frames = num / den;
        // Integer division truncates toward zero, so a negative time between two frames needs one
        // frame less. With 1/25 s frames, -1/50 s truncates to frame 0 and is corrected to -1.
        if (num % den != 0 && num < 0) --frames;
        return reduce({frames * length.n, length.d});
    }
};

std::optional<Frame> frameOf(const pugi::xml_node& format)
{
    const auto parsed = parseStrict(format.attribute("frameDuration").value());
    // An empty, malformed or non-positive frameDuration gives no frame, which lets containerFrame
    // fall back to another format and keeps zero out of the divisors in Frame.
    if (!parsed || parsed->n <= 0) return std::nullopt;
    return Frame{reduce(*parsed)};
}

std::optional<Frame> frameOfRate(float fps)
{
    // Rates outside this table yield nothing, and the checks that depend on the rate are then
    // skipped. A media file at 50 fps, for example, gets no frame-grid check of its video.
    static constexpr std::array<std::pair<int64_t, int64_t>, 6> rates{
        {{24, 1}, {25, 1}, {30, 1}, {24000, 1001}, {30000, 1001}, {60000, 1001}}};
    for (const auto& [num, den] : rates)
        if (std::fabs(static_cast<double>(fps) - static_cast<double>(num) / static_cast<double>(den)) < 0.005)
            return Frame{{den, num}};
    return std::nullopt;
}

bool hasDescendant(const pugi::xml_node& node, const char* name)
{
    // The search covers the whole subtree below the node but not the node itself.
    return static_cast<bool>(node.find_node([&](const pugi::xml_node& n) { return std::strcmp(n.name(), name) == 0; }));
}

bool isItem(std::string_view name)
{
    // Only these elements count as timeline items. The walkers pass over the others, mc-clip and
    // sync-clip included, together with what those contain.
    return name == "clip" || name == "gap" || name == "video" || name == "audio" || name == "asset-clip";
}

// ---- The checker -------------------------------------------------------------

class Checker {
public:
    // The three arguments are kept as references, so they have to outlive the Checker;
    // checkDocument uses it within a single expression.
    Checker(const pugi::xml_document& doc, const SyncInfo& info, const ExportParams& params)
        : doc_(doc), info_(info), params_(params)
    {
    }

    std::vector<std::string> run()
    {
        root_ = doc_.child("fcpxml");
        if (!root_) return {"no fcpxml root"};
        resources_ = root_.child("resources");
        checkTimeTexts(root_);
        // This pass fills idNodes_ and checkAssets fills assetFiles_. The passes after them look
        // nodes and files up there, and with empty maps they would skip most of their work or
        // report media that is in place as missing.
        checkIdsAndReferences();
        checkAssets();
        if (params_.version == kDaVinci)
            checkDaVinciGrid();
        else
            checkContainers();
        checkSourceRanges();
        checkVideoOnMediaGrid();
        // Placement is tested only outside the DaVinci flavour, against the frame of the project
        // sequence's own format.
        if (params_.version != kDaVinci) checkPlacement();
        return problems_;
    }

private:
    void fail(const std::string& text) { problems_.push_back(text); }

    static std::string where(const pugi::xml_node& node)
    {
        std::string path;
        // Climbs from the node to the root and puts each name in front, giving a path such as
        // fcpxml/library/event[Day 1]/clip[A001]. The document node above the root is not an
        // element and ends the loop.
        for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
            std::string part = n.name();
            if (const char* name = n.attribute("name").value(); *name) part += "[" + std::string(name) + "]";
            path = path.empty() ? part : part + "/" + path;
        }
        return path;
    }

    void checkTimeTexts(const pugi::xml_node& node)
    {
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            for (const char* name : {"offset", "duration", "start", "tcStart", "frameDuration"}) {
                const pugi::xml_attribute attr = child.attribute(name);
                if (!attr) continue;
                // An empty frameDuration is allowed: it marks a format without a frame rate, which
                // frameOf reads as no frame.
                if (std::string_view(name) == "frameDuration" && !*attr.value()) continue;
                if (!parseStrict(attr.value()))
                    fail(where(child) + " " + name + " is not N/Ds with a 32-bit denominator: " + attr.value());
            }
            checkTimeTexts(child);
        }
    }

    void checkIdsAndReferences()
    {
        std::set<std::string> ids;
        for (const pugi::xpath_node& found : doc_.select_nodes("//*[@id]")) {
            const std::string id = found.node().attribute("id").value();
            // A repeated id is reported and the later node then replaces the earlier one in the
            // map, so lookups afterwards land on the last node bearing that id.
            if (!ids.insert(id).second) fail("id used twice: " + id);
            idNodes_[id] = found.node();
        }
        for (const pugi::xpath_node& found : doc_.select_nodes("//*[@ref]")) {
            const std::string ref = found.node().attribute("ref").value();
            const auto it = idNodes_.find(ref);
            // A ref may name an asset, or a media element such as the one holding a multicam; an
            // id that belongs to a format or any other element counts as unresolved.
            if (it == idNodes_.end() || (std::string_view(it->second.name()) != "asset" &&
                                         std::string_view(it->second.name()) != "media"))
                fail(where(found.node()) + " ref does not resolve: " + ref);
        }
        for (const pugi::xpath_node& found : doc_.select_nodes("//*[@format]")) {
            const std::string format = found.node().attribute("format").value();
            const auto it = idNodes_.find(format);
            if (it == idNodes_.end() || std::string_view(it->second.name()) != "format")
                fail(where(found.node()) + " format does not resolve: '" + format + "'");
        }
    }

    // Each media file has its asset, pointing at the file, as long as its media.
    void checkAssets()
    {
        for (const auto& [path, file] : info_.fileInfoMap) {
            // Assets are matched by their encoded source URL, not by name or id, so the src text
            // must equal the encoding exactly. If several assets carry the same src, the last one
            // is used.
            const std::string src = UrlEncodePath(file->sourceURL);
            pugi::xml_node asset;
            for (pugi::xml_node a : resources_.children("asset"))
                if (src == a.attribute("src").value()) asset = a;
            if (!asset) {
                fail("no asset for " + path);
                continue;
            }
            // Recorded before the duration checks, so the later passes can find the media even
            // when the asset's length is wrong. The pointer is borrowed from info_, which keeps
            // the file.
            assetFiles_[asset.attribute("id").value()] = file.get();
            // Outside DaVinci the asset should last exactly as long as the picture when that
            // length is known; in the other cases the file's own duration is expected.
            const Time expected = params_.version != kDaVinci && file->exactVideoDuration ? *file->exactVideoDuration
                                                                                          : file->getDuration();
            if (!(attrTime(asset, "duration") == ratio(expected)))
                fail("asset of " + path + " lasts " + asset.attribute("duration").value() + ", expected " +
                     show(ratio(expected)));
            // The picture an asset describes lasts the media's whole frames (a DaVinci
            // asset keeps its container's length, which may hold sound past the picture).
            if (const auto frame = frameOfRate(file->frameRate);
                frame && !file->videoTracks.empty() && params_.version != kDaVinci) {
                const Ratio length = attrTime(asset, "duration");
                // Truncation counts whole frames only: 10 s at 24000/1001 is 10 * 24000 / 1001 =
                // 239.76, so 239. The media's own count is asked for with the frame length turned
                // over, 24000 first and 1001 second.
                const auto frames = static_cast<int64_t>(length.n * frame->length.d / (length.d * frame->length.n));
                const int64_t counted = sync_fixtures::mediaFrameCount(
                    *file, static_cast<int64_t>(frame->length.d), static_cast<int64_t>(frame->length.n));
                if (frames != counted)
                    fail("asset of " + path + " holds " + std::to_string(frames) + " whole frames, its media " +
                         std::to_string(counted));
            }
        }
    }

    // Video shows whole frames of its media: a video element starts on its asset's
    // frame grid, and the clip around it starts there too and stays inside it.
    void checkVideoOnMediaGrid()
    {
        for (const pugi::xpath_node& found : doc_.select_nodes("//video[@ref]")) {
            const pugi::xml_node video = found.node();
            const auto asset = idNodes_.find(video.attribute("ref").value());
            // Refs to anything but an asset, assets that matched no media file and rates outside
            // the table are skipped here; the first two have already been reported where they are
            // wrong.
            if (asset == idNodes_.end() || std::string_view(asset->second.name()) != "asset") continue;
            const auto file = assetFiles_.find(asset->second.attribute("id").value());
            if (file == assetFiles_.end()) continue;
            const auto frame = frameOfRate(file->second->frameRate);
            if (!frame) continue;
            const Ratio assetStart = attrTime(asset->second, "start");
            const Ratio start = attrTime(video, "start");
            // The grid is counted from the asset's start, not from zero, because media may start
            // at a timecode that is no multiple of its own frame length.
            if (!frame->onGrid(start - assetStart))
                fail(where(video) + " starts between two frames of its media: " + show(start));
            const pugi::xml_node clip = video.parent();
            if (std::string_view(clip.name()) != "clip") continue;
            const Ratio offset = attrTime(video, "offset");
            const Ratio clipStart = attrTime(clip, "start");
            // Clip start and video offset are on the same clock, the clip's own. Their difference
            // is how far into the video the clip begins: start 36001s over a video at offset
            // 36000s is 1 s, or 25 frames at 25 fps.
            if (!frame->onGrid(clipStart - offset))
                fail(where(clip) + " starts between two frames of its media: " + show(clipStart));
            const Ratio clipEnd = clipStart + attrTime(clip, "duration");
            const Ratio videoEnd = offset + attrTime(video, "duration");
            // Touching ends are allowed on both sides; only a clip that begins earlier or ends
            // later than its video is reported.
            if (clipStart < offset || videoEnd < clipEnd)
                fail(where(clip) + " runs outside the video it shows: " + show(clipStart) + " to " + show(clipEnd) +
                     ", video " + show(offset) + " to " + show(videoEnd));
        }
    }

    std::optional<Frame> containerFrame(const pugi::xml_node& container)
    {
        auto it = idNodes_.find(container.attribute("format").value());
        std::optional<Frame> frame;
        if (it != idNodes_.end()) frame = frameOf(it->second);
        // A container whose format is unknown or has no frame rate is measured with format_0
        // instead. The result stays empty when that one gives no frame either, and the caller
        // decides what this means.
        if (!frame) {
            it = idNodes_.find("format_0");
            if (it != idNodes_.end()) frame = frameOf(it->second);
        }
        return frame;
    }

    // Video-like items (pauses, video and clips holding video) sit on whole frames
    // of their container, counted from its start, and last whole frames; in the
    // DaVinci flavour every item does.
    void walkItems(const pugi::xml_node& holder, const Ratio& parentAbs, const Ratio& parentStart, const Frame& frame,
                   bool checkDurations)
    {
        for (const pugi::xml_node& child : holder.children()) {
            const std::string_view name = child.name();
            // Spines and angles add no time shift of their own here: their items are placed with
            // the outer parent's position and start. Both kinds also get the check that items
            // follow each other.
            if (name == "spine" || name == "mc-angle") {
                walkItems(child, parentAbs, parentStart, frame, checkDurations);
                checkSpine(child, frame);
                continue;
            }
            if (!isItem(name)) continue;
            // An offset counts on the parent's clock, which begins at the parent's start. In a
            // sequence starting at 36000s, an item at offset 36005s lies at 5s; if its own start
            // is 10s, a child at offset 12s lies at 5 + (12 - 10) = 7s.
            const Ratio abs = parentAbs + (attrTime(child, "offset") - parentStart);
            const bool videoLike =
                name == "gap" || name == "video" || ((name == "clip") && hasDescendant(child, "video"));
            // Outside DaVinci, clips holding only sound may lie between frames, since sound is not
            // bound to the picture's grid; their place is tested to within a frame in
            // checkPlacement.
            const bool timed = params_.version == kDaVinci || videoLike;
            if (timed && !frame.onGrid(abs))
                fail(where(child) + " is not on a frame: at " + show(abs) + " from its container's start");
            if (checkDurations && timed && !frame.onGrid(attrTime(child, "duration")))
                fail(where(child) + " does not last whole frames: " + child.attribute("duration").value());
            if (params_.version == kDaVinci) checkWrappedSound(child);
            // The item's place and start become the reference for its children, while the frame
            // stays that of the outermost container.
            walkItems(child, abs, attrTime(child, "start"), frame, checkDurations);
        }
    }

    // A DaVinci clip of sound is as long as the sound it wraps, and starts with it.
    void checkWrappedSound(const pugi::xml_node& item)
    {
        const std::string_view name = item.name();
        // Applies to a clip without a video child of its own and to an audio element that wraps
        // further audio; other items are left alone.
        if ((name != "clip" || item.child("video")) && name != "audio") return;
        for (const pugi::xml_node& audio : item.children("audio")) {
            if (!(attrTime(audio, "offset") == attrTime(item, "start")) ||
                !(attrTime(audio, "duration") == attrTime(item, "duration")))
                fail(where(audio) + " plays " + audio.attribute("offset").value() + " for " +
                     audio.attribute("duration").value() + " inside " + where(item) + " of " +
                     item.attribute("start").value() + " for " + item.attribute("duration").value());
        }
    }

    // A spine, like a multicam angle, plays its items one after the other, each whole
    // frames of its container.
    void checkSpine(const pugi::xml_node& spine, const Frame& frame)
    {
        pugi::xml_node previous;
        for (const pugi::xml_node& child : spine.children()) {
            if (!isItem(child.name())) continue;
            // Unlike in walkItems, sound-only items are held to whole frames here in each flavour,
            // because an odd length would push the items after it off the grid.
            if (!frame.onGrid(attrTime(child, "duration")))
                fail(where(child) + " in a " + spine.name() + " does not last whole frames: " +
                     child.attribute("duration").value());
            if (previous) {
                const Ratio end = attrTime(previous, "offset") + attrTime(previous, "duration");
                // The end must equal the next offset exactly, so a gap or an overlap of any size
                // is reported. An item at 10s for 2s has to be followed by one at 12s. The first
                // item has no predecessor; checkSpineStart looks at where it begins.
                if (!(end == attrTime(child, "offset")))
                    fail(where(child) + " does not follow " + where(previous) + ": starts " +
                         child.attribute("offset").value() + ", previous ends " + show(end));
            }
            previous = child;
        }
    }

    // The end of the last item of a spine or angle (nothing when it holds no item).
    static std::optional<Ratio> lastEnd(const pugi::xml_node& holder)
    {
        std::optional<Ratio> end;
        // Each item overwrites the value, so this is the end of the last one in document order.
        // That is also the latest end as long as checkSpine finds the items back to back.
        for (const pugi::xml_node& child : holder.children())
            if (isItem(child.name())) end = attrTime(child, "offset") + attrTime(child, "duration");
        return end;
    }

    // A spine starts where its container's timeline does: no hole before its first item.
    void checkSpineStart(const pugi::xml_node& container, const Ratio& origin)
    {
        for (const pugi::xml_node& item : container.child("spine").children()) {
            if (!isItem(item.name())) continue;
            if (!(attrTime(item, "offset") == origin))
                fail(where(item) + " opens its spine at " + item.attribute("offset").value() + ", its timeline at " +
                     show(origin));
            // Only the first item is compared; the rest are tied to it by checkSpine. A container
            // without a spine, or with an empty one, passes.
            return;
        }
    }

    // The angles of a multicam end together, where the multicam clip that shows them does.
    void checkAngleEnds(const pugi::xml_node& multicam)
    {
        std::optional<Ratio> common;
        for (const pugi::xml_node& angle : multicam.children("mc-angle")) {
            const auto end = lastEnd(angle);
            if (!end) continue;
            if (common && !(*common == *end))
                fail(where(angle) + " ends at " + show(*end) + ", another angle at " + show(*common));
            // Each angle is compared with the last non-empty one before it, so a single odd angle
            // in the middle is reported twice: once against its predecessor and once by its
            // successor.
            common = end;
        }
        const SyncType type = info_.setting.syncType;
        // Only these two sync types have their angle ends compared with the multicam clip; for the
        // others the angles need only agree among themselves.
        if (!common || (type != SyncType::TC && type != SyncType::TC_Date)) return;
        for (const pugi::xpath_node& found : doc_.select_nodes("//mc-clip")) {
            const pugi::xml_node mc = found.node();
            // An unknown ref makes the map add an empty node, whose child is empty as well, so it
            // cannot equal the multicam being checked.
            if (idNodes_[mc.attribute("ref").value()].child("multicam") != multicam) continue;
            // Angle items count from tcStart, so the clip's length is added to it: tcStart 36000s
            // and a duration of 95s put the common end at 36095s.
            const Ratio end = attrTime(multicam, "tcStart") + attrTime(mc, "duration");
            if (!(end == *common)) fail("the angles end at " + show(*common) + ", the multicam clip at " + show(end));
        }
    }

    void checkContainer(const pugi::xml_node& container, const char* originAttr)
    {
        const auto frame = containerFrame(container);
        if (!frame) {
            fail(where(container) + " has no frame rate");
            return;
        }
        const Ratio origin = attrTime(container, originAttr);
        if (!frame->onGrid(origin)) fail(where(container) + " starts off the frame grid: " + show(origin));
        // The duration is optional and checked only when present; a missing one is no problem
        // here.
        if (container.attribute("duration") && !frame->onGrid(attrTime(container, "duration")))
            fail(where(container) + " does not last whole frames");
        // Starting from zero with the origin as the parent's start makes positions relative to the
        // container's beginning, so the grid is counted from there.
        walkItems(container, Ratio{}, origin, *frame, true);
        if (std::string_view(container.name()) == "multicam") checkAngleEnds(container);
    }

    void checkContainers()
    {
        for (const pugi::xpath_node& found : doc_.select_nodes("//sequence")) checkContainer(found.node(), "tcStart");
        for (const pugi::xpath_node& found : doc_.select_nodes("//multicam")) checkContainer(found.node(), "tcStart");
        for (const pugi::xpath_node& found : doc_.select_nodes("//sync-clip")) checkContainer(found.node(), "start");
        // Only event clips that hold a spine are containers here; plain clips have no timeline to
        // walk.
        for (const pugi::xpath_node& found : doc_.select_nodes("/fcpxml/library/event/clip[spine]"))
            checkContainer(found.node(), "start");
        for (const char* query : {"//project/sequence", "//sync-clip", "/fcpxml/library/event/clip[spine]"})
            for (const pugi::xpath_node& found : doc_.select_nodes(query))
                checkSpineStart(found.node(), attrTime(found.node(), query[2] == 'p' ? "tcStart" : "start"));
        for (const pugi::xpath_node& found : doc_.select_nodes("//mc-clip")) {
            const pugi::xml_node mc = found.node();
            const pugi::xml_node multicam = idNodes_[mc.attribute("ref").value()].child("multicam");
            // Both values are compared exactly. If the ref leads to no multicam, its times read as
            // zero and a clip with other times is reported.
            if (!(attrTime(mc, "start") == attrTime(multicam, "tcStart")) ||
                !(attrTime(mc, "duration") == attrTime(multicam, "duration")))
                fail("mc-clip does not span its multicam");
        }
    }

    // Every time of a DaVinci document sits on the frame grid of its container's format,
    // the timelines' at the export rate, an event clip's at its own (the export rate for
    // a format without one).
    void checkDaVinciGrid()
    {
        const auto frame = frameOfRate(params_.fps);
        // At an export rate outside the table no grid is known, and the whole pass ends without a
        // report.
        if (!frame) return;
        for (const char* query : {"//sequence", "//multicam"}) {
            for (const pugi::xpath_node& found : doc_.select_nodes(query)) {
                const pugi::xml_node container = found.node();
                const Ratio origin = attrTime(container, "tcStart");
                if (!frame->onGrid(origin)) fail(where(container) + " starts off the frame grid");
                walkItems(container, Ratio{}, origin, *frame, true);
                if (std::string_view(query) == "//multicam") checkAngleEnds(container);
            }
        }
        // Timeline offsets carry the sync start only in timecode syncs.
        const pugi::xml_node sequence = doc_.select_node("//project/sequence").node();
        const SyncType type = info_.setting.syncType;
        // With these types the first item must open at the sequence's tcStart, for example 36000s;
        // with the others it must open at zero even though tcStart is set.
        const bool carriesStart = type == SyncType::TC || type == SyncType::TC_Date;
        checkSpineStart(sequence, carriesStart ? attrTime(sequence, "tcStart") : Ratio{});
        for (const char* query : {"/fcpxml/library/event/sync-clip", "/fcpxml/library/event/clip"}) {
            for (const pugi::xpath_node& found : doc_.select_nodes(query)) {
                const pugi::xml_node clip = found.node();
                // The clip's own format comes first, then format_0 through containerFrame, and
                // only then the export rate. A 25 fps clip in a 24 fps export is thus measured in
                // 1/25 s frames.
                const Frame clipFrame = containerFrame(clip).value_or(*frame);
                const Ratio origin = attrTime(clip, "start");
                // A sync clip's start is its timeline's; an event clip's is where it starts in its media.
                if (clip.child("spine") && !clipFrame.onGrid(origin))
                    fail(where(clip) + " starts off the frame grid: " + show(origin));
                if (!clipFrame.onGrid(attrTime(clip, "duration")))
                    fail(where(clip) + " does not last whole frames: " + clip.attribute("duration").value());
                // walkItems tests only what lies below the node it is given, so the event clip
                // itself has to be tested here.
                checkWrappedSound(clip);
                walkItems(clip, Ratio{}, origin, clipFrame, true);
            }
        }
    }

    // Every piece of media plays inside its asset's source range.
    void checkSourceRanges()
    {
        for (const pugi::xpath_node& found : doc_.select_nodes("//*[@ref]")) {
            const pugi::xml_node item = found.node();
            const auto it = idNodes_.find(item.attribute("ref").value());
            // Refs to media elements, as multicam clips have, carry no source range and are passed
            // over.
            if (it == idNodes_.end() || std::string_view(it->second.name()) != "asset") continue;
            const pugi::xml_node asset = it->second;
            const Ratio assetStart = attrTime(asset, "start");
            Ratio limit = attrTime(asset, "duration");
            // Camera sound may run past the picture the asset's duration measures.
            if (std::string_view(item.name()) == "audio" && std::string_view(asset.attribute("hasVideo").value()) == "1")
                if (const auto file = assetFiles_.find(asset.attribute("id").value()); file != assetFiles_.end())
                    limit = ratio(file->second->getDuration());
            const Ratio start = attrTime(item, "start");
            const Ratio end = start + attrTime(item, "duration");
            if (start < assetStart) fail(where(item) + " starts before its asset: " + show(start));
            // Ending exactly at the limit is allowed; any amount beyond it is reported, as the
            // fractions leave no rounding to forgive.
            if (assetStart + limit < end)
                fail(where(item) + " runs past its asset's end: " + show(end) + " > " + show(assetStart + limit));
        }
    }

    struct Placed {
        // Seconds from the beginning of the sequence, not a timecode, so it compares directly with
        // the positions of the sync.
        Ratio abs;
        // The asset ids the clip plays itself, used to find the media file it stands for.
        std::set<std::string> refs;
        bool audioOnly;
    };

    void collectPlaced(const pugi::xml_node& holder, const Ratio& parentAbs, const Ratio& parentStart,
                       std::vector<Placed>& out)
    {
        for (const pugi::xml_node& child : holder.children()) {
            const std::string_view name = child.name();
            if (name == "spine") {
                // As in walkItems, a spine passes its parent's position through unchanged.
                collectPlaced(child, parentAbs, parentStart, out);
                continue;
            }
            if (!isItem(name)) continue;
            const Ratio abs = parentAbs + (attrTime(child, "offset") - parentStart);
            // Gaps, video and audio elements are not recorded themselves, but the walk goes into
            // them, so clips attached to a gap are still collected.
            if (name == "clip" || name == "asset-clip") {
                Placed placed{abs, {}, !hasDescendant(child, "video")};
                if (child.attribute("ref")) placed.refs.insert(child.attribute("ref").value());
                // Only refs close to the clip are taken. Those of other clips attached inside it
                // are left to the records of these clips; otherwise this clip would pass as the
                // place of their media.
                for (const pugi::xpath_node& r : child.select_nodes("./video[@ref] | ./audio[@ref] | ./audio/audio[@ref]"))
                    placed.refs.insert(r.node().attribute("ref").value());
                for (const pugi::xpath_node& r : child.select_nodes("./gap/audio[@ref]"))
                    placed.refs.insert(r.node().attribute("ref").value());
                out.push_back(placed);
            }
            collectPlaced(child, abs, attrTime(child, "start"), out);
        }
    }

    // Every segment of the sync shows on the project timeline where the sync put it:
    // video on the nearest frame of its exact place, audio within a frame of it.
    void checkPlacement()
    {
        const pugi::xml_node sequence = doc_.select_node("//project/sequence").node();
        const auto frame = containerFrame(sequence);
        // Without a project sequence or a frame for it there is nothing to measure against, and
        // the pass ends quietly.
        if (!sequence || !frame) return;
        std::vector<Placed> placed;
        collectPlaced(sequence, Ratio{}, attrTime(sequence, "tcStart"), placed);
        const Ratio syncStart = ratio(info_.exactStartTime);
        // The timeline begins on the frame at or before the sync's start, so places move later by
        // the remainder. At 25 fps a start of 36000.012s has its frame at 36000s and a shift of
        // 0.012s; a segment 0.988s into the sync is then expected at exactly 1s.
        const Ratio shift = syncStart - frame->floor(syncStart);
        std::map<const MediaFileInfo*, std::string> assetOf;
        // Turns the asset map round, because segments know their file and not the id the export
        // gave it.
        for (const auto& [id, file] : assetFiles_) assetOf[file] = id;
        const bool tc = info_.setting.syncType == SyncType::TC;

        const auto expect = [&](const SyncFileInfo& segment, bool video) {
            const std::string id = assetOf[segment.fileInfo.get()];
            const Ratio exact = ratio(segment.exactStartPos) + shift;
            const Ratio wanted = video ? frame->snap(exact) : exact;
            for (const Placed& p : placed) {
                if (!p.refs.count(id)) continue;
                // A camera's sound refers to the same asset as its picture, so a clip with sound
                // only must not pass as the place of the video.
                if (video && p.audioOnly) continue;
                const Ratio distance = p.abs < wanted ? wanted - p.abs : p.abs - wanted;
                // One matching clip is enough. Video has to sit exactly on the snapped frame,
                // while sound may lie up to, but not including, one frame away on either side.
                if (video ? distance == Ratio{} : distance < frame->length) return;
            }
            fail(std::string(video ? "video" : "audio") + " of " + segment.fileInfo->file + " is not on the timeline at " +
                 show(wanted));
        };
        for (const auto& track : info_.videoSyncTracks)
            for (const SyncFileInfo& segment : track) expect(segment, true);
        for (const auto& track : info_.audioSyncTracks)
            for (const SyncFileInfo& segment : track)
                if (tc || segment.fileInfo->fileType == MediaFileType::Audio) expect(segment, false);
    }

    const pugi::xml_document& doc_;
    const SyncInfo& info_;
    const ExportParams& params_;
    pugi::xml_node root_;
    pugi::xml_node resources_;
    // Filled by checkIdsAndReferences. The nodes are handles into doc_ and own nothing.
    std::map<std::string, pugi::xml_node> idNodes_;
    // Keyed by asset id and filled by checkAssets; media without an asset has no entry.
    std::map<std::string, const MediaFileInfo*> assetFiles_;
    std::vector<std::string> problems_;
};

}  // namespace

// ---- Fixture records -----------------------------------------------------------

FilePtr makeMovie(const std::string& path, float fps, bool isDF, const std::string& timecode, double seconds,
                  const std::vector<int16_t>& audioChannels, int32_t width, int32_t height)
{
    auto file = sync_fixtures::makeMovie(path, fps, isDF, timecode, seconds, sync_fixtures::pcmTracks(audioChannels),
                                         width, height);
    file->hasTimecodeTrack = true;
    if (const auto rate = sync_timecode::findRate(fps, false)) {
        // Only whole frames count as picture: 60.37 s at 25 fps is 1509.25 frames, so 1509, or
        // 60.36 s. The small addend keeps a product that lands just under a whole number from
        // losing a frame.
        const auto frames = static_cast<int64_t>(std::floor(seconds * rate->num / rate->den + 1e-9));
        file->exactVideoDuration = Time::fromFrames(frames, *rate);
    }
    return file;
}

FilePtr makeWave(const std::string& path, float fps, bool isDF, const Time& start, double seconds, int16_t channels,
                 int16_t muteMask)
{
    sync_fixtures::AudioSpec audio;
    audio.channels = channels;
    audio.muteMask = muteMask;
    return sync_fixtures::makeWave(path, fps, isDF, start, seconds, audio);
}

// ---- The table's scenarios ------------------------------------------------------

std::string makeTwoStereoTrackMovie(const std::string& path, double seconds)
{
    // An existing file is reused as it is, so the seconds argument matters only for the call that
    // creates it.
    if (std::filesystem::exists(path)) return path;
    // Tests of one suite may run side by side: each makes its own copy and renames it into place.
    const std::string partial = path + ".part" + std::to_string(::getpid()) + ".mov";
    const std::string duration = std::to_string(seconds);
    const bool made = fixtures::runFfmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=" + duration, "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=48000:duration=" + duration, "-f", "lavfi", "-i",
         "sine=frequency=660:sample_rate=48000:duration=" + duration, "-map", "0:v", "-map", "1:a", "-map", "2:a",
         "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-ac", "2", "-timecode", "10:00:00:00", partial});
    std::error_code ec;
    if (made) std::filesystem::rename(partial, path, ec);
    // Clears what a failed run or rename left behind; after a successful rename there is nothing
    // to remove. The shared error code is not read, since the check for path below decides the
    // result.
    std::filesystem::remove(partial, ec);
    return made && std::filesystem::exists(path) ? path : std::string();
}

bool audioMovWriterWorks()
{
    // The probe runs once per process, on the first call, and its answer is kept. It is false when
    // the source movie cannot be made, when the writer throws a standard exception or when no file
    // appears.
    static const bool works = [] {
        const std::string source = makeTwoStereoTrackMovie("fcpxml_probe_source.mov", 1.0);
        if (source.empty()) return false;
        const std::string track = "fcpxml_probe_track" + std::to_string(::getpid()) + ".mov";
        bool written = false;
        try {
            // The writer is a temporary destroyed at the end of this statement, so the check for
            // the file comes after its destructor has run.
            AudioMovWriter(source, 0, track);
            written = std::filesystem::exists(track);
        } catch (const std::exception&) {
        }
        std::error_code ec;
        std::filesystem::remove(track, ec);
        return written;
    }();
    return works;
}

SyncInfo makeScenario(Kind kind, float fps, bool isDF, bool linear)
{
    // Drop-frame timecode is written with a semicolon before the frames; the movies need the form
    // that matches isDF.
    const std::string ten = isDF ? "10:00:00;00" : "10:00:00:00";
    const std::string tenOne = isDF ? "10:00:01;00" : "10:00:01:00";
    const std::string eleven = isDF ? "11:30:00;00" : "11:30:00:00";
    const std::string tenFive = isDF ? "10:00:05;00" : "10:00:05:00";

    SyncSetting setting;
    // Defaults for the scenarios; SoundRoll and MixedRates set another sync type before they
    // create their builder.
    setting.syncType = SyncType::TC;
    setting.autoMuteAudioTCChannel = true;

    switch (kind) {
    case Kind::AVGroup: {
        setting.keepCameraAudio = true;
        setting.syncedClipsNameMode = SyncedClipsNameMode::Video_Audio;
        setting.addSyncInfoSuffix = true;
        auto a1 = makeMovie("/media/Day 1/A001.mov", fps, isDF, ten, 60.37, {2});
        auto b1 = makeMovie("/media/Day 1/B001.mov", fps, isDF, tenFive, 45.5, {1, 1}, 3840, 2160);
        // The sound starts 10 s before the first camera and lasts 95 s, so it runs on for 85 s
        // after the camera's start and covers both cameras of the group. R002 covers A002 in the
        // same way, from 2 s before it.
        auto r1 = makeWave("/media/Day 1/Sound/R001.WAV", fps, isDF, a1->getStartTime() - Time(10, 1), 95, 2);
        auto a2 = makeMovie("/media/Day 1/A002.mov", fps, isDF, eleven, 30.2, {2});
        auto r2 = makeWave("/media/Day 1/Sound/R002.WAV", fps, isDF, a2->getStartTime() - Time(2, 1), 40.25, 3, 1);
        r2->reelOrTape = "SR01";
        r2->scene = "12A";
        r2->take = "3";
        SyncBuilder b(setting);
        b.addGroup({a1, b1, r1});
        b.addGroup({a2, r2});
        b.placeVideo(a1, 0);
        b.placeVideo(a2, 0);
        b.placeVideo(b1, 1);
        b.placeAudio(a1, 0, 0);
        b.placeAudio(a2, 0, 0);
        // B001 has two mono tracks, so it is placed once for each, on sync tracks of their own.
        // R001 and R002 share track 3, as they lie about an hour and a half apart.
        b.placeAudio(b1, 0, 1);
        b.placeAudio(b1, 1, 2);
        b.placeAudio(r1, 0, 3);
        b.placeAudio(r2, 0, 3);
        return b.build(linear);
    }
    case Kind::VideoOnly: {
        auto a1 = makeMovie("/media/Day 1/A001.mov", fps, isDF, ten, 60.37, {});
        auto b1 = makeMovie("/media/Day 1/B001.mov", fps, isDF, tenFive, 45.5, {}, 1280, 720);
        auto a2 = makeMovie("/media/Day 1/A002.mov", fps, isDF, eleven, 30.2, {});
        SyncBuilder b(setting);
        b.addGroup({a1, b1});
        b.addGroup({a2});
        b.placeVideo(a1, 0);
        b.placeVideo(a2, 0);
        // B001 starts 5 s into A001 and overlaps it, so it needs a second video track; A002 begins
        // long after both and returns to the first.
        b.placeVideo(b1, 1);
        return b.build(linear);
    }
    case Kind::AudioOnly: {
        const Time start(36000, 1);
        auto r1 = makeWave("/media/Sound/R001.WAV", fps, isDF, start, 95, 2);
        // 36000 s is ten o'clock and 5400 s is 90 minutes, so 5305 s of silence lie between the
        // end of the 95 s recording and this one.
        auto r2 = makeWave("/media/Sound/R002.WAV", fps, isDF, start + Time(5400, 1), 40.25, 1);
        SyncBuilder b(setting);
        b.addGroup({r1});
        b.addGroup({r2});
        b.placeAudio(r1, 0, 0);
        b.placeAudio(r2, 0, 1);
        return b.build(linear);
    }
    case Kind::TwoStereoCamera: {
        const std::string real = makeTwoStereoTrackMovie("fcpxml_two_stereo.mov");
        // This camera's path leads to a movie that was really made, with two stereo tracks. If
        // making it failed, the record still gets the same path, so the scenario can be built
        // without the file.
        auto c1 = makeMovie(std::filesystem::absolute(real.empty() ? "fcpxml_two_stereo.mov" : real).string(), fps,
                            isDF, ten, 2.0, {2, 2});
        // The sound begins half a second before the 2 s picture and ends 0.75 s after it, so it
        // sticks out on both sides.
        auto r1 = makeWave("/media/Sound/R001.WAV", fps, isDF, c1->getStartTime() - Time(1, 2), 3.25, 2);
        SyncBuilder b(setting);
        b.addGroup({c1, r1});
        b.placeVideo(c1, 0);
        b.placeAudio(c1, 0, 0);
        b.placeAudio(c1, 1, 1);
        b.placeAudio(r1, 0, 2);
        return b.build(linear);
    }
    case Kind::SubFrameWave: {
        auto m1 = makeMovie("/media/Day 1/A001.mov", fps, isDF, tenOne, 20.5, {2});
        // 12 ms past the second: between two frames at every rate of the table.
        auto w1 = makeWave("/media/Day 1/Sound/W001.WAV", fps, isDF, Time(36000, 1) + Time(12, 1000), 30, 2);
        SyncBuilder b(setting);
        // The wave starts first, so the sync begins between two frames and the movie lies a little
        // under a second into it. This gives checkPlacement a non-zero shift.
        b.addGroup({w1, m1});
        b.placeVideo(m1, 0);
        b.placeAudio(m1, 0, 0);
        b.placeAudio(w1, 0, 1);
        return b.build(linear);
    }
    case Kind::SoundRoll: {
        setting.syncType = SyncType::TC_Soundroll;
        setting.syncedClipsNameMode = SyncedClipsNameMode::Audio_Video;
        auto a1 = makeMovie("/media/Day 1/A001.mov", fps, isDF, ten, 60.37, {2});
        a1->reelOrTape = "A001";
        auto r1 = makeWave("/media/Day 1/Sound/R001.WAV", fps, isDF, a1->getStartTime() - Time(3, 1), 70, 2);
        auto a2 = makeMovie("/media/Day 1/A002.mov", fps, isDF, eleven, 30.2, {2});
        // This recording starts half a second after its camera and ends 21 s into the 30.2 s
        // picture, the reverse of the first group, where the sound covers the whole picture.
        auto r2 = makeWave("/media/Day 1/Sound/R002.WAV", fps, isDF, a2->getStartTime() + Time(1, 2), 20.5, 2);
        SyncBuilder b(setting);
        b.addGroup({a1, r1});
        b.addGroup({a2, r2});
        b.placeVideo(a1, 0);
        b.placeVideo(a2, 0);
        b.placeAudio(r1, 0, 0);
        b.placeAudio(r2, 0, 0);
        return b.build(linear);
    }
    case Kind::MixedRates: {
        // A second camera at another rate: its timecode falls between the export's frames.
        setting.syncType = SyncType::TC_Ubits;
        // Picks a rate that differs from the export's: 23.976 for a 25 fps export, 25 for the
        // rest. At 25 fps, frame 7 of second 3 is 3.28 s, which is 78.72 frames at 24 fps.
        const float otherFps = std::fabs(fps - 25.0f) < 0.01f ? 23.976f : 25.0f;
        auto a1 = makeMovie("/media/Day 1/A001.mov", fps, isDF, ten, 40.37, {2});
        a1->exactVideoDuration = Time(40, 1);  // its sound runs on after the picture
        auto b1 = makeMovie("/media/Day 1/B001.mov", otherFps, false, "10:00:03:07", 31.3, {1, 1});
        // A third of a second is no whole number of frames at 25 fps (8.33), so the sound and the
        // cameras do not share a grid.
        auto r1 = makeWave("/media/Day 1/Sound/R001.WAV", fps, isDF, a1->getStartTime() - Time(1, 3), 50, 2);
        SyncBuilder b(setting);
        b.addGroup({a1, b1, r1});
        b.placeVideo(a1, 0);
        b.placeVideo(b1, 1);
        b.placeAudio(r1, 0, 0);
        return b.build(linear);
    }
    }
    // Reached only by a value outside the cases above, each of which returns; the caller then gets
    // an empty sync.
    return {};
}

// ---- Writing and validating ----------------------------------------------------------

bool exportDocument(const SyncInfo& info, const ExportParams& params, const std::string& path)
{
    FcpXMLMaker maker(params.version);
    // Resources come before the library, whose clips refer to them by id, and saving comes last.
    // Only the result of saving is reported.
    maker.writeResource(info, params.name, params.width, params.height, params.fps, params.linear, params.isDF,
                        params.interlaced);
    maker.writeLibrary(info, params.name, params.fps, params.audioRate, params.linear, params.includeSyncedClips);
    return maker.save(path);
}

std::string dtdProblems(const std::string& path, int32_t version)
{
    // Versions other than kV15 and kV16, kDaVinci among them, are validated against the 1.7 DTD.
    const char* dtd = version == kV15 ? "FCPXMLv1_5.dtd" : version == kV16 ? "FCPXMLv1_6.dtd" : "FCPXMLv1_7.dtd";
    return sync_fixtures::formatDtdProblems(std::string("fcpxml-dtd/") + dtd, path);
}

std::vector<std::string> checkDocument(const pugi::xml_document& doc, const SyncInfo& info,
                                       const ExportParams& params)
{
    // A new Checker for each call starts with empty maps and an empty problem list, so nothing
    // carries over between documents.
    return Checker(doc, info, params).run();
}

::testing::AssertionResult exportAndLoad(const SyncInfo& info, const ExportParams& params, const std::string& path,
                                         pugi::xml_document& doc)
{
    // A failed save stops here and leaves doc as it was, so a failed result must be handled before
    // doc is queried.
    if (!exportDocument(info, params, path)) return ::testing::AssertionFailure() << "not saved: " << path;
    return sync_fixtures::validAndLoaded(path, dtdProblems(path, params.version), "FCPXML", doc);
}

std::vector<pugi::xml_node> nodes(const pugi::xml_node& node, const char* query)
{
    std::vector<pugi::xml_node> result;
    // The nodes are handles into the document, which has to outlive the returned list. A query
    // that selects attributes would give empty nodes.
    for (const pugi::xpath_node& found : node.select_nodes(query)) result.push_back(found.node());
    return result;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    text << in.rdbuf();
    return text.str();
}

}  // namespace fcpxml_test
