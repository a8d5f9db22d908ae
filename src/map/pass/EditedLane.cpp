/*
 * Turns one lane's stored hits into the list that sounds. The hits are copied into working
 * records, the edits are applied to these in the map's order, and then weak and removed hits are
 * dropped and the rest sorted by position. Only with a window are duplicates thinned out
 * afterwards. Records of detected hits point back into the map, so its hit storage must stay in
 * place while the result is in use.
 */
#include "map/pass/EditedLane.h"

#include "map/pass/Duplicates.h"

#include <utility>

namespace bt6::map {
namespace {

// Clamped before the cast: a negative value becomes 0, and one beyond the range of int becomes the
// largest int.
int optionValueOf(const HitEdit& edit) noexcept
{
    return static_cast<int>(std::clamp<std::int64_t>(edit.value, 0, std::numeric_limits<int>::max()));
}

LaneHit detectedHit(Hit& hit) noexcept
{
    return {.position = hit.position,
            .sourcePosition = hit.position,
            .velocity = hit.velocity,
            .strength = hit.strength,
            .lane = hit.lane,
            .captureSerial = hit.captureSerial,
            .openness = hit.openness,
            .altVelocity = hit.altVelocity,
            .onsetIndex = hit.onsetIndex,
            .source = &hit};
}

// Strength may exceed 1 but velocity may not: an amount of 1.4 gives strength 1.4 and velocity 1.
LaneHit addedHit(const HitEdit& edit) noexcept
{
    const float strength = std::max(0.0f, edit.amount);
    return {.position = edit.position,
            .sourcePosition = edit.position,
            .velocity = std::min(strength, 1.0f),
            .strength = strength,
            .added = true,
            .lane = edit.lane,
            .keep = true,
            .optionValue = optionValueOf(edit),
            .openness = edit.openness,
            .articulation = static_cast<std::int8_t>(edit.articulation),
            .editId = edit.id};
}

void modify(LaneHit& hit, const HitEdit& edit) noexcept
{
    hit.edited = true;
    if (edit.kind == HitEditKind::Move) {
        // Counted from the edit's own position, not from where the hit is now, so a second move
        // replaces the first instead of adding to it. An edit at 1000 with value -30 puts the hit
        // at 970.
        hit.position = edit.position + edit.value;
    } else if (edit.kind == HitEditKind::Velocity) {
        hit.strength = std::max(0.0f, edit.amount);
        hit.velocity = std::min(hit.strength, 1.0f);
        // `SampleChooser` prefers a positive `altVelocity` when levels are matched, so a value
        // left here could override the edited strength.
        hit.altVelocity = 0.0f;
    } else if (edit.kind == HitEditKind::Choice) {
        hit.sampleOverride = static_cast<int>(edit.value);
        hit.articulation = static_cast<std::int8_t>(edit.articulation);
    } else {
        hit.optionValue = optionValueOf(edit);
    }
}

/// A lane's hits while the edits are applied to them, one after the other.
class WorkingLane {
public:
    WorkingLane(std::span<Hit> hits, std::int64_t removalReach) : reach(removalReach)
    {
        detected.reserve(hits.size());
        std::ranges::transform(hits, std::back_inserter(detected), detectedHit);
    }

    void apply(const HitEdit& edit)
    {
        if (edit.kind == HitEditKind::Add) {
            added.push_back(addedHit(edit));
        } else if (edit.kind == HitEditKind::Remove) {
            // Reaches detected hits on both sides of the position, but added hits only at exactly
            // that position.
            remove(detectedNear(edit.position, reach));
            removeAddedAt(edit.position);
        } else if (edit.kind == HitEditKind::RemoveExact && edit.anchor == noPosition) {
            removeAddedAt(edit.position);
        } else if (edit.kind == HitEditKind::RemoveExact) {
            remove(detectedNear(edit.anchor, 0));
        } else if (edit.modifiesHit() && edit.anchor >= 0) {
            for (LaneHit& hit : detectedNear(edit.anchor, 0))
                modify(hit, edit);
        }
    }

    std::vector<LaneHit> detected; ///< by source position
    std::vector<LaneHit> added;
    int removals = 0;

private:
    // Both ends are included: position 1000 with distance 50 covers 950 to 1050, and distance 0
    // finds every hit at that very position, or none. The binary search needs `detected` in order
    // of source position, which holds during the edits because a move changes only `position`.
    std::span<LaneHit> detectedNear(std::int64_t position, std::int64_t distance) noexcept
    {
        return {std::ranges::lower_bound(detected, position - distance, {}, &LaneHit::sourcePosition),
                std::ranges::upper_bound(detected, position + distance, {}, &LaneHit::sourcePosition)};
    }

    void remove(std::span<LaneHit> hits) noexcept
    {
        // A hit that several edits remove is counted once.
        for (LaneHit& hit : hits)
            removals += std::exchange(hit.removed, true) ? 0 : 1;
    }

    void removeAddedAt(std::int64_t position) noexcept
    {
        for (LaneHit& hit : added)
            if (hit.sourcePosition == position)
                remove({&hit, 1});
    }

    std::int64_t reach;
};

std::vector<LaneHit> applyEdits(HitMap& map, int lane, PassStats& stats)
{
    WorkingLane working(map.lanes[lane].hits, editReach(map.rate));
    for (const HitEdit& edit : map.edits)
        if (edit.lane == lane && !edit.anchorMissing)
            working.apply(edit);

    stats.editRemoved[lane] = working.removals;
    stats.editAdded[lane] = static_cast<int>(working.added.size());
    // Ends the order by source position that `detectedNear` relies on, so it must come after the
    // last edit.
    working.detected.insert(working.detected.end(), working.added.begin(), working.added.end());
    return std::move(working.detected);
}

} // namespace

EditedLane editLane(HitMap& map, int lane, const std::optional<DedupWindow>& window, PassStats& stats,
                    std::int64_t knownUntil)
{
    EditedLane edited{applyEdits(map, lane, stats), {}};
    auto& hits = edited.hits;

    // In flam mode removed hits stay in the list until `suppressDuplicates` has run, so that they
    // can still shadow their repeats.
    const bool keepRemoved = window && window->flam;
    const LaneFloors floors = map.floorsOf(lane, knownUntil);
    std::erase_if(hits, [&](const LaneHit& hit) {
        const bool tooWeak = !hit.keep && hit.strength < floors.at(hit.position, hit.strength);
        // A weak hit that an edit removed is already in the removal count, so it is not counted
        // again here.
        stats.belowThreshold[lane] += tooWeak && !hit.removed ? 1 : 0;
        return tooWeak || (hit.removed && !keepRemoved);
    });
    // Moves and appended hits have broken the order. At equal positions, detected hits stay ahead
    // of added ones.
    std::ranges::stable_sort(hits, {}, &LaneHit::position);
    if (!window)
        return edited;

    stats.duplicates[lane] = suppressDuplicates(hits, *window, &edited.flams);
    // The removed hits have done their shadowing; they go before the next step, so none of them
    // can displace a hit there.
    std::erase_if(hits, [](const LaneHit& hit) { return hit.removed; });
    stats.duplicates[lane] += yieldToMovedHits(hits, *window);

    stats.flamCount[lane] = static_cast<int>(edited.flams.size());
    for (const LaneHit& flam : edited.flams)
        stats.flamPositions[lane].push_back(flam.sourcePosition);
    std::ranges::sort(stats.flamPositions[lane]);
    return edited;
}

} // namespace bt6::map
