/*
 * Carries out the edits of a sample set and takes them back, changing the model in place. Targets
 * are looked up afresh by uid, id, index or slot on each run, and most commands return false
 * before changing anything when their target is gone. Larger edits are built from smaller ones:
 * deleting a band runs a sample move inside it, and pruning makes a list of delete and numbering
 * parts. Each revert expects the state that its apply left, so commands must be undone in the
 * reverse of the order they ran.
 */
#include "ui/qubedit/logic/QubCommands.h"

#include "ui/qubedit/logic/DynamicsLevels.h"

#include <algorithm>
#include <numeric>

namespace bt6::ui::qubedit::logic {
namespace {

// Counts 4 bytes for each bound and 8 for each level. Bounds of 3 and 4 entries with levels of 4
// and 5 give 4 * 7 + 8 * 9 = 100.
std::uint64_t boundsCost(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b,
                         const std::vector<double>& c, const std::vector<double>& d)
{
    return 4 * (a.size() + b.size()) + 8 * (c.size() + d.size());
}

// bands and bandIds run in parallel, so both lose the same position. The caller must pass an index
// that exists.
void eraseBandAt(QubEditModel& model, std::size_t at)
{
    model.bands.erase(model.bands.begin() + static_cast<std::ptrdiff_t>(at));
    model.bandIds.erase(model.bandIds.begin() + static_cast<std::ptrdiff_t>(at));
}

// Clamps the index to 0 through the band count, so an index past the end appends: with 3 bands, 7
// becomes 3.
void insertBandAt(QubEditModel& model, std::int32_t index, Band band)
{
    const auto at = static_cast<std::size_t>(std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(model.bands.size())));
    // The id goes in first, while the band has not yet been moved from.
    model.bandIds.insert(model.bandIds.begin() + static_cast<std::ptrdiff_t>(at), band.id);
    model.bands.insert(model.bands.begin() + static_cast<std::ptrdiff_t>(at), std::move(band));
}

// Returns a reference, so that callers can write the chosen field as well as read it.
std::int32_t& fieldOf(Sample& sample, bool isLayer)
{
    return isLayer ? sample.layer : sample.articulation;
}

std::int32_t& filterPartOf(ViewFilter& filter, bool isLayer)
{
    return isLayer ? filter.layer : filter.articulation;
}

/// Takes a live sample out of its band, changes its cell, and puts it back under the same key.
void moveCell(QubEditModel& model, Sample& sample, bool isLayer, std::int32_t delta)
{
    // Taken out while the field still has its old value, so that removal sees the cell the sample
    // was filed under.
    model.removeFromBand(sample);
    fieldOf(sample, isLayer) += delta;
    model.placeInBand(sample, sample.bandId, sample.orderKey);
}

// An empty link erases the room's entry, while a link of 0 is stored like any other value. The two
// are different states.
void setRoomLink(QubEditModel& model, std::uint64_t room, const std::optional<std::uint64_t>& link)
{
    if (link)
        model.roomLinks[room] = *link;
    else
        model.roomLinks.erase(room);
    model.touch(room);
}

} // namespace

// ---- MoveSamplesCmd.

bool MoveSamplesCmd::apply(QubEditModel& model)
{
    // Works through the list in order and skips uids that no longer resolve, so the command
    // succeeds even if some samples are gone.
    for (const SampleMove& move : moves) {
        Sample* sample = model.findSample(move.uid);
        if (sample == nullptr)
            continue;
        model.removeFromBand(*sample);
        model.placeInBand(*sample, move.toBand, move.toOrderKey);
        if (move.setsLock)
            sample->sortLock = move.lockValue;
    }
    model.touchAllBands();
    ++model.editCounter;
    return true;
}

// Puts samples back in ascending order of their old keys, not in list order. Old keys 30, 10, 20
// are handled as moves 1, 2, 0. Equal keys keep their list order because the sort is stable.
bool MoveSamplesCmd::revert(QubEditModel& model)
{
    // Indices are sorted instead of the moves themselves, so the next apply still runs in the
    // original list order.
    std::vector<std::size_t> order(moves.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return moves[a].fromOrderKey < moves[b].fromOrderKey; });
    for (const std::size_t i : order) {
        const SampleMove& move = moves[i];
        Sample* sample = model.findSample(move.uid);
        if (sample == nullptr)
            continue;
        model.removeFromBand(*sample);
        model.placeInBand(*sample, move.fromBand, move.fromOrderKey);
        // The lock is restored only where apply wrote it; other samples keep the lock they have
        // now.
        if (move.setsLock)
            sample->sortLock = move.previousLock;
    }
    model.touchAllBands();
    ++model.editCounter;
    return true;
}

// ---- Single samples.

bool AssignFieldCmd::assign(QubEditModel& model, std::int32_t value, std::uint64_t orderKey) const
{
    Sample* sample = model.findSample(uid);
    // An unknown field letter is refused here, before the sample leaves its band.
    if (sample == nullptr || (field != 'l' && field != 'a'))
        return false;
    // The sample must leave its cell before the field changes and return after it. Its band stays
    // the same; only the cell and the order key differ.
    model.removeFromBand(*sample);
    fieldOf(*sample, field == 'l') = value;
    model.placeInBand(*sample, sample->bandId, orderKey);
    model.touchBand(sample->bandId);
    model.touch(uid);
    ++model.editCounter;
    return true;
}

// Serves both directions: apply leaves `before` and arrives at `after`, and revert swaps them. The
// leaving state is updated on the way, which is why it is not const.
bool ReplaceAudioCmd::write(QubEditModel& model, AudioState& leaving, const AudioState& arriving) const
{
    Sample* sample = model.findSample(uid);
    if (sample == nullptr)
        return false;
    // A measurement may have arrived since; keep it for the way back.
    leaving.analysis = sample->analysis;
    // Must follow the line above, since it writes over the sample whose analysis was just kept.
    arriving.writeInto(*sample);
    model.updatePending(*sample);
    ++model.contentGeneration;
    ++model.structureGeneration;
    model.touchBand(sample->bandId);
    model.touch(uid);
    ++model.editCounter;
    return true;
}

// One helper writes either flag. It touches the sample but no band, and raises neither generation
// counter itself.
bool SetFlagCmd::set(QubEditModel& model, bool value) const
{
    Sample* sample = model.findSample(uid);
    if (sample == nullptr)
        return false;
    (isMute ? sample->muted : sample->soloed) = value;
    model.touch(uid);
    ++model.editCounter;
    return true;
}

bool SetSortLockCmd::set(QubEditModel& model, bool value) const
{
    Sample* sample = model.findSample(uid);
    if (sample == nullptr)
        return false;
    sample->sortLock = value;
    // Unlike the mute and solo flags, a changed lock also counts as a content change.
    ++model.contentGeneration;
    model.touch(uid);
    ++model.editCounter;
    return true;
}

// ---- Bands.

bool SetBoundsCmd::apply(QubEditModel& model)
{
    // Bounds and levels go in together, as one pair, so the model is not left with new bounds
    // beside old levels.
    model.setBounds(newBounds, newLevels);
    ++model.editCounter;
    return true;
}

bool SetBoundsCmd::revert(QubEditModel& model)
{
    model.setBounds(oldBounds, oldLevels);
    ++model.editCounter;
    return true;
}

std::uint64_t SetBoundsCmd::memoryCost() const
{
    return 104 + boundsCost(oldBounds, newBounds, oldLevels, newLevels);
}

bool RenameBandCmd::rename(QubEditModel& model, const std::string& text) const
{
    // The position is found again from the id on each run, so the rename still hits its band after
    // others were added or removed.
    const std::int32_t at = model.bandIndexOf(bandId);
    if (at < 0)
        return false;
    model.bands[static_cast<std::size_t>(at)].name = text;
    model.touchBand(bandId);
    ++model.editCounter;
    model.bandsChanged = true;
    return true;
}

bool SetDrumTypeCmd::apply(QubEditModel& model)
{
    model.drumType = newType;
    ++model.editCounter;
    return true;
}

bool SetDrumTypeCmd::revert(QubEditModel& model)
{
    model.drumType = oldType;
    ++model.editCounter;
    return true;
}

// Inserts the band before setting the bounds, so the new lists meet a model that already holds it.
// The 0.0 is only a starting level; the levels proper come with newLevels.
bool AddBandCmd::apply(QubEditModel& model)
{
    insertBandAt(model, index, Band{.id = bandId, .name = bandName, .level = 0.0});
    model.setBounds(newBounds, newLevels);
    model.structureChanged();
    return true;
}

bool AddBandCmd::revert(QubEditModel& model)
{
    const std::int32_t at = model.bandIndexOf(bandId);
    if (at < 0)
        return false;
    // The band goes without moving samples out, so edits that put samples into it must have been
    // undone first.
    eraseBandAt(model, static_cast<std::size_t>(at));
    model.setBounds(oldBounds, oldLevels);
    model.structureChanged();
    return true;
}

std::uint64_t AddBandCmd::memoryCost() const
{
    return 144 + bandName.size() + boundsCost(oldBounds, newBounds, oldLevels, newLevels);
}

// Checks the band first, because the moves would otherwise run for a deletion that then cannot
// happen.
bool DeleteBandCmd::apply(QubEditModel& model)
{
    if (model.bandIndexOf(bandId) < 0)
        return false;
    // Samples leave before the band is erased, since erasing drops the band with whatever it still
    // holds.
    moves.apply(model);
    // The position comes from the id here; the stored index serves only to put the band back.
    eraseBandAt(model, static_cast<std::size_t>(model.bandIndexOf(bandId)));
    model.setBounds(newBounds, newLevels);
    model.structureChanged();
    return true;
}

// Runs the steps the other way round: the band must exist again before the moves can place samples
// in it by id.
bool DeleteBandCmd::revert(QubEditModel& model)
{
    insertBandAt(model, index, Band{.id = bandId, .name = bandName, .level = level, .origin = origin});
    moves.revert(model);
    model.setBounds(oldBounds, oldLevels);
    model.structureChanged();
    return true;
}

std::uint64_t DeleteBandCmd::memoryCost() const
{
    // The nested moves add their own cost, so deleting a full band weighs more than deleting an
    // empty one.
    return 304 + bandName.size() + boundsCost(oldBounds, newBounds, oldLevels, newLevels) + moves.memoryCost();
}

// ---- Definitions.

bool AddDefCmd::apply(QubEditModel& model)
{
    Definition definition{.id = id, .name = defName};
    if (isLayer) {
        definition.slot = slot;
    } else {
        // With the default flags a new articulation starts as pending. After an undo, the flags
        // hold what revert saw, so a redo brings back the same numbering state.
        definition.numberPending = !wasNotPending;
        definition.numberValue = pendingValue;
    }
    definition.shown = true;
    (isLayer ? model.layers : model.articulations).push_back(std::move(definition));
    model.structureChanged();
    return true;
}

// Removes the definition only if it is still last and has the same id, because apply appends it.
bool AddDefCmd::revert(QubEditModel& model)
{
    auto& list = isLayer ? model.layers : model.articulations;
    if (!list.empty() && list.back().id == id) {
        if (!isLayer) {
            // Read before pop_back destroys the entry; the next apply builds the definition from
            // these values.
            wasNotPending = !list.back().numberPending;
            pendingValue = list.back().numberValue;
        }
        list.pop_back();
        std::int32_t& part = filterPartOf(model.viewFilter, isLayer);
        // A filter on the removed definition would point past the end. With 4 entries and a filter
        // of 3, the list shrinks to 3 and the filter becomes -1.
        if (part >= static_cast<std::int32_t>(list.size())) {
            part = -1;
            ++model.filterGeneration;
            model.touchAllBands();
        }
    }
    model.structureChanged();
    return true;
}

// Searches the articulations only and refuses an id that is not there.
bool RenameDefCmd::rename(QubEditModel& model, const std::string& text) const
{
    const auto it = std::find_if(model.articulations.begin(), model.articulations.end(),
                                 [&](const Definition& d) { return d.id == id; });
    if (it == model.articulations.end())
        return false;
    it->name = text;
    it->nameEdited = true;
    model.structureChanged();
    return true;
}

// The layer keeps its place in the list and only its flag flips, so the indices stored in samples
// stay valid.
bool ShowLayerCmd::show(QubEditModel& model, bool shown) const
{
    if (layerIndex >= model.layers.size())
        return false;
    model.layers[layerIndex].shown = shown;
    model.structureChanged();
    return true;
}

// Samples store definition indices, so those above the gap move down by one. Deleting index 2
// retires the samples on 2 and turns 3 into 2 and 4 into 3; samples on 0 and 1 need no entry.
bool DeleteDefCmd::apply(QubEditModel& model)
{
    for (const DefinitionSampleEntry& entry : entries) {
        Sample& sample = model.samples[entry.slot];
        if (entry.onDeleted)
            model.retire(sample);
        else
            moveCell(model, sample, isLayer, -1);
    }
    auto& list = isLayer ? model.layers : model.articulations;
    if (index >= 0 && static_cast<std::size_t>(index) < list.size())
        list.erase(list.begin() + index);
    std::int32_t& part = filterPartOf(model.viewFilter, isLayer);
    // The filter follows the same shift: for index 2, a filter of 2 becomes -1, 4 becomes 3, and 1
    // or -1 stays.
    if (part == index)
        part = -1;
    else if (part > index)
        --part;
    model.samplesRemoved = true;
    model.definitionsChanged = true;
    model.touchAllBands();
    model.structureChanged();
    return true;
}

bool DeleteDefCmd::revert(QubEditModel& model)
{
    auto& list = isLayer ? model.layers : model.articulations;
    // Inserts a copy of `saved`, which must survive for the next undo.
    list.insert(list.begin() + std::clamp<std::int32_t>(index, 0, static_cast<std::int32_t>(list.size())), saved);
    for (const DefinitionSampleEntry& entry : entries) {
        // Retired samples are brought back by slot, since they are not live and kept their index;
        // the others move up by one again.
        if (entry.onDeleted)
            model.revive(static_cast<std::int32_t>(entry.slot));
        else
            moveCell(model, model.samples[entry.slot], isLayer, +1);
    }
    // The whole filter is restored, as a filter reset to -1 no longer tells which index it had.
    model.viewFilter = savedFilter;
    model.samplesRemoved = true;
    model.definitionsChanged = true;
    model.touchAllBands();
    model.structureChanged();
    return true;
}

bool NumberArticulationsCmd::apply(QubEditModel& model)
{
    return number(model, newIds, false);
}

bool NumberArticulationsCmd::revert(QubEditModel& model)
{
    return number(model, oldIds, true);
}

// Writes ids by position, so all three lists must match the current count or nothing changes. With
// old ids 5, 901, new ids 5, 12 and the second pending, apply gives 5, 12 with none pending;
// revert gives 5, 901 with the second pending again and 12 as its numberValue.
bool NumberArticulationsCmd::number(QubEditModel& model, const std::vector<std::uint64_t>& ids, bool backToPending) const
{
    auto& list = model.articulations;
    if (newIds.size() != list.size() || oldIds.size() != list.size() || wasPending.size() != list.size())
        return false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].id = ids[i];
        list[i].numberPending = backToPending && wasPending[i] != 0;
        // Numbered again after an undo, it takes the same number.
        if (wasPending[i] != 0)
            list[i].numberValue = newIds[i];
    }
    model.definitionsChanged = true;
    model.touchAllBands();
    model.structureChanged();
    return true;
}

// Only the ids move; every other field stays at its position, and so do the sample indices. Going
// from 7, 8, 9 to 8, 7, 9 gives the first definition id 8 and leaves its name alone.
bool ReorderDefsCmd::setIds(QubEditModel& model, const std::vector<std::uint64_t>& ids) const
{
    auto& list = isLayer ? model.layers : model.articulations;
    if (oldIds.size() != list.size() || newIds.size() != list.size())
        return false;
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].id = ids[i];
    model.definitionsChanged = true;
    model.touchAllBands();
    model.structureChanged();
    return true;
}

// Checked for all rooms before the first link is written, so one missing room refuses the whole
// command. An empty list passes.
bool SetRoomPartnersCmd::allLive(const QubEditModel& model) const
{
    return std::ranges::all_of(changes, [&](const Change& change) { return model.isLive(change.room); });
}

bool SetRoomPartnersCmd::apply(QubEditModel& model)
{
    if (!allLive(model))
        return false;
    for (const Change& change : changes)
        setRoomLink(model, change.room, change.after);
    ++model.contentGeneration;
    ++model.editCounter;
    return true;
}

bool SetRoomPartnersCmd::revert(QubEditModel& model)
{
    if (!allLive(model))
        return false;
    // Runs backwards, so a room listed twice would end with the `before` of its first entry.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        setRoomLink(model, change->room, change->before);
    ++model.contentGeneration;
    ++model.editCounter;
    return true;
}

// Changes only the layer's override and the edit counter; an index past the end is refused.
bool SetChannelLevelCmd::set(QubEditModel& model, double level) const
{
    if (layerIndex >= model.layers.size())
        return false;
    model.layers[layerIndex].levelOverride = level;
    ++model.editCounter;
    return true;
}

// ---- Pruning.

bool PruneEmptyGroupsCmd::computeParts(QubEditModel& model)
{
    // The last band, room channel or articulation stays, so that a set never loses all of them.
    for (std::size_t at = model.bands.size(); at-- > 0 && model.bands.size() > 1;) {
        const Band& band = model.bands[at];
        // A band without any cells counts as empty too.
        const bool empty = std::all_of(band.cells.begin(), band.cells.end(),
                                       [](const auto& cell) { return cell.second.presentCount == 0; });
        if (!empty)
            continue;
        auto part = std::make_unique<DeleteBandCmd>();
        part->index = static_cast<std::int32_t>(at);
        part->bandId = band.id;
        part->bandName = band.name;
        part->level = band.level;
        part->origin = band.origin;
        // Taken from the model as the earlier parts left it, so each part records its own step and
        // not the state before the whole prune.
        part->oldBounds = model.boundaries;
        part->oldLevels = model.bandLevels;
        part->newLevels = model.bandLevels;
        part->newLevels.erase(part->newLevels.begin() + static_cast<std::ptrdiff_t>(at));
        // Bounds follow from the remaining levels, so the level list must be shortened first.
        part->newBounds = boundariesFromLevels(part->newLevels);
        // Applied at once, so the next part is built on the result. Going from the end keeps lower
        // indices valid: if bands 1 and 3 are empty, 3 goes first and 1 is still 1.
        part->apply(model);
        parts.push_back(std::move(part));
    }
    for (const bool isLayer : {true, false}) {
        // A reference to the live list, so the size check in the loop sees each deletion.
        const auto& list = isLayer ? model.layers : model.articulations;
        for (std::size_t index = list.size(); index-- > 0 && list.size() > 1;) {
            bool used = false;
            auto part = std::make_unique<DeleteDefCmd>();
            for (std::size_t slot = 0; slot < model.samples.size(); ++slot) {
                const Sample& sample = model.samples[slot];
                // Counts a slot only if its uid is live and maps to this very slot; a retired
                // sample does not keep a group alive.
                if (!model.isLive(sample.uid) ||
                    model.uidIndex.at(sample.uid) != static_cast<std::int32_t>(slot))
                    continue;
                const std::int32_t value = isLayer ? sample.layer : sample.articulation;
                used = used || value == static_cast<std::int32_t>(index);
                // Samples above are collected before it is known whether the index is used. If it
                // is, the part is dropped; if not, no sample sits on it and onDeleted is false
                // throughout.
                if (value > static_cast<std::int32_t>(index))
                    part->entries.push_back({static_cast<std::uint32_t>(slot), false});
            }
            if (used)
                continue;
            part->isLayer = isLayer;
            part->index = static_cast<std::int32_t>(index);
            // The definition and the filter are copied before apply erases the one and adjusts the
            // other.
            part->saved = (isLayer ? model.layers : model.articulations)[index];
            part->savedFilter = model.viewFilter;
            part->apply(model);
            parts.push_back(std::move(part));
        }
    }
    if (!renumbering.empty()) {
        auto part = std::make_unique<NumberArticulationsCmd>();
        bool changes = false;
        // Lists every articulation, since numbering works by position, but gives a new id only to
        // pending ones found in the map. With 900 mapped to 12, a pending 900 becomes 12 and a
        // numbered 900 stays.
        for (const Definition& articulation : model.articulations) {
            const auto mapped = renumbering.find(articulation.id);
            const std::uint64_t newId =
                articulation.numberPending && mapped != renumbering.end() ? mapped->second : articulation.id;
            part->oldIds.push_back(articulation.id);
            part->newIds.push_back(newId);
            part->wasPending.push_back(articulation.numberPending ? 1 : 0);
            changes = changes || newId != articulation.id;
        }
        if (changes) {
            part->apply(model);
            parts.push_back(std::move(part));
        }
    }
    // False when there was nothing to prune, so the history keeps no empty step.
    return !parts.empty();
}

bool PruneEmptyGroupsCmd::apply(QubEditModel& model)
{
    // Only the first apply searches for empty groups. Later ones replay the recorded parts, so a
    // redo repeats the same deletions.
    if (!computed) {
        computed = true;
        return computeParts(model);
    }
    for (auto& part : parts)
        part->apply(model);
    return true;
}

bool PruneEmptyGroupsCmd::revert(QubEditModel& model)
{
    // Last part first, because each one's indices and bounds fit the state that the parts before
    // it had left.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        (*part)->revert(model);
    return true;
}

std::uint64_t PruneEmptyGroupsCmd::memoryCost() const
{
    std::uint64_t cost = 56;
    for (const auto& part : parts)
        cost += part->memoryCost();
    return cost;
}

// ---- Samples.

bool AddSampleCmd::apply(QubEditModel& model)
{
    // Only the first apply appends. A redo reuses the slot, so slots recorded in other commands
    // still point at the same samples.
    if (slot < 0) {
        slot = static_cast<std::int32_t>(model.samples.size());
        record.sourceIndex = slot;
        model.samples.push_back(record);
    }
    model.uidIndex[record.uid] = slot;
    // Taken after push_back, which may move the vector's storage.
    Sample& sample = model.samples[static_cast<std::size_t>(slot)];
    sample = record;
    model.placeInBand(sample, record.bandId, record.orderKey);
    model.maxUid = std::max(model.maxUid, record.uid);
    ++model.liveSampleCount;
    // Keeps the next uid above this one: adding uid 41 makes it at least 42.
    model.nextUid = std::max(model.nextUid, record.uid + 1);
    model.touchBand(record.bandId);
    ++model.structureGeneration;
    ++model.editCounter;
    return true;
}

bool AddSampleCmd::revert(QubEditModel& model)
{
    Sample* sample = model.findSample(record.uid);
    if (sample == nullptr)
        return false;
    // What changed since the add is copied into the record, because the next apply overwrites the
    // slot with it.
    record.analysis = sample->analysis;
    record.stored = sample->stored;
    // Copied before retire, so the band touched below does not depend on what retire leaves in the
    // sample.
    const std::int32_t bandId = sample->bandId;
    model.retire(*sample);
    // A sample whose audio reached a file has left it now, so the next save keeps an undo copy.
    if (record.stored)
        model.samplesRemoved = true;
    model.touchBand(bandId);
    ++model.structureGeneration;
    ++model.editCounter;
    return true;
}

// Relies on retired samples keeping their slots in the sample list, where revert looks for them. A
// uid that is no longer live is skipped.
bool RemoveSamplesCmd::apply(QubEditModel& model)
{
    model.samplesRemoved = true;
    for (const RemovedSample& entry : entries) {
        Sample* sample = model.findSample(entry.uid);
        if (sample == nullptr)
            continue;
        model.retire(*sample);
        model.touchBand(entry.bandId);
    }
    ++model.structureGeneration;
    ++model.editCounter;
    return true;
}

bool RemoveSamplesCmd::revert(QubEditModel& model)
{
    for (const RemovedSample& entry : entries) {
        // A uid listed twice left once, so it comes back once.
        if (model.isLive(entry.uid))
            continue;
        // Searches the slots themselves, since the sample is not live at this point. Its index
        // entry, its band place and the live count are then restored together, as when a sample is
        // added.
        const auto it = std::find_if(model.samples.begin(), model.samples.end(),
                                     [&](const Sample& s) { return s.uid == entry.uid; });
        if (it == model.samples.end())
            continue;
        const auto slot = static_cast<std::int32_t>(it - model.samples.begin());
        model.uidIndex[entry.uid] = slot;
        model.placeInBand(*it, entry.bandId, entry.orderKey);
        ++model.liveSampleCount;
        model.touchBand(entry.bandId);
    }
    ++model.structureGeneration;
    ++model.editCounter;
    return true;
}

} // namespace bt6::ui::qubedit::logic
