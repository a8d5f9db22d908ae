/*
 * Keeps a set of 64-bit positions as a sorted vector of half-open ranges and does set arithmetic
 * on it with binary searches. Adding merges, while removing cuts out whole ranges and adds back
 * what remains of them. The searches rely on the ranges staying sorted, non-empty and apart, since
 * only then do starts and ends both ascend.
 */
#include "core/RangeSet.h"

namespace bt6::core {

RangeSet::RangeSet(std::span<const Range> ranges)
{
    std::vector<Range> inOrder(ranges.begin(), ranges.end());
    std::ranges::sort(inOrder, {}, &Range::start);
    for (const auto range : inOrder)
        add(range);
}

void RangeSet::add(Range range)
{
    if (range.empty())
        return;

    // Both searches let equality in, so ranges that merely touch are merged too: adding [10, 20)
    // to [0, 10) and [20, 30) replaces both with [0, 30).
    const auto first = std::ranges::lower_bound(sorted, range.start, {}, &Range::end);
    const auto last = std::ranges::upper_bound(sorted, range.end, {}, &Range::start);
    if (first != last)
        range = {std::min(range.start, first->start), std::max(range.end, std::prev(last)->end)};
    sorted.insert(sorted.erase(first, last), range);
}

void RangeSet::add(const RangeSet& other)
{
    // Inserting into the vector while looping over it would invalidate the loop's iterators.
    if (&other == this)
        return;
    for (const auto range : other)
        add(range);
}

void RangeSet::remove(Range range)
{
    const auto hit = overlapping(range);
    if (hit.empty())
        return;

    // Taken before the erase, as hit points into the vector. Removing [5, 25) from [0, 10) and
    // [20, 30) leaves [0, 5) and [25, 30); add drops a remainder that comes out empty.
    const Range before{hit.front().start, range.start}, after{range.end, hit.back().end};
    const auto first = sorted.begin() + (hit.data() - sorted.data());
    sorted.erase(first, first + std::ssize(hit));
    add(before);
    add(after);
}

void RangeSet::remove(const RangeSet& other)
{
    if (&other == this)
        return clear();
    for (const auto range : other)
        remove(range);
}

RangeSet RangeSet::clipped(Range window) const
{
    return intersection({window});
}

RangeSet RangeSet::intersection(const RangeSet& other) const
{
    RangeSet common;
    // The pieces come out sorted and apart because both sets are, so they can be appended without
    // add.
    for (const auto window : other)
        for (const auto range : overlapping(window))
            common.sorted.push_back(range.intersection(window));
    return common;
}

RangeSet RangeSet::complement(Range window) const
{
    RangeSet gaps{window};
    for (const auto range : overlapping(window))
        gaps.remove(range);
    return gaps;
}

bool RangeSet::contains(std::int64_t position) const noexcept
{
    const auto next = std::ranges::upper_bound(sorted, position, {}, &Range::end);
    return next != sorted.end() && next->contains(position);
}

bool RangeSet::covers(Range range) const noexcept
{
    // Stored ranges never touch, so a covered range must lie inside a single one.
    const auto hit = overlapping(range);
    return range.empty() || (!hit.empty() && hit.front().intersection(range) == range);
}

bool RangeSet::overlaps(Range range) const noexcept
{
    return !overlapping(range).empty();
}

std::span<const Range> RangeSet::overlapping(Range range) const noexcept
{
    if (range.empty())
        return {};
    // Strict on both sides, unlike add: [0, 10) does not overlap [10, 20).
    return {std::ranges::upper_bound(sorted, range.start, {}, &Range::end),
            std::ranges::lower_bound(sorted, range.end, {}, &Range::start)};
}

std::int64_t RangeSet::totalLength() const noexcept
{
    std::int64_t total = 0;
    for (const auto range : sorted)
        total += range.length();
    return total;
}

} // namespace bt6::core
