/*
 * Builds and updates two array-backed binary trees over time intervals, so a query can skip whole
 * runs of items. In both, node 1 is the root, node n has children 2n and 2n + 1, and position p
 * has its leaf at size_ + p. One tree sorts by start and begins with nothing active, so items must
 * be activated before a query can find them; the other keeps the given order and begins fully
 * active. A change rewrites one leaf and then its ancestors, keeping their minimums and maximums
 * right for the next query.
 */
#include "sync/interval_index.h"

#include <algorithm>
#include <numeric>

namespace vantor_sync {

namespace {

// Neutral values for padding and inactive leaves: they cannot win a max or min over a real value,
// so a subtree holding nothing else is skipped.
constexpr double kNoEnd = -std::numeric_limits<double>::infinity();
constexpr double kNoStart = std::numeric_limits<double>::infinity();
constexpr int64_t kNoTag = std::numeric_limits<int64_t>::max();

// A power of two puts the leaves at one depth: 5 items give 8 leaves, while 0 or 1 item gives 1,
// where the root is itself the leaf.
std::size_t leavesFor(std::size_t count)
{
    std::size_t size = 1;
    while (size < count) size *= 2;
    return size;
}

}  // namespace

StartOrderedIndex::StartOrderedIndex(const std::vector<RealInterval>& items)
{
    order_.resize(items.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return items[a].start < items[b].start; });
    position_.resize(items.size());
    start_.resize(items.size());
    end_.resize(items.size());
    for (std::size_t pos = 0; pos < order_.size(); ++pos) {
        position_[order_[pos]] = pos;
        start_[pos] = items[order_[pos]].start;
        end_[pos] = items[order_[pos]].end;
    }
    active_.assign(items.size(), false);
    tag_.assign(items.size(), kNoTag);
    size_ = leavesFor(std::max<std::size_t>(items.size(), 1));
    maxEnd_.assign(2 * size_, kNoEnd);
    minTag_.assign(2 * size_, kNoTag);
}

// An item starting exactly at t is not counted, which matches the strict start < qe + slack rule
// of the query.
std::size_t StartOrderedIndex::countStartingBefore(double t) const
{
    return static_cast<std::size_t>(std::lower_bound(start_.begin(), start_.end(), t) - start_.begin());
}

void StartOrderedIndex::update(std::size_t pos)
{
    std::size_t node = size_ + pos;
    maxEnd_[node] = active_[pos] ? end_[pos] : kNoEnd;
    minTag_[node] = active_[pos] ? tag_[pos] : kNoTag;
    for (node /= 2; node >= 1; node /= 2) {
        maxEnd_[node] = std::max(maxEnd_[2 * node], maxEnd_[2 * node + 1]);
        minTag_[node] = std::min(minTag_[2 * node], minTag_[2 * node + 1]);
    }
}

void StartOrderedIndex::activate(std::size_t id, int64_t tag)
{
    const std::size_t pos = position_[id];
    active_[pos] = true;
    tag_[pos] = tag;
    update(pos);
}

void StartOrderedIndex::deactivate(std::size_t id)
{
    const std::size_t pos = position_[id];
    active_[pos] = false;
    tag_[pos] = kNoTag;
    update(pos);
}

SequenceIndex::SequenceIndex(const std::vector<RealInterval>& items) : count_(items.size())
{
    size_ = leavesFor(std::max<std::size_t>(count_, 1));
    start_.resize(count_);
    end_.resize(count_);
    active_.assign(count_, true);
    minStart_.assign(2 * size_, kNoStart);
    maxEnd_.assign(2 * size_, kNoEnd);
    for (std::size_t i = 0; i < count_; ++i) {
        start_[i] = items[i].start;
        end_[i] = items[i].end;
        minStart_[size_ + i] = start_[i];
        maxEnd_[size_ + i] = end_[i];
    }
    // Runs from the highest inner node down, so children are final before their parent reads them.
    for (std::size_t node = size_ - 1; node >= 1; --node) {
        minStart_[node] = std::min(minStart_[2 * node], minStart_[2 * node + 1]);
        maxEnd_[node] = std::max(maxEnd_[2 * node], maxEnd_[2 * node + 1]);
    }
}

void SequenceIndex::deactivate(std::size_t id)
{
    active_[id] = false;
    std::size_t node = size_ + id;
    minStart_[node] = kNoStart;
    maxEnd_[node] = kNoEnd;
    for (node /= 2; node >= 1; node /= 2) {
        minStart_[node] = std::min(minStart_[2 * node], minStart_[2 * node + 1]);
        maxEnd_[node] = std::max(maxEnd_[2 * node], maxEnd_[2 * node + 1]);
    }
}

std::size_t SequenceIndex::firstOverlapping(std::size_t from, double qs, double qe) const
{
    if (from >= count_) return npos;
    return find(1, 0, size_, from, qs - kOverlapSlack, qe + kOverlapSlack);
}

std::size_t SequenceIndex::find(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from, double qs,
                                double qe) const
{
    // A node's smallest start and largest end may belong to different items, so passing here
    // proves a hit only at a leaf. That is why the right half is still searched when the left
    // finds nothing.
    if (hi <= from || lo >= count_ || minStart_[node] >= qe || maxEnd_[node] <= qs) return npos;
    if (hi - lo == 1) return active_[lo] ? lo : npos;
    const std::size_t mid = (lo + hi) / 2;
    const std::size_t left = find(2 * node, lo, mid, from, qs, qe);
    if (left != npos) return left;
    return find(2 * node + 1, mid, hi, from, qs, qe);
}

}  // namespace vantor_sync
