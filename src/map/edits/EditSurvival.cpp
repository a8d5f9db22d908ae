/*
 * Decides which edits outlive a new detection, counts what is lost and carries the survivors
 * across. The count and the copy share one rule, so the numbers shown match what is kept.
 * keepModifyingEdits has to read the map while it still holds its old edits and onset indexes;
 * restoreInto then writes them back.
 */
#include "map/edits/EditSurvival.h"

#include "map/edits/SourceBinding.h"

namespace bt6::map {
namespace {

bool isRemoval(const HitEdit& edit) noexcept
{
    return edit.kind == HitEditKind::Remove || edit.kind == HitEditKind::RemoveExact;
}

bool isAtSamePlace(const HitEdit& a, const HitEdit& b) noexcept
{
    return a.lane == b.lane && a.position == b.position;
}

// A lane change is a Remove directly followed by an Add in another lane, known by consecutive ids:
// Remove 7 in lane 2 and Add 8 in lane 3.
bool isLaneChange(const HitMap& map, const HitEdit& add) noexcept
{
    const auto before = std::ranges::find(map.edits, add.id - 1, &HitEdit::id);
    return before != map.edits.end() && before->kind == HitEditKind::Remove && before->lane != add.lane;
}

bool survives(const HitMap& map, const HitEdit& edit) noexcept
{
    if (edit.kind == HitEditKind::Add)
        return isLaneChange(map, edit);
    // Removing an added hit makes sense only while that Add survives, so the removal shares its
    // fate.
    if (const HitEdit* add = addedHitEditFor(map, edit))
        return isLaneChange(map, *add);
    return edit.kind != HitEditKind::RemoveExact;
}

bool wasRemovedAgain(const HitMap& map, const HitEdit& add) noexcept
{
    return std::ranges::any_of(map.edits, [&](const HitEdit& edit) {
        return isRemoval(edit) && isAtSamePlace(edit, add) && edit.id > add.id;
    });
}

} // namespace

// Finds the newest Add before the removal at exactly the same place. With Adds 3 and 9 and removal
// 6, it is 3. Null means that the edit is no removal or removes a hit that was not added by hand.
const HitEdit* addedHitEditFor(const HitMap& map, const HitEdit& edit) noexcept
{
    if (!isRemoval(edit))
        return nullptr;
    const HitEdit* latest = nullptr;
    for (const HitEdit& add : map.edits)
        if (add.kind == HitEditKind::Add && isAtSamePlace(add, edit) && add.id < edit.id &&
            (latest == nullptr || add.id > latest->id))
            latest = &add;
    return latest;
}

RedetectLoss redetectLoss(const HitMap& map, bool keepEdits)
{
    RedetectLoss loss;
    for (const HitEdit& edit : map.edits) {
        // An Add that was later removed counts as no loss, and neither does its removal, as the
        // pair left nothing in the map.
        if (keepEdits && survives(map, edit))
            ++loss.changesKept;
        else if (edit.kind == HitEditKind::Add)
            loss.addedCleared += wasRemovedAgain(map, edit) ? 0 : 1;
        else if (addedHitEditFor(map, edit) == nullptr)
            ++(edit.kind == HitEditKind::RemoveExact ? loss.similarRestored : loss.changesCleared);
    }
    return loss;
}

SurvivingEdits keepModifyingEdits(const HitMap& map, MapKind kind)
{
    SurvivingEdits survivors;
    for (HitEdit edit : map.edits) {
        if (!survives(map, edit))
            continue;
        // The old anchor is let go, since the hits are about to be detected anew.
        edit.anchorTo(noPosition);
        if (edit.modifiesHit())
            awaitRedetectedHit(edit, kind);
        else if (edit.kind == HitEditKind::Remove)
            edit.set(HitEdit::WindowMatch);
        survivors.edits.push_back(edit);

        // The comparison relies on the order of the HitEditKind values. Kit edits carry their
        // onset whatever their kind.
        const bool needsOnset = kind == MapKind::Kit || edit.kind > HitEditKind::Add;
        if (const int onsetIndex = map.onsetIndexAt(edit.lane, edit.position); needsOnset && onsetIndex != noOnset)
            survivors.onsets.push_back({edit.lane, edit.position, onsetIndex});
    }
    return survivors;
}

void SurvivingEdits::restoreInto(HitMap& map) const
{
    // Replaces the map's whole edit list instead of merging into it.
    map.edits = edits;
    for (const auto& [lane, position, index] : onsets)
        map.setOnsetIndex(lane, position, index);
}

} // namespace bt6::map
