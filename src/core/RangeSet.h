#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace bt6::core {

/// The positions from `start` up to, but without, `end`.
struct Range {
    std::int64_t start = 0;
    std::int64_t end = 0;

    constexpr bool empty() const noexcept { return end <= start; }
    constexpr std::int64_t length() const noexcept { return empty() ? 0 : end - start; }
    constexpr bool contains(std::int64_t position) const noexcept { return position >= start && position < end; }
    constexpr bool overlaps(Range other) const noexcept { return !intersection(other).empty(); }

    constexpr Range intersection(Range other) const noexcept
    {
        return {std::max(start, other.start), std::min(end, other.end)};
    }

    bool operator==(const Range&) const = default;
};

/// A set of positions, kept as sorted ranges of which none is empty and no two overlap or touch.
class RangeSet {
public:
    RangeSet() = default;

    /// From ranges in any order.
    explicit RangeSet(std::span<const Range> ranges);
    RangeSet(std::initializer_list<Range> ranges) : RangeSet(std::span<const Range>(ranges.begin(), ranges.size())) {}

    void add(Range range);
    void add(const RangeSet& other);
    void remove(Range range);
    void remove(const RangeSet& other);
    void clear() noexcept { sorted.clear(); }

    RangeSet clipped(Range window) const;
    RangeSet intersection(const RangeSet& other) const;

    /// What the set leaves out of `window`.
    RangeSet complement(Range window) const;

    bool contains(std::int64_t position) const noexcept;

    /// True when the set holds all of `range`, as it does of an empty one.
    bool covers(Range range) const noexcept;

    bool overlaps(Range range) const noexcept;

    /// The ranges that share a position with `range`, unclipped.
    std::span<const Range> overlapping(Range range) const noexcept;

    std::int64_t totalLength() const noexcept;

    const std::vector<Range>& ranges() const noexcept { return sorted; }
    bool empty() const noexcept { return sorted.empty(); }
    std::size_t size() const noexcept { return sorted.size(); }
    auto begin() const noexcept { return sorted.begin(); }
    auto end() const noexcept { return sorted.end(); }

    bool operator==(const RangeSet&) const = default;

private:
    std::vector<Range> sorted;
};

} // namespace bt6::core
