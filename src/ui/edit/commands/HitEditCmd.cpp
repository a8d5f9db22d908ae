/*
 * Carries out a hit command as an exchange in the backend's list of edits. apply() takes out
 * takenOut and puts in putIn, and revert() swaps the two. While taking out, the command updates
 * its own copies from the map, so the next exchange restores the edits as they last were. Ids are
 * filled in when an edit is first made and are given back on later rounds. A refused edit rolls
 * back the ones before it.
 */
#include "ui/edit/commands/HitEditCmd.h"

#include "ui/edit/EditViewModel.h"

#include <unordered_map>

namespace bt6::ui::edit::cmds {
namespace {

using map::HitEdit;

// Returns the id of the edit made, or 0 when the backend refused it.
EditId write(EditBackend& backend, const HitEdit& edit)
{
    using enum map::HitEditKind;
    switch (edit.kind) {
    case Remove: return backend.removeHit(edit.lane, edit.position);
    case RemoveExact: return backend.removeHitAt(edit.lane, edit.position);
    case Add: return backend.addHit(edit.lane, edit.position, edit.amount, edit.value, edit.openness, edit.articulation);
    case Move: return backend.moveHit(edit.lane, edit.position, edit.value);
    case Velocity: return backend.setHitVelocity(edit.lane, edit.position, edit.amount);
    case Choice: return backend.setHitDrum(edit.lane, edit.position, static_cast<int>(edit.value), edit.articulation);
    case NoteLength: return backend.setHitLength(edit.lane, edit.position, edit.value);
    }
    return 0;
}

/// Notes where each edit is by now: the host may have moved its audio, and the user its lane.
void takeOut(EditBackend& backend, std::span<HitEdit> edits)
{
    std::unordered_map<EditId, HitEdit*> byId;
    std::vector<EditId> ids;
    for (auto& edit : edits)
        byId[ids.emplace_back(edit.id)] = &edit;
    // The copies must be refreshed before the revert below, after which the map no longer holds
    // these edits. An edit that is not in the map keeps what was last noted.
    for (const auto& current : backend.hitMap().edits)
        if (const auto found = byId.find(current.id); found != byId.end())
            *found->second = current;
    backend.revertEdits(ids);
}

/// All or none.
bool putBack(EditBackend& backend, std::span<HitEdit> edits)
{
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const auto id = write(backend, edits[i]);
        if (id == 0) {
            // If the third of five edits is refused, the first two are taken out again and the
            // last two were never written.
            takeOut(backend, edits.first(i));
            return false;
        }
        // On the first round the new id is kept. Later the backend made a fresh id, which is
        // exchanged for the old one so that other steps still find the edit.
        if (edits[i].id == 0)
            edits[i].id = id;
        else
            backend.restoreEditId(id, edits[i].id);
    }
    return true;
}

bool exchange(EditViewModel& model, std::span<HitEdit> leaving, std::span<HitEdit> coming)
{
    auto& backend = model.backend();
    backend.beginBatch();
    // Old edits leave before the new ones come, since both may concern the same hit.
    takeOut(backend, leaving);
    const bool done = putBack(backend, coming);
    if (!done)
        putBack(backend, leaving);
    backend.endBatch();
    model.flushChanges();
    return done;
}

} // namespace

HitEditCmd::Basis HitEditCmd::basisOf(const EditBackend& backend)
{
    const auto& map = backend.hitMap();
    return {&map, map.rate, backend.featureGeneration()};
}

void HitEditCmd::followReference(EditViewModel& model)
{
    if (!reference || model.mode() == ViewMode::Kit)
        return;
    const auto& backend = model.backend();
    const auto& map = backend.hitMap();
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto* hit = map.findHitAt(lane, reference->key.position);
        // Position alone could match a different hit on another lane, so the window's start has to
        // agree too, and the lane must be enabled.
        if (hit == nullptr || !map.isEnabled(lane) || hit->windowStart(backend.decimation()) != reference->onset)
            continue;
        const auto from = std::exchange(reference->key.lane, lane);
        // Edits of other lanes stay where they are; those of the reference's former lane go with
        // it. If no lane matches, nothing is changed.
        for (auto& edit : putIn)
            if (edit.lane == from)
                edit.lane = static_cast<std::uint8_t>(lane);
        return;
    }
}

bool HitEditCmd::apply(EditViewModel& model)
{
    if (basis && *basis != basisOf(model.backend()))
        return false;
    // Must run before the exchange, because it rewrites the lanes of the edits about to be put in.
    followReference(model);
    if (!exchange(model, takenOut, putIn))
        return false;
    if (!selectionAfter.empty())
        model.setSelectionKeys(selectionAfter);
    return true;
}

bool HitEditCmd::revert(EditViewModel& model)
{
    if (basis && *basis != basisOf(model.backend()))
        return false;
    // The same exchange with the lists swapped.
    if (!exchange(model, putIn, takenOut))
        return false;
    // With one hit or none in the selection, the hit nearest to the earlier selection is chosen,
    // as the exact one may have moved.
    if (selectionAfter.size() > 1)
        model.setSelectionKeys(selectionAfter);
    else
        model.selectNearestHit(selectionBefore);
    return true;
}

std::unique_ptr<EditCmdBase> HitEditCmd::mergeWith(const EditCmdBase& later) const
{
    const auto* next = dynamic_cast<const HitEditCmd*>(&later);
    // A change tied to an analysis stays a step of its own, because a merged command has just one
    // basis.
    if (next == nullptr || basis || next->basis)
        return nullptr;

    // What this one made and the next took out again was never there.
    auto merged = std::make_unique<HitEditCmd>(*this);
    // If this command made edit 7 and the next replaced it by 9, the merged one puts in 9 alone.
    // An edit the next took out that was not made here existed before, so it has to come back on
    // undo.
    for (const auto& edit : next->takenOut)
        if (std::erase_if(merged->putIn, [&edit](const HitEdit& made) { return made.id == edit.id; }) == 0)
            merged->takenOut.push_back(edit);
    merged->putIn.insert(merged->putIn.end(), next->putIn.begin(), next->putIn.end());
    merged->selectionAfter = next->selectionAfter;
    return merged;
}

} // namespace bt6::ui::edit::cmds
