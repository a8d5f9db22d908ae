/*
 * Compares a new segment layout with the last known one and carries the edits of both maps over to
 * it. needsDocumentPass answers whether the layout has merely grown; applyDocumentPass relocates
 * the edits, re-anchors where any changed and then makes the new layout the known one. The spans
 * covered by any layout add up until forgetSegments, and tell edits made on an earlier layout from
 * those that came with new audio.
 */
#include "map/edits/DocumentLayout.h"

namespace bt6::map {
namespace {

Range rangeOf(const SourceSegment& segment) noexcept
{
    return {segment.start, segment.end};
}

RangeSet rangesOf(std::span<const SourceSegment> segments)
{
    RangeSet ranges;
    for (const SourceSegment& segment : segments)
        ranges.add(rangeOf(segment));
    return ranges;
}

/// Whether the segments play all that `old` did, in the same place, and nothing else there.
bool reproduce(std::span<const SourceSegment> segments, const SourceSegment& old) noexcept
{
    // Sweeps from the start of `old`, so the segments must be sorted. For an old segment from 0 to
    // 100, pieces 0 to 60 and 60 to 100 of the same source, offset and scale move `covered` to 60
    // and then 100. If the second began at 70, the gap after 60 would fail.
    auto covered = old.start;
    for (const SourceSegment& segment : segments) {
        if (!rangeOf(segment).overlaps(rangeOf(old)))
            continue;
        if (segment.sourceId != old.sourceId || segment.offset != old.offset || segment.scale != old.scale ||
            segment.start > covered)
            return false;
        covered = std::max(covered, segment.end);
    }
    return covered >= old.end;
}

} // namespace

bool DocumentLayout::needsDocumentPass(std::span<const SourceSegment> segments, bool force) const
{
    if (store.playbackSeen || known.empty() ||
        !std::ranges::all_of(known, [&](const SourceSegment& old) { return reproduce(segments, old); }))
        return false;

    const RangeSet knownRanges = rangesOf(known);
    bool grown = false;
    for (const SourceSegment& segment : segments) {
        // Only the part that the known layout leaves open counts as growth.
        const RangeSet added = knownRanges.complement(rangeOf(segment));
        if (added.empty())
            continue;
        // A known key with added range means that an old segment was extended, which is not mere
        // growth: 0 to 100 becoming 0 to 150 is refused, while a new key at 100 to 150 can pass.
        // So is audio where an earlier layout already had some.
        const bool wasLengthened = std::ranges::find(known, segment.key, &SourceSegment::key) != known.end();
        if (wasLengthened || (!force && segment.end > store.trackMap.timelineLength) ||
            !settledSpans.intersection(added).empty())
            return false;
        grown = true;
    }
    return grown;
}

RelocationStats DocumentLayout::applyDocumentPass(std::vector<SourceSegment> segments, bool keepPlayback)
{
    store.playbackSeen |= !keepPlayback;
    // Both calls read `known` and `settledSpans` as the previous layout left them, so these are
    // updated only afterwards.
    const auto track = relocateEdits(MapKind::Track, segments);
    const auto kit = relocateEdits(MapKind::Kit, segments);
    settledSpans.add(rangesOf(segments));
    known = std::move(segments);

    // Edits that were only bound to a source have not changed place and need no new anchors.
    if (track.changes() > 0)
        store.reanchorEdits(MapKind::Track);
    if (kit.changes() > 0)
        store.reanchorEdits(MapKind::Kit);
    return {track.bound + kit.bound, track.moved + kit.moved, track.lost + kit.lost, track.reattached + kit.reattached,
            kit.changes()};
}

RelocationStats DocumentLayout::relocateEdits(MapKind kind, std::span<const SourceSegment> segments)
{
    struct MovedOnset {
        int lane;
        std::int64_t position;
        std::int64_t windowStart;
    };

    auto& map = store.map(kind);
    const auto times = engine::SegmentTimes::fromSegments(segments);
    RelocationStats stats;
    std::vector<MovedOnset> movedOnsets;

    for (HitEdit& edit : map.edits) {
        // An edit in audio that has only just appeared was saved with it, and was made on the new layout.
        const bool madeOnOld = store.playbackSeen || settledSpans.contains(edit.position);
        stats.bound += stampFromSegments(edit, madeOnOld && !known.empty() ? known : segments, madeOnOld) ? 1 : 0;

        const auto oldPosition = edit.position;
        // Read before relocate changes the position that it belongs to.
        const auto windowStart = editedWindowStart(map, edit);
        const auto outcome = relocate(edit, times);
        stats.moved += outcome == Relocation::Moved ? 1 : 0;
        stats.lost += outcome == Relocation::Lost ? 1 : 0;
        stats.reattached += outcome == Relocation::Reattached ? 1 : 0;
        if (outcome != Relocation::Moved || !edit.modifiesHit())
            continue;

        awaitRedetectedHit(edit, kind);
        edit.skipAnchoring = true;
        // Keeps the distance between window start and hit. An edit moved from 1000 to 5000 with
        // its window at 980 gets 4980. A negative start means there is none to carry.
        if (windowStart >= 0)
            movedOnsets.push_back({edit.lane, edit.position, windowStart + edit.position - oldPosition});
    }

    // Only now, or one edit could read the onset that another has brought along.
    for (const auto& [lane, position, windowStart] : movedOnsets)
        restoreWindowOffset(map, lane, position, windowStart);
    return stats;
}

void DocumentLayout::forgetSegments() noexcept
{
    // With nothing known, needsDocumentPass refuses until applyDocumentPass has taken a layout in.
    // The uncovered spans are kept.
    known.clear();
    settledSpans.clear();
}

} // namespace bt6::map
