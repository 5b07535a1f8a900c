// The sync finds overlapping clips through search structures instead of comparing every
// pair. This compares its groups with a plain pairwise reference of the same rules, on
// random clips full of touching ranges, one-frame overlaps, zero lengths, mixed rates,
// clips without timecode and creation dates around the two-hour limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "sync_fixture.h"

using sync_timecode::Time;
using namespace synctest;

namespace {

// start and end span the ranges of the members. Whoever adds a member calls widen() with it;
// whoever takes one away has to rebuild the range.
struct RefGroup {
    Time start;
    Time end;
    VectorInfo members;
};

// The range can grow here but never shrink, which is why removal needs a rebuild from the
// remaining members.
void widen(RefGroup& g, const MediaFileInfo& f)
{
    const Time s = f.getStartTime();
    const Time e = s + f.getDuration();
    if (s < g.start) g.start = s;
    if (g.end < e) g.end = e;
}

bool timed(const std::shared_ptr<MediaFileInfo>& f)
{
    return !HasNoTimecode(*f);
}

// Grouping and merging of one key, comparing pair by pair.
std::vector<RefGroup> referenceGroups(TestVantor& v, const VectorInfo& files, bool byMembers)
{
    // The work has two passes. The first puts each file into the first group with a member it
    // meets, or opens a new group; the second moves members from later groups into earlier ones.
    // The result depends on the order of files, so callers must pass them in the order the sync
    // uses.
    std::vector<RefGroup> groups;
    for (const auto& f : files) {
        bool joined = false;
        // A file without timecode is never compared and opens a group of its own.
        if (!groups.empty() && timed(f)) {
            for (auto& g : groups) {
                for (const auto& m : g.members) {
                    if (!timed(m) || !v.hasIntersection(f, m)) continue;
                    g.members.push_back(f);
                    widen(g, *f);
                    joined = true;
                    // Leaving the loop is required, not just faster: push_back may have moved the
                    // members the loop is walking over. The second break keeps the file from
                    // joining another group too.
                    break;
                }
                if (joined) break;
            }
        }
        if (!joined) {
            RefGroup g;
            g.start = f->getStartTime();
            g.end = g.start + f->getDuration();
            g.members = {f};
            groups.push_back(std::move(g));
        }
    }

    const auto lone = [](const RefGroup& g) { return g.members.size() == 1 && !timed(g.members[0]); };
    // Emptied groups are marked instead of erased, so the indexes i and j stay valid during the
    // merge.
    std::vector<bool> gone(groups.size(), false);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // A group emptied by an earlier one must not take members itself. Groups of one untimed
        // file stay out of the merge on both sides.
        if (lone(groups[i]) || groups[i].members.empty()) continue;
        for (std::size_t j = i + 1; j < groups.size(); ++j) {
            if (lone(groups[j])) continue;
            VectorInfo stay;
            bool moved = false;
            // Members are tested one at a time, so a group can be split. Each one that moves
            // extends group i at once and can pull in the next: with a range of 0 to 10, a member
            // at 8 to 20 moves and makes it 0 to 20, and then one at 18 to 30 moves as well.
            for (const auto& p : groups[j].members) {
                bool moves = false;
                // By members, a clip has to meet one of the files; otherwise meeting the group's
                // whole range is enough.
                if (byMembers) {
                    for (const auto& m : groups[i].members)
                        if (v.hasIntersection(m, p)) {
                            moves = true;
                            break;
                        }
                } else {
                    moves = v.hasIntersection(groups[i].start, groups[i].end - groups[i].start, p);
                }
                if (moves) {
                    groups[i].members.push_back(p);
                    widen(groups[i], *p);
                    moved = true;
                } else {
                    stay.push_back(p);
                }
            }
            if (!moved) continue;
            groups[j].members = stay;
            if (stay.empty()) {
                gone[j] = true;
                continue;
            }
            // The departed members may have set the old limits, so the range starts again from the
            // first one left.
            groups[j].start = stay.front()->getStartTime();
            groups[j].end = groups[j].start + stay.front()->getDuration();
            for (const auto& m : stay) widen(groups[j], *m);
        }
    }
    std::vector<RefGroup> kept;
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (!gone[g]) kept.push_back(groups[g]);
    return kept;
}

// The range is written as exact fractions and the paths keep their member order, so comparing two
// descriptions also checks the order in which files joined.
std::vector<std::string> describe(const VectorInfo& members, const Time& start, const Time& end)
{
    std::vector<std::string> out{start.toRationalString() + " " + end.toRationalString()};
    for (const auto& m : members) out.push_back(m->sourceURL);
    return out;
}

// The clip depends on the state of rng alone, so a failing seed can be run again. The standard
// leaves the distributions' algorithms open, so another standard library may draw other clips from
// the same seed.
MediaFileInfo randomClip(std::mt19937& rng, int index)
{
    std::uniform_int_distribution<int> pick(0, 99);
    const bool isMovie = pick(rng) < 60;
    // Starts and lengths on a coarse grid so that touching and one-frame overlaps are common.
    const int frames = 25;
    // Starts are multiples of 5 s up to 600, shifted by -1, 0 or 1 frame of 0.04 s.
    const double start = 36000 + std::uniform_int_distribution<int>(0, 120)(rng) * 5.0 +
                         std::uniform_int_distribution<int>(-1, 1)(rng) / static_cast<double>(frames);
    const int lengthPick = pick(rng);
    // About 5 in 100 clips have no length. The shortest of the others is 5 - 0.04 = 4.96 s, so the
    // shift cannot make a length negative.
    const double length = lengthPick < 5 ? 0.0 : std::uniform_int_distribution<int>(1, 12)(rng) * 5.0 +
                                                      std::uniform_int_distribution<int>(-1, 1)(rng) * 0.04;
    // Adding 1000 keeps the numbers at four digits, so path order equals index order; with at most
    // 140 clips they end at 1139.
    const std::string path = "/ref/" + std::to_string(1000 + index) + (isMovie ? ".mov" : ".wav");
    MediaFileInfo m = isMovie ? movie(path, start, length, static_cast<int16_t>(pick(rng) % 3))
                              : sound(path, start, length, static_cast<int16_t>(3 + pick(rng) % 2));
    if (pick(rng) < 8) {
        m.timeCode.fileTC.clear();  // no timecode
    } else if (pick(rng) < 20) {
        m.timeCode.fileTcFPS = 23.976f;
        m.frameRate = 23.976f;
        m.offsetTime = std::uniform_int_distribution<int>(-80, 80)(rng);
    }
    m.reelOrTape = pick(rng) < 50 ? "A" : "B";
    // Creation times spread from 06:00 to 10:20, so pairs fall on both sides of two hours.
    const int minutes = std::uniform_int_distribution<int>(0, 260)(rng);
    m.rawOriginalCreationDate = fmt::format("2024-05-01T{:02}:{:02}:00Z", 6 + minutes / 60, minutes % 60);
    if (pick(rng) < 5) m.rawOriginalCreationDate = "unknown";
    return m;
}

}  // namespace

TEST(SyncReference, IndexedGroupingMatchesThePairwiseRules)
{
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(static_cast<unsigned>(seed));
        std::vector<MediaFileInfo> clips;
        // The seeds give between 23 and 140 clips.
        const int count = 20 + seed * 3;
        for (int i = 0; i < count; ++i) clips.push_back(randomClip(rng, i));

        // The clips are drawn once per seed, so each sync type is checked on the same set.
        for (const int type : {0, 1, 3}) {
            SCOPED_TRACE(type);
            FakeMedia media;
            TestVantor v;
            importAll(v, media, clips);
            const SyncInfo r = v.sync(type);
            // Guards against passing because nothing was laid out.
            ASSERT_FALSE(r.layoutGroups.empty());

            // The reference, on the same files in path order, key by key.
            std::map<std::string, VectorInfo> byKey;
            for (const auto& f : v.importOrder) byKey[v.getSyncMapKey(static_cast<SyncType>(type), f)].push_back(f);
            for (const auto& [key, files] : byKey) {
                SCOPED_TRACE(key);
                // Date sync (type 1) merges by members, the other types here by the group's range.
                const auto expected = referenceGroups(v, files, type == 1);
                std::vector<std::vector<std::string>> want;
                for (const auto& g : expected) want.push_back(describe(g.members, g.start, g.end));
                std::vector<std::vector<std::string>> got;
                for (const auto& g : v.syncInfo.syncMap.at(key)) got.push_back(describe(g->group, g->exactStart, g->exactEnd));
                if (type != 0) {
                    // The other sync types reorder each key's groups by start afterwards.
                    std::sort(want.begin(), want.end());
                    // Both sides are sorted as text. That is not time order, but it only has to be
                    // the same on both sides. For type 0 the order of the groups is compared too.
                    std::sort(got.begin(), got.end());
                }
                ASSERT_EQ(got, want);
            }
        }
    }
}
