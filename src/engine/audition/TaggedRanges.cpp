/*
 * Keeps a map of ranges that do not overlap, keyed by their ends. Adding joins touching ranges of
 * equal tag, and erasing cuts ranges and keeps what is left on either side.
 */
#include "engine/audition/TaggedRanges.h"

namespace bt6::engine {

bool TaggedRanges::add(TaggedRange range)
{
    // With [0, 256) and [512, 768) under one tag, adding [256, 512) leaves the single range [0,
    // 768). Joining removes entries before the size is checked, so a take can still grow when the
    // map is full.
    if (const auto before = byEnd.find(range.start); before != byEnd.end() && before->second.tag == range.tag) {
        range.start = before->second.start;
        byEnd.erase(before);
    }
    if (const auto after = containing(range.end); after && after->tag == range.tag) {
        range.end = after->end;
        byEnd.erase(after->end);
    }
    return byEnd.size() < maxRanges && byEnd.emplace(range.end, range).second;
}

void TaggedRanges::erase(core::Range span)
{
    // The loop runs over a copy, so the map may change meanwhile. Erasing [100, 200) from [0, 300)
    // leaves [0, 100) and [200, 300), both with the old tag.
    for (const TaggedRange& range : overlapping(span)) {
        byEnd.erase(range.end);
        for (const core::Range rest : {core::Range{range.start, span.start}, core::Range{span.end, range.end}})
            if (!rest.empty())
                byEnd.emplace(rest.end, TaggedRange{rest, range.tag});
    }
}

std::optional<TaggedRange> TaggedRanges::containing(std::int64_t position) const
{
    const auto found = byEnd.upper_bound(position);
    if (found == byEnd.end() || !found->second.contains(position))
        return std::nullopt;
    return found->second;
}

std::vector<TaggedRange> TaggedRanges::overlapping(core::Range span) const
{
    std::vector<TaggedRange> found;
    for (auto entry = byEnd.upper_bound(span.start); entry != byEnd.end() && entry->second.overlaps(span); ++entry)
        found.push_back(entry->second);
    return found;
}

} // namespace bt6::engine
