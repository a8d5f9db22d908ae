/*
 * Keeps the detected hits of each lane and ties the user's edits to them. Lookups are binary
 * searches, so a lane's hits must stay sorted by position, an order that `replaceHitsInRange`
 * restores after inserting. An edit refers to its hit by position, through `anchor`: `appendEdit`
 * sets it first, and `reanchorEdits` works it out anew, which is needed after hits have changed.
 * Onset indices are also remembered apart from the hits, so that a capture window can be placed
 * even where a hit has gone.
 */
#include "map/hits/HitMap.h"

#include "core/Lane.h"
#include "dsp/detect/TrackerRecords.h"

#include "map/hits/LaneFingerprint.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace bt6::map {
namespace {

/// A stroke's `openness` is what its lane measures of it: a hi-hat's openness, a tom's pitch, or nothing.
bool measuresAlike(int a, int b) noexcept
{
    using namespace core::lanes;
    // Also true of two lanes that both measure nothing.
    return (a == Hat) == (b == Hat) && (a == Toms) == (b == Toms);
}

bool measuresStrokes(int lane) noexcept
{
    return lane == core::lanes::Hat || lane == core::lanes::Toms;
}

/// An added hit moved to a lane that measures otherwise: what it has is set aside, and what a lane that measures the
/// same as this one once set aside comes back.
void moveMeasure(HitEdit& edit, int from, int to) noexcept
{
    // Moving 0.4 from the hi-hat to the toms sets it aside and leaves `noOpenness`; moving back
    // restores 0.4 and empties `setAside`. The restoring comes first because there is one slot,
    // which the last step may overwrite.
    const float measured = std::exchange(edit.openness, HitEdit::noOpenness);
    if (edit.setAside.lane >= 0 && measuresAlike(edit.setAside.lane, to))
        edit.openness = std::exchange(edit.setAside, {}).openness;
    if (measuresStrokes(from) && HitEdit::isOpenness(measured))
        edit.setAside = {measured, static_cast<std::int8_t>(from)};
}

std::int64_t positionOf(const Hit* hit) noexcept
{
    return hit ? hit->position : noPosition;
}

const Hit* hitWithinReach(const HitMap& map, const HitEdit& edit) noexcept
{
    return map.findNearestHit(edit.lane, edit.position, editReach(map.rate));
}

/// An exact removal also has something to act on where the user added a hit before.
void anchorExactRemoval(const HitMap& map, HitEdit& edit)
{
    const auto addsIt = [&](const HitEdit& other) {
        return other.kind == HitEditKind::Add && other.lane == edit.lane && other.position == edit.position &&
               other.id < edit.id;
    };
    const Hit* target = map.findHitAt(edit.lane, edit.position);
    // Where only an earlier added hit matches, the anchor becomes `noPosition` but `anchorMissing`
    // is false, so the removal still counts as having something to act on.
    if (target || std::ranges::any_of(map.edits, addsIt))
        edit.anchorTo(positionOf(target));
}

/// An exact removal carried to another rate lies where the rescaling put its hit, and an analysis at the new rate finds
/// that hit a few milliseconds away. It moves once onto the nearest hit, and is exact again from then on.
void settleConvertedRemoval(const HitMap& map, HitEdit& edit)
{
    // For an exact removal this flag marks that it has yet to settle. It stays set while no hit is
    // in reach, so a later call tries again.
    if (!edit.has(HitEdit::FingerprintPending))
        return;
    const Hit* hit = map.findHitAt(edit.lane, edit.position);
    if (!hit)
        hit = hitWithinReach(map, edit);
    if (!hit)
        return;
    edit.position = hit->position;
    edit.set(HitEdit::FingerprintPending, false);
}

void anchorModification(const HitMap& map, HitEdit& edit, ColumnView columns)
{
    const bool byWindow = edit.has(HitEdit::WindowMatch);
    const Hit* hit = byWindow ? map.findWindowMatch(edit) : hitWithinReach(map, edit);
    if (!hit)
        return;

    const auto fingerprint = laneFingerprint(columns, hit->position, map.rate, map.factor);
    // 0 stands for no fingerprint, so two absent ones do not count as the same sound.
    const bool sameSound = fingerprint != 0 && fingerprint == edit.fingerprint;
    // Nearness alone does not prove that this is the same stroke. A match by position needs an
    // equal fingerprint unless one is still to be taken; a match by window does without.
    if (!byWindow && !edit.has(HitEdit::FingerprintPending) && !sameSound)
        return;

    edit.anchorTo(hit->position);
    if (edit.has(HitEdit::FingerprintPending) && fingerprint != 0) {
        edit.fingerprint = fingerprint;
        edit.set(HitEdit::FingerprintPending, false);
    }
    // From here on the hit is looked for by position, so this waits until no fingerprint is
    // pending.
    if (!edit.has(HitEdit::FingerprintPending))
        edit.set(HitEdit::WindowMatch, false);
}

} // namespace

std::size_t HitMap::hitCount() const noexcept
{
    std::size_t count = 0;
    for (const auto& lane : lanes)
        count += lane.hits.size();
    return count;
}

float HitMap::loudestStrength(int lane) const noexcept
{
    float loudest = 0.0f;
    for (const Hit& hit : hitsIn(lane))
        loudest = std::max(loudest, hit.strength);
    return loudest;
}

LaneFloors HitMap::floorsOf(int lane, std::int64_t knownUntil) const
{
    return {hitsIn(lane), threshold, rate, knownUntil};
}

std::span<const Hit> HitMap::hitsIn(int lane, Range range) const noexcept
{
    if (!core::isLane(lane) || range.empty())
        return {};
    const auto& hits = lanes[lane].hits;
    // Two lower bounds leave out a hit at the end: of hits at 100, 200 and 300, the range 100 to
    // 300 gives the first two.
    return {std::ranges::lower_bound(hits, range.start, {}, &Hit::position),
            std::ranges::lower_bound(hits, range.end, {}, &Hit::position)};
}

const Hit* HitMap::findHitAt(int lane, std::int64_t position) const noexcept
{
    if (!core::isLane(lane))
        return nullptr;
    const auto& hits = lanes[lane].hits;
    const auto found = std::ranges::lower_bound(hits, position, {}, &Hit::position);
    return found != hits.end() && found->position == position ? &*found : nullptr;
}

Hit* HitMap::findHitAt(int lane, std::int64_t position) noexcept
{
    return const_cast<Hit*>(std::as_const(*this).findHitAt(lane, position));
}

const Hit* HitMap::findNearestHit(int lane, std::int64_t position, std::int64_t maxDistance) const noexcept
{
    if (!core::isLane(lane) || maxDistance < 0)
        return nullptr;
    // Unsigned, so that no pair of positions overflows.
    const auto distance = [position](const Hit& hit) {
        return static_cast<std::uint64_t>(std::max(hit.position, position)) -
               static_cast<std::uint64_t>(std::min(hit.position, position));
    };
    const auto& hits = lanes[lane].hits;
    // Only the neighbours on either side can be nearest. The later one has to be strictly nearer,
    // so a tie goes to the earlier: from 150, hits at 100 and 200 give 100.
    const auto after = std::ranges::lower_bound(hits, position, {}, &Hit::position);
    const Hit* nearest = after != hits.begin() ? &after[-1] : nullptr;
    if (after != hits.end() && (!nearest || distance(*after) < distance(*nearest)))
        nearest = &*after;
    return nearest && distance(*nearest) <= static_cast<std::uint64_t>(maxDistance) ? nearest : nullptr;
}

int HitMap::onsetIndexAt(int lane, std::int64_t position) const noexcept
{
    if (!core::isLane(lane))
        return noOnset;
    if (const Hit* hit = findHitAt(lane, position); hit && isOnsetIndex(hit->onsetIndex))
        return hit->onsetIndex;
    // Serves positions whose hit is gone or carries no usable index.
    const auto& memory = lanes[lane].onsetMemory;
    const auto remembered = memory.find(position);
    return remembered != memory.end() ? remembered->second : noOnset;
}

std::int64_t HitMap::windowStartAt(int lane, std::int64_t position) const noexcept
{
    const int index = onsetIndexAt(lane, position);
    return index == noOnset ? noPosition : windowStartOf(position, index, factor);
}

const Hit* HitMap::findWindowMatch(const HitEdit& edit) const noexcept
{
    if (const Hit* exact = findHitAt(edit.lane, edit.position))
        return exact;
    const auto wanted = editWindowPosition(edit);
    // With no window to look for, only an edit still awaiting its fingerprint falls back on
    // nearness.
    if (wanted < 0)
        return edit.has(HitEdit::FingerprintPending) ? hitWithinReach(*this, edit) : nullptr;

    const auto tolerance = windowTolerance(rate);
    const Hit* best = nullptr;
    std::pair<std::int64_t, std::int64_t> bestDistances;
    // A hit lies up to a window's length after its window starts, so the scan covers that span,
    // widened by the tolerance on both sides. The 1 keeps the last position in.
    for (const Hit& hit : hitsIn(edit.lane, {wanted - tolerance, wanted + windowFrames(factor) + tolerance + 1})) {
        const int index = onsetIndexAt(edit.lane, hit.position);
        const std::pair distances{std::abs(windowStartOf(hit.position, index, factor) - wanted),
                                  std::abs(hit.position - edit.position)};
        // The window distance decides and the position distance breaks ties, so (2, 50) beats (3,
        // 0). A hit without an onset index has no window to compare.
        if (index != noOnset && distances.first <= tolerance && (!best || distances < bestDistances)) {
            best = &hit;
            bestDistances = distances;
        }
    }
    return best;
}

void HitMap::setOnsetIndex(int lane, std::int64_t position, int index)
{
    if (core::isLane(lane) && position >= 0 && position != unknownLength && isOnsetIndex(index))
        lanes[lane].onsetMemory[position] = index;
}

void HitMap::replaceHitsInRange(int lane, std::span<const Hit> newHits, std::uint32_t tag, Range range)
{
    if (!core::isLane(lane))
        return;
    // Copied before anything is erased, since `newHits` may be a view of this same lane.
    std::vector<Hit> incoming(newHits.begin(), newHits.end());
    auto& hits = lanes[lane].hits;
    std::erase_if(hits, [range](const Hit& hit) { return range.contains(hit.position); });

    std::ranges::stable_sort(incoming, {}, &Hit::position);
    // The sort is stable, so of several hits given for one position the first stays.
    incoming.erase(std::ranges::unique(incoming, {}, &Hit::position).begin(), incoming.end());
    // The range has been emptied by now, so a clash can only lie outside it, and there the old hit
    // wins. New hits outside the range at free positions are still added.
    std::erase_if(incoming, [&](const Hit& hit) { return findHitAt(lane, hit.position) != nullptr; });
    for (Hit& hit : incoming) {
        hit.lane = static_cast<std::uint8_t>(lane);
        hit.tag = tag;
        setOnsetIndex(lane, hit.position, hit.onsetIndex);
    }
    const auto appended = hits.insert(hits.end(), incoming.begin(), incoming.end());
    std::ranges::inplace_merge(hits, appended, {}, &Hit::position);
}

void HitMap::dropHitsUnderFloor(int lane, std::int64_t knownUntil)
{
    if (!core::isLane(lane))
        return;
    const LaneFloors floors = floorsOf(lane, knownUntil);
    std::erase_if(lanes[lane].hits, [&](const Hit& hit) { return floors.staysUnder(hit); });
}

std::uint32_t HitMap::appendEdit(HitEdit edit)
{
    edit.id = nextEditId++;
    edit.originalPosition = edit.position;
    edit.loseAnchor();
    if (isOnTrack(edit)) {
        // A change to a hit needs one within reach. Adding or plainly removing does not, and then
        // has `noPosition` as its anchor without being missing.
        if (edit.kind == HitEditKind::RemoveExact)
            anchorExactRemoval(*this, edit);
        else if (const Hit* hit = hitWithinReach(*this, edit); hit || !edit.modifiesHit())
            edit.anchorTo(positionOf(hit));
    }
    edits.push_back(edit);
    return edit.id;
}

bool HitMap::isOnTrack(const HitEdit& edit) const noexcept
{
    const bool addressesAddedHit = edit.kind == HitEditKind::Add || edit.kind == HitEditKind::RemoveExact;
    // A detected hit can lie past the track's end while its window starts before it, so edits of
    // such hits are judged by the window start.
    const auto start = addressesAddedHit ? edit.position : windowStartOf(edit.position, noOnset, factor);
    return isEnabled(edit.lane) && edit.position >= 0 && start < timelineLength && !edit.has(HitEdit::Detached);
}

void HitMap::reanchorEdits(const core::PerLane<ColumnView>& laneViews)
{
    for (HitEdit& edit : edits) {
        // Starting out lost means that every early exit below leaves the edit missing instead of
        // tied to an outdated hit.
        edit.loseAnchor();
        if (!isOnTrack(edit))
            continue;
        // Handled before `skipAnchoring` is looked at, so that flag does not hold back exact
        // removals. Settling comes first because it may move the position that anchoring then
        // looks up.
        if (edit.kind == HitEditKind::RemoveExact) {
            settleConvertedRemoval(*this, edit);
            anchorExactRemoval(*this, edit);
        } else if (edit.skipAnchoring)
            continue;
        else if (edit.modifiesHit())
            anchorModification(*this, edit, laneViews[edit.lane]);
        else
            edit.anchorTo(positionOf(hitWithinReach(*this, edit)));
    }
}

void HitMap::forgetAlignments(int lane) noexcept
{
    if (!core::isLane(lane))
        return;
    // A default hit has an empty alignment; the other fields stay.
    for (Hit& hit : lanes[lane].hits)
        hit.takeAlignment(Hit{});
}

void HitMap::swapLanes(int a, int b)
{
    if (!core::isLane(a) || !core::isLane(b) || a == b)
        return;
    std::swap(lanes[a], lanes[b]);
    // Must precede the loop over the edits, where `isOnTrack` depends on which lanes are enabled.
    std::swap(laneEnabled[a], laneEnabled[b]);
    // Another drum's measure would be read as this one's: a hi-hat's openness as a tom's pitch.
    const bool measuresKept = measuresAlike(a, b);
    for (const int lane : {a, b})
        for (Hit& hit : lanes[lane].hits) {
            hit.lane = static_cast<std::uint8_t>(lane);
            if (!measuresKept)
                hit.openness = Hit::notMeasured;
        }

    for (HitEdit& edit : edits) {
        if (edit.lane != a && edit.lane != b)
            continue;
        const int from = edit.lane;
        edit.lane = static_cast<std::uint8_t>(from == a ? b : a);
        if (!measuresKept)
            moveMeasure(edit, from, edit.lane);
        // Anchors are positions and the hits moved along with the lane, so the others still hold.
        if (!isOnTrack(edit))
            edit.loseAnchor();
    }
}

} // namespace bt6::map
