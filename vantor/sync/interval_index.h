#pragma once
// Search structures that let the sync find the clips sharing time with a range without
// comparing every pair. They work on seconds in double precision and only pre-select:
// every candidate they report is then judged by the exact overlap test, and they never
// leave out a pair the exact test could accept (the exact test needs more than one
// frame of shared time, far above the slack used here).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace vantor_sync {

// Extra room on both sides of a query, in seconds.
inline constexpr double kOverlapSlack = 1e-3;

struct RealInterval {
    double start = 0;
    double end = 0;
};

// Items ordered by start. Each item can be active with an integer tag; a query visits the
// active items that may overlap a range, skipping every part of the tree whose smallest
// tag is not below a bound the visitor can lower as it goes.
class StartOrderedIndex {
public:
    explicit StartOrderedIndex(const std::vector<RealInterval>& items);

    void activate(std::size_t id, int64_t tag);
    void deactivate(std::size_t id);

    // visit(id, tag) is called for active items with start < qe + slack and end > qs - slack
    // whose tag is below bound(); it returns false to end the search.
    template <typename Visit, typename Bound>
    void visitOverlapping(double qs, double qe, Visit&& visit, Bound&& bound) const
    {
        if (order_.empty()) return;
        const std::size_t limit = countStartingBefore(qe + kOverlapSlack);
        if (limit == 0) return;
        bool go = true;
        visitNode(1, 0, size_, limit, qs - kOverlapSlack, visit, bound, go);
    }

private:
    std::size_t countStartingBefore(double t) const;
    void update(std::size_t pos);

    template <typename Visit, typename Bound>
    void visitNode(std::size_t node, std::size_t lo, std::size_t hi, std::size_t limit, double minEnd, Visit& visit,
                   Bound& bound, bool& go) const
    {
        if (!go || lo >= limit || maxEnd_[node] <= minEnd || minTag_[node] >= bound()) return;
        if (hi - lo == 1) {
            const std::size_t id = order_[lo];
            if (!visit(id, tag_[lo])) go = false;
            return;
        }
        const std::size_t mid = (lo + hi) / 2;
        visitNode(2 * node, lo, mid, limit, minEnd, visit, bound, go);
        visitNode(2 * node + 1, mid, hi, limit, minEnd, visit, bound, go);
    }

    std::vector<std::size_t> order_;     // sorted position -> id
    std::vector<std::size_t> position_;  // id -> sorted position
    std::vector<double> start_;          // by sorted position
    std::vector<double> end_;
    std::vector<bool> active_;
    std::vector<int64_t> tag_;
    std::size_t size_ = 0;  // leaves (a power of two)
    std::vector<double> maxEnd_;
    std::vector<int64_t> minTag_;
};

// Items kept in a fixed order (their ids). Finds the first active item at or after a
// position that may overlap a range.
class SequenceIndex {
public:
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

    explicit SequenceIndex(const std::vector<RealInterval>& items);

    void deactivate(std::size_t id);
    // The first active id >= from with start < qe + slack and end > qs - slack, or npos.
    std::size_t firstOverlapping(std::size_t from, double qs, double qe) const;

private:
    std::size_t find(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from, double qs,
                     double qe) const;

    std::size_t count_ = 0;
    std::size_t size_ = 0;
    std::vector<double> start_;
    std::vector<double> end_;
    std::vector<bool> active_;
    std::vector<double> minStart_;
    std::vector<double> maxEnd_;
};

}  // namespace vantor_sync
