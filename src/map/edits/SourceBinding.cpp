/*
 * Ties an edit to its source by id, time and segment key, and follows that tie when the material
 * moves. stampFromSegments makes the tie, relocate applies it to the current segments, and the
 * remaining functions prepare an edit whose hit must be found again.
 */
#include "map/edits/SourceBinding.h"

namespace bt6::map {

bool stampFromSegments(HitEdit& edit, std::span<const SourceSegment> segments, bool clearKeyOutside) noexcept
{
    if (edit.sourceId != 0 || edit.segmentKey == HitEdit::neverBound || edit.has(HitEdit::Detached) ||
        (edit.modifiesHit() && edit.anchorMissing) || segments.empty())
        return false;

    // Finds the last segment that starts at or before the position. With starts 0 and 1000,
    // position 1000 belongs to the second, as ends are exclusive.
    const auto after = std::ranges::upper_bound(segments, edit.position, {}, &SourceSegment::start);
    const auto* segment = after == segments.begin() ? nullptr : &*std::prev(after);
    if (segment == nullptr || edit.position >= segment->end || segment->sourceId == 0) {
        if (clearKeyOutside)
            edit.segmentKey = HitEdit::neverBound;
        return false;
    }
    edit.sourceId = segment->sourceId;
    // A scale of 0.5 and an offset of 10 take position 200 to 110.
    edit.sourceTime = static_cast<double>(edit.position) * segment->scale + segment->offset;
    edit.segmentKey = static_cast<std::int64_t>(segment->key);
    return true;
}

Relocation relocate(HitEdit& edit, const engine::SegmentTimes& times) noexcept
{
    if (edit.sourceId == 0)
        return Relocation::Unchanged;

    const auto match =
        times.find(edit.sourceId, edit.sourceTime, static_cast<std::uint64_t>(edit.segmentKey), edit.position);
    const bool wasDetached = edit.has(HitEdit::Detached);
    edit.set(HitEdit::Detached, match.keyed == nullptr && match.inPlace == nullptr);
    if (edit.has(HitEdit::Detached)) {
        edit.loseAnchor();
        return wasDetached ? Relocation::Unchanged : Relocation::Lost;
    }

    // The anchor belongs to the old place, so it goes. Moved is reported even if the edit was
    // detached before.
    if (match.keyed != nullptr && match.position != edit.position) {
        edit.position = match.position;
        edit.anchor = noPosition;
        return Relocation::Moved;
    }
    // Found in place but not by key: the edit takes that segment's key for later lookups, unless
    // it is 0.
    if (match.keyed == nullptr && match.inPlace->key != 0)
        edit.segmentKey = static_cast<std::int64_t>(match.inPlace->key);
    return wasDetached ? Relocation::Reattached : Relocation::Unchanged;
}

void awaitRedetectedHit(HitEdit& edit, MapKind kind) noexcept
{
    edit.loseAnchor();
    edit.set(HitEdit::WindowMatch);
    if (kind == MapKind::Track)
        edit.set(HitEdit::FingerprintPending);
}

std::int64_t editedWindowStart(const HitMap& map, const HitEdit& edit) noexcept
{
    if (!edit.modifiesHit())
        return noPosition;
    const bool knownAtPosition = map.onsetIndexAt(edit.lane, edit.position) != noOnset;
    return map.windowStartAt(edit.lane, knownAtPosition ? edit.position : edit.anchor);
}

void restoreWindowOffset(HitMap& map, int lane, std::int64_t position, std::int64_t windowStart)
{
    const auto distance = position - windowStart;
    // A factor of 0 would divide by zero. With factor 4, position 1000 and window start 840 the
    // distance is 40 steps, so the index is lastOnsetIndex - 40; a distance of 162 is no multiple
    // and is ignored.
    const int factor = std::max(map.factor, 1);
    if (windowStart >= 0 && distance % factor == 0 && isOnsetIndex(distance / factor))
        map.setOnsetIndex(lane, position, lastOnsetIndex - static_cast<int>(distance / factor));
}

} // namespace bt6::map
