/*
 * Plans a change of hits as edits to take out and edits to put in, and hands the plan over in
 * perform(). The read lock is held from construction until the object goes, because lookups return
 * pointers into the map's list of edits. Lookups see the map as it is, not what is already
 * planned, so altering one hit twice in a plan would start both times from the same old edit.
 * perform() gives the command away, so it comes last and once.
 */
#include "ui/edit/commands/HitChange.h"

#include "ui/edit/EditViewModel.h"

namespace bt6::ui::edit {
namespace {

using map::HitEdit;
using enum map::HitEditKind;

HitKey keyOf(const HitEdit& edit) noexcept
{
    return {edit.lane, edit.position};
}

/// The host may have moved the edit since it was made.
bool addresses(const HitEdit& edit, HitKey key) noexcept
{
    return edit.lane == key.lane && (edit.position == key.position || edit.originalPosition == key.position);
}

} // namespace

HitChange::HitChange(EditViewModel& viewModel, const char* step)
    : model(viewModel), stepName(step), reading(viewModel.backend().lockReads()),
      command(std::make_unique<cmds::HitEditCmd>(step))
{}

void HitChange::holdOnlyOnThisMap()
{
    command->basis = cmds::HitEditCmd::basisOf(model.backend());
}

void HitChange::followHit(HitKey key)
{
    // If no hit is found at the key, the command simply has no reference and stays on its lane.
    if (const auto* hit = model.backend().hitMap().findHitAt(key.lane, key.position))
        command->reference = cmds::HitEditCmd::Reference{key, hit->windowStart(model.backend().decimation())};
}

void HitChange::nameCommand(std::string name)
{
    command->title = std::move(name);
}

void HitChange::add(HitKey key, float velocity)
{
    auto& edit = put(Add, key);
    edit.amount = velocity;
    edit.openness = model.backend().estimateArticulation(key.lane, key.position);
}

void HitChange::remove(const logic::LaneHit& hit)
{
    // A hit that is removed already needs no second removal.
    if (!hit.removed)
        put(hit.added ? RemoveExact : Remove, hit.key);
}

void HitChange::removeExactly(HitKey key)
{
    put(RemoveExact, key);
}

void HitChange::takeOut(const HitEdit& edit)
{
    command->takenOut.push_back(edit);
}

// An added hit gets a new key when it moves, as its edit holds its position. A detected hit keeps
// its key, and the shift adds up in its move edit: 30 from before and 20 now give 50.
HitKey HitChange::alter(const logic::LaneHit& hit, std::int64_t shift, std::optional<float> velocity)
{
    if (hit.added) {
        // Positions stop at 0: a hit at 100 shifted by -300 lands on 0, or on the next free
        // position after it.
        const auto to = firstFreeKey(hit.key, std::max<std::int64_t>(hit.key.position + shift, 0));
        if (to != hit.key || velocity.value_or(hit.velocity) != hit.velocity)
            replaceAdded(hit.key, to).amount = velocity.value_or(hit.velocity);
        return to;
    }

    if (shift != 0)
        replace(Move, keyOfMove(hit.key)).value += shift;
    if (velocity)
        replace(Velocity, hit.key).amount = *velocity;
    return hit.key;
}

void HitChange::chooseDrum(const logic::LaneHit& hit, int drumClass)
{
    const auto wanted = drumClass < 0 ? HitEdit::noArticulation : static_cast<std::uint8_t>(drumClass);
    const auto* prior = lastEdit(hit.added ? Add : Choice, hit.key);
    // In a choice edit a value other than 0 is a pinned sample. Added hits are left out, as they
    // are never pinned.
    const bool pinned = !hit.added && prior != nullptr && prior->value != 0;
    // The same class again is no change, and no earlier edit means the automatic class. A pinned
    // hit goes on even then, because choosing a class has to drop the pin.
    if (!pinned && wanted == (prior != nullptr ? prior->articulation : HitEdit::noArticulation))
        return;

    auto& edit = hit.added ? replaceAdded(hit.key, hit.key) : replace(Choice, hit.key);
    edit.articulation = wanted;
    // replace() has copied the old pin along with the rest, so it must be cleared here.
    if (pinned)
        edit.value = 0;
}

void HitChange::pinSample(const logic::LaneHit& hit, int sampleNumber)
{
    const auto* prior = lastEdit(Choice, hit.key);
    const std::int64_t current = prior != nullptr ? prior->value : 0;
    // Without an earlier choice the current number is 0, so asking for the automatic sample then
    // adds no edit.
    if (hit.added || sampleNumber < 0 || sampleNumber == current)
        return;
    replace(Choice, hit.key).value = sampleNumber;
}

bool HitChange::perform(std::vector<HitKey> selectionAfter, bool newStep)
{
    if (command->empty())
        return false;
    command->selectionAfter = std::move(selectionAfter);
    return model.perform(std::move(command), newStep, stepName);
}

const HitEdit* HitChange::lastEdit(map::HitEditKind kind, HitKey key) const
{
    const auto& edits = model.backend().hitMap().edits;
    // Searched from the end, so the latest edit of that kind wins. The pointer holds as long as
    // the map's list is unchanged, which the read lock is there for.
    const auto found = std::find_if(edits.rbegin(), edits.rend(),
                                    [=](const HitEdit& edit) { return edit.kind == kind && keyOf(edit) == key; });
    return found != edits.rend() ? &*found : nullptr;
}

HitEdit& HitChange::put(map::HitEditKind kind, HitKey key)
{
    // The reference is good only until the next edit is put in, as the vector may then move its
    // elements.
    return command->putIn.emplace_back(HitEdit{.kind = kind, .lane = static_cast<std::uint8_t>(key.lane), .position = key.position});
}

/// The new edit starts with the values of the one that it replaces.
HitEdit& HitChange::replace(map::HitEditKind kind, HitKey key)
{
    auto& edit = put(kind, key);
    if (const auto* prior = lastEdit(kind, key)) {
        takeOut(*prior);
        edit = *prior;
        // Id 0 marks an edit still to be made, so the new one gets its own id instead of taking
        // that of the edit it replaces.
        edit.id = 0;
    }
    return edit;
}

/// A removal of the hit goes with it.
HitEdit& HitChange::replaceAdded(HitKey from, HitKey to)
{
    // An index instead of a reference, because removeExactly() below may grow putIn and leave the
    // reference dangling.
    const auto index = command->putIn.size();
    auto& added = replace(Add, from);
    added.position = to.position;
    if (to != from)
        added.openness = model.backend().estimateArticulation(to.lane, to.position);

    const auto takenBefore = command->takenOut.size();
    for (const auto& edit : model.backend().hitMap().edits)
        if (edit.kind == RemoveExact && !edit.anchorMissing && edit.anchor == map::noPosition && addresses(edit, from))
            takeOut(edit);
    // However many removals were taken out at the old place, one at the new place stands for them,
    // so a removed hit stays removed after it moves.
    if (command->takenOut.size() > takenBefore)
        removeExactly(to);
    return command->putIn[index];
}

/// A move that has found its hit again after a new detection still counts from where it was made.
HitKey HitChange::keyOfMove(HitKey key) const
{
    // If a move made at 1000 is now anchored to a hit at 1010, the key for 1010 gives back the one
    // for 1000, under which lastEdit() finds the move.
    for (const auto& edit : model.backend().hitMap().edits)
        if (edit.kind == Move && edit.lane == key.lane && !edit.anchorMissing && edit.anchor == key.position)
            return keyOf(edit);
    return key;
}

HitKey HitChange::firstFreeKey(HitKey own, std::int64_t position) const
{
    HitKey key{own.lane, position};
    // The hit's own key counts as free, or a hit that stays put would step aside for itself. With
    // 500 and 501 taken by others, 500 becomes 502.
    while (key != own && model.hitAt(key) != nullptr)
        ++key.position;
    return key;
}

} // namespace bt6::ui::edit
