#pragma once

#include "core/RangeSet.h"

#include <map>
#include <optional>

namespace bt6::engine {

/// A stretch of the timeline that was recorded in one go. Stretches with different tags are not continuous audio,
/// even where they touch.
struct TaggedRange : core::Range {
    std::int64_t tag = 0;

    bool operator==(const TaggedRange&) const = default;
};

/// Tagged ranges of which no two overlap.
class TaggedRanges {
public:
    static constexpr std::size_t maxRanges = 65536;

    /// Enters a range that overlaps none, joining it to neighbours with its tag. False when there are too many.
    bool add(TaggedRange range);
    void erase(core::Range span);

    std::optional<TaggedRange> containing(std::int64_t position) const;
    /// Unclipped, in ascending order.
    std::vector<TaggedRange> overlapping(core::Range span) const;

private:
    /// By their ends, so that `upper_bound` finds the first range which reaches past a position.
    std::map<std::int64_t, TaggedRange> byEnd;
};

} // namespace bt6::engine
