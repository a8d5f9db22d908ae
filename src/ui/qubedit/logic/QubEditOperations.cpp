/*
 * Turns each edit of the sample set into at most one undoable command. An edit method checks its
 * arguments, compares the request with the current state and returns false when nothing would
 * change. Otherwise it fills a command with the old and new values and passes it to `execute`,
 * which hands it to the history sink or to the model's own history, where it is applied and kept
 * for undo. The edit methods leave the set itself to the command and at most draw fresh ids and
 * order keys beforehand. Samples are removed only from `uidIndex`, so code that walks `samples`
 * must check that a slot is live.
 */
#include "rooms/Review.h"
#include "ui/qubedit/logic/DynamicsLevels.h"
#include "ui/qubedit/logic/NameRules.h"
#include "ui/qubedit/logic/QubCommands.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit::logic {
namespace {

// Guards the index casts in the edits below: a negative position, such as the -1 that stands for
// none, is refused as well as one past the end.
bool inRange(std::int32_t position, std::size_t count)
{
    return position >= 0 && static_cast<std::size_t>(position) < count;
}

// Gives 0 for an empty list, so callers that add 1 start at id 1 and otherwise get an id no entry
// of the list has.
std::uint64_t largestId(const std::vector<Definition>& list)
{
    std::uint64_t largest = 0;
    for (const Definition& definition : list)
        largest = std::max(largest, definition.id);
    return largest;
}

/// New levels for new boundaries; the boundaries move only when no exact solution exists.
void solveInto(std::vector<std::int32_t>& boundaries, std::vector<double>& levels)
{
    LevelSolution solution = solveLevels(boundaries);
    levels = std::move(solution.levels);
    // An inexact solution's levels belong to the solver's own boundaries, so both must be taken
    // together; keeping the requested boundaries would leave them out of step with the levels.
    if (!solution.exact)
        boundaries = std::move(solution.boundaries);
}

} // namespace

// ---- History.

bool QubEditHistory::perform(std::unique_ptr<QubCmd> command, QubEditModel& model)
{
    // A null command or one whose `apply` returns false leaves both stacks as they were, so a
    // failed edit does not cost the user the redo steps.
    if (!command || !command->apply(model))
        return false;
    // Read before the push, because the move leaves `command` null. The figure is stored with the
    // entry, so `trim` adds up stored numbers and does not ask the commands again.
    const std::uint64_t cost = command->memoryCost();
    undo.push_back({std::move(command), cost});
    // The undone steps were recorded against a state that this new command has just changed, so
    // they can no longer be replayed.
    redo.clear();
    trim();
    return true;
}

// Drops the oldest steps until both limits hold, summing the costs afresh after each removal. With
// costs 5, 3 and 4 and a byte limit of 8, the total of 12 drops the 5 and the remaining 7 fits.
void QubEditHistory::trim()
{
    for (;;) {
        std::uint64_t total = 0;
        for (const Entry& entry : undo)
            total += entry.cost;
        // The size test keeps the latest step undoable even when that step alone costs more than
        // `maxCostBytes`.
        if (undo.size() > maxEntries || (total > maxCostBytes && undo.size() > 1))
            undo.erase(undo.begin());
        else
            return;
    }
}

void QubEditHistory::clear()
{
    undo.clear();
    redo.clear();
}

// The single way for edits to reach the history. While `historySink` is set it receives the
// command and `history` gets nothing from here; the sink is given the model so that it can apply
// the command itself.
bool QubEditModel::execute(std::unique_ptr<QubCmd> command)
{
    ++editCounter;
    if (historySink != nullptr)
        return historySink->perform(std::move(command), *this);
    return history.perform(std::move(command), *this);
}

// ---- Samples.

bool QubEditModel::moveSamplesToBand(const std::vector<std::uint64_t>& uids, std::int32_t bandPosition)
{
    if (!inRange(bandPosition, bands.size()))
        return false;
    // `bandIds` runs parallel to `bands`, which is why a position checked against `bands` may
    // index it. Commands store the id and not the position, since positions shift when bands are
    // added or deleted.
    const std::int32_t target = bandIds[static_cast<std::size_t>(bandPosition)];
    auto command = std::make_unique<MoveSamplesCmd>();
    for (const std::uint64_t uid : uids) {
        const Sample* sample = findSample(uid);
        // Unknown uids and samples already in the target band are skipped, so a mixed selection
        // still moves the rest.
        if (sample == nullptr || sample->bandId == target)
            continue;
        // Fresh keys are handed out in the order of `uids`, so the moved samples keep that order
        // among themselves. A move by hand also sets the sort lock, and the previous lock is
        // recorded next to it because it may already have been on.
        command->moves.push_back({.uid = uid,
                                  .fromBand = sample->bandId,
                                  .fromOrderKey = sample->orderKey,
                                  .toBand = target,
                                  .toOrderKey = nextOrderKey++,
                                  .previousLock = sample->sortLock,
                                  .lockValue = true,
                                  .setsLock = true});
    }
    if (command->moves.empty())
        return false;
    return execute(std::move(command));
}

bool QubEditModel::setSampleMuted(std::uint64_t uid, bool muted)
{
    return setSampleFlag(uid, true, muted);
}

bool QubEditModel::setSampleSoloed(std::uint64_t uid, bool soloed)
{
    return setSampleFlag(uid, false, soloed);
}

// Mute and solo share one command type; `isMute` picks the field both for the comparison here and
// for the command.
bool QubEditModel::setSampleFlag(std::uint64_t uid, bool isMute, bool value)
{
    const Sample* sample = findSample(uid);
    if (sample == nullptr)
        return false;
    const bool current = isMute ? sample->muted : sample->soloed;
    if (current == value)
        return false;
    auto command = std::make_unique<SetFlagCmd>();
    command->uid = uid;
    command->isMute = isMute;
    command->oldValue = current;
    command->newValue = value;
    return execute(std::move(command));
}

// Only the band position is checked here, so the caller must supply `layer` and `articulation` as
// valid indices into their lists. The uid and the order key are drawn after that check, so a
// refused call uses up neither.
bool QubEditModel::addNewSample(const NewSample& description)
{
    if (!inRange(description.bandPosition, bands.size()))
        return false;
    auto command = std::make_unique<AddSampleCmd>();
    Sample& record = command->record;
    record.uid = nextUid++;
    record.name = description.name;
    record.layer = description.layer;
    record.articulation = description.articulation;
    record.bandId = bandIds[static_cast<std::size_t>(description.bandPosition)];
    record.orderKey = nextOrderKey++;
    record.rms = description.rms;
    record.peak = description.peak;
    record.analysis = description.analysis;
    record.plainHash = description.plainHash;
    record.sortLock = description.sortLock;
    record.stored = description.stored;
    record.roomPartners = description.roomPartners;
    record.sampleRate = description.sampleRate;
    record.bits = description.bits;
    record.channels = description.channels;
    record.frames = description.frames;
    record.playStart = 0;
    record.playEnd = description.frames;
    // The span may be empty while the audio is held elsewhere, so the larger of its byte size and
    // the stated size is used. A span of 1000 floats counts as 4000 bytes unless `audioBytes` is
    // higher.
    command->audioBytes = std::max<std::uint64_t>(description.audio.size_bytes(), description.audioBytes);
    return execute(std::move(command));
}

bool QubEditModel::replaceAudio(std::uint64_t uid, const AudioState& after)
{
    const Sample* sample = findSample(uid);
    if (sample == nullptr || after.frames == 0)
        return false;
    // With 1000 frames, a `playStart` of 200 and a `playEnd` of 0, the range becomes 200 to 1000.
    // The same call with a start of 1000 is refused, because the range must hold at least one
    // frame.
    const std::uint64_t end = after.playEnd == 0 ? after.frames : after.playEnd;
    if (!(after.playStart < end && end <= after.frames))
        return false;
    auto command = std::make_unique<ReplaceAudioCmd>();
    command->uid = uid;
    command->before = AudioState::of(*sample);
    command->after = after;
    // The command gets the resolved end, so the 0 shorthand never reaches a sample through it.
    command->after.playEnd = end;
    return execute(std::move(command));
}

// Runs as a replacement of the audio state by itself with a new range, which gives it the range
// check and the undo step of `replaceAudio`.
bool QubEditModel::setPlayBounds(std::uint64_t uid, std::uint64_t start, std::uint64_t end)
{
    const Sample* sample = findSample(uid);
    if (sample == nullptr || (start == sample->playStart && end == sample->playEnd))
        return false;
    AudioState after = AudioState::of(*sample);
    after.playStart = start;
    after.playEnd = end;
    // The old analysis described the previous range, so it is reset instead of being carried over
    // to the new one.
    after.analysis = Analysis{};
    return replaceAudio(uid, after);
}

// Moves live samples to the band that their suggestion names, as one undo step. Unlike a move by
// hand, it leaves the lock fields of each move at their defaults.
bool QubEditModel::applyAutoSort(bool sameGroupOnly)
{
    refreshIndex();
    auto command = std::make_unique<MoveSamplesCmd>();
    std::optional<std::uint64_t> group;
    for (std::size_t slot = 0; slot < samples.size(); ++slot) {
        const Sample& sample = samples[slot];
        const auto live = uidIndex.find(sample.uid);
        // A retired sample keeps its slot, so a slot counts as live only when `uidIndex` maps its
        // uid back to that very slot.
        if (live == uidIndex.end() || live->second != static_cast<std::int32_t>(slot))
            continue;
        const auto suggestion = sortSuggestions.find(sample.uid);
        if (suggestion == sortSuggestions.end() || !suggestion->second.apply)
            continue;
        if (sameGroupOnly) {
            const auto head = pairGroups.find(sample.uid);
            // A sample without an entry in `pairGroups` forms a group of its own, named by its
            // uid. The first live sample in slot order with a suggestion to apply decides the
            // group, and samples of other groups are then passed over.
            const std::uint64_t own = head == pairGroups.end() ? sample.uid : head->second;
            if (!group)
                group = own;
            else if (*group != own)
                continue;
        }
        if (!inRange(suggestion->second.bandPosition, bands.size()))
            continue;
        const std::int32_t target = bandIds[static_cast<std::size_t>(suggestion->second.bandPosition)];
        if (target == sample.bandId)
            continue;
        command->moves.push_back({.uid = sample.uid,
                                  .fromBand = sample.bandId,
                                  .fromOrderKey = sample.orderKey,
                                  .toBand = target,
                                  .toOrderKey = nextOrderKey++});
    }
    if (command->moves.empty())
        return false;
    return execute(std::move(command));
}

// ---- Bands.

bool QubEditModel::renameBand(std::int32_t bandPosition, const std::string& text)
{
    if (!inRange(bandPosition, bands.size()))
        return false;
    // Only spaces and tabs are trimmed, and only a first letter from a to z is raised. "  loud\t"
    // becomes "Loud", and since the comparison with the current name comes last, typing "loud"
    // over "Loud" changes nothing.
    std::size_t first = 0, end = text.size();
    while (first < end && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (end > first && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    std::string trimmed = text.substr(first, end - first);
    if (trimmed.empty())
        return false;
    if (trimmed[0] >= 'a' && trimmed[0] <= 'z')
        trimmed[0] = static_cast<char>(trimmed[0] - 'a' + 'A');
    const Band& band = bands[static_cast<std::size_t>(bandPosition)];
    if (trimmed == band.name)
        return false;
    auto command = std::make_unique<RenameBandCmd>();
    command->bandId = band.id;
    command->oldName = band.name;
    command->newName = std::move(trimmed);
    return execute(std::move(command));
}

// Splits the widest band in the middle. The first band of an empty set has no boundaries to solve,
// so it gets the fixed level 0.5.
bool QubEditModel::addBand()
{
    constexpr std::int32_t narrowestSplit = 12;
    auto command = std::make_unique<AddBandCmd>();
    if (bands.empty()) {
        command->index = 0;
        command->bandId = nextBandId++;
        command->newLevels = {0.5};
        return execute(std::move(command));
    }
    const auto [width, split] = widestBand(boundaries);
    if (width < narrowestSplit)
        return false;
    // Band i lies between boundaries i - 1 and i, with 0 and `boundaryScale` as the outer ends.
    // For boundaries 40 and 100 and a split of 1, the middle is 70, the boundaries become 40, 70,
    // 100 and the new band takes position 2.
    const std::int32_t lower = split == 0 ? 0 : boundaries[static_cast<std::size_t>(split - 1)];
    const std::int32_t upper =
        static_cast<std::size_t>(split) < boundaries.size() ? boundaries[static_cast<std::size_t>(split)] : boundaryScale;
    const auto middle = static_cast<std::int32_t>(std::lround((lower + upper) * 0.5));
    command->index = split + 1;
    command->oldBounds = boundaries;
    command->oldLevels = bandLevels;
    command->newBounds = boundaries;
    command->newBounds.insert(command->newBounds.begin() + split, middle);
    solveInto(command->newBounds, command->newLevels);
    command->bandId = nextBandId++;
    return execute(std::move(command));
}

// The last band cannot be deleted, because its samples need a band to go to. They move to the band
// before, or to the second band when the first is deleted.
bool QubEditModel::deleteBand(std::int32_t bandPosition)
{
    if (bands.size() < 2 || !inRange(bandPosition, bands.size()))
        return false;
    const auto at = static_cast<std::size_t>(bandPosition);
    const Band& band = bands[at];
    auto command = std::make_unique<DeleteBandCmd>();
    command->index = bandPosition;
    command->bandId = band.id;
    command->targetBandId = bandIds[at == 0 ? 1 : at - 1];
    command->bandName = band.name;
    command->level = band.level;
    command->origin = band.origin;
    // The default filter and the largest count ask for the whole band, whatever the current view
    // filter hides.
    for (const std::int32_t slot : bandSamplesFrom(at, {}, 0, ~std::uint64_t{0})) {
        const Sample& sample = samples[static_cast<std::size_t>(slot)];
        command->moves.moves.push_back({.uid = sample.uid,
                                        .fromBand = sample.bandId,
                                        .fromOrderKey = sample.orderKey,
                                        .toBand = command->targetBandId,
                                        .toOrderKey = nextOrderKey++});
    }
    command->oldBounds = boundaries;
    command->oldLevels = bandLevels;
    command->newBounds = boundaries;
    // The boundary removed is the one shared with the band that takes the samples, so that band
    // grows over the gap. With 40, 70, 100, deleting position 2 removes 70 and position 1 then
    // spans 40 to 100; deleting position 0 removes 40.
    if (!command->newBounds.empty())
        command->newBounds.erase(command->newBounds.begin() + (at == 0 ? 0 : static_cast<std::ptrdiff_t>(at - 1)));
    solveInto(command->newBounds, command->newLevels);
    return execute(std::move(command));
}

bool QubEditModel::commitBoundaryDrag()
{
    if (boundaryDrag.boundary < 0)
        return false;
    std::vector<std::int32_t> working = boundaryDrag.working;
    // Ends the drag before the comparison, so a drag that returns to its starting place is over
    // too, without an undo step.
    boundaryDrag.boundary = -1;
    if (working == boundaries)
        return false;
    auto command = std::make_unique<SetBoundsCmd>();
    command->oldBounds = boundaries;
    command->oldLevels = bandLevels;
    command->newBounds = std::move(working);
    solveInto(command->newBounds, command->newLevels);
    return execute(std::move(command));
}

// ---- Definitions.

bool QubEditModel::deleteDefinition(bool isLayer, std::uint32_t index)
{
    const auto& list = isLayer ? layers : articulations;
    if (list.size() < 2 || index >= list.size())
        return false;
    auto command = std::make_unique<DeleteDefCmd>();
    command->isLayer = isLayer;
    command->index = static_cast<std::int32_t>(index);
    command->saved = list[index];
    command->savedFilter = viewFilter;
    for (std::size_t slot = 0; slot < samples.size(); ++slot) {
        const Sample& sample = samples[slot];
        const auto live = uidIndex.find(sample.uid);
        if (live == uidIndex.end() || live->second != static_cast<std::int32_t>(slot))
            continue;
        const std::int32_t value = isLayer ? sample.layer : sample.articulation;
        // Samples refer to definitions by index, so a deletion concerns the later ones too. When
        // index 1 goes, a sample at 0 is left out, one at 1 is entered with true and one at 3 with
        // false. Slots can be stored because samples never leave `samples`.
        if (value >= static_cast<std::int32_t>(index))
            command->entries.push_back({static_cast<std::uint32_t>(slot), value == static_cast<std::int32_t>(index)});
    }
    return execute(std::move(command));
}

bool QubEditModel::addLayer(const std::string& layerName)
{
    auto command = std::make_unique<AddDefCmd>();
    command->isLayer = true;
    command->id = largestId(layers) + 1;
    command->defName = layerName.empty() ? "Layer " + std::to_string(layers.size() + 1) : layerName;
    return execute(std::move(command));
}

bool QubEditModel::addRoomChannel()
{
    const auto next = nextRoomChannel();
    if (!next)
        return false;
    const auto [room, layer] = *next;
    // An existing layer is only shown; a new one is added just when `nextRoomChannel` gives -1 for
    // the layer.
    if (layer >= 0) {
        auto command = std::make_unique<ShowLayerCmd>();
        command->layerIndex = static_cast<std::uint32_t>(layer);
        return execute(std::move(command));
    }
    auto command = std::make_unique<AddDefCmd>();
    command->isLayer = true;
    command->id = largestId(layers) + 1;
    // 64 is the ASCII code before 'A', so rooms 1, 2 and 3 are called "Room A", "Room B" and "Room
    // C".
    command->defName = std::string{"Room "} + static_cast<char>(64 + room);
    command->slot = static_cast<std::uint64_t>(room);
    return execute(std::move(command));
}

bool QubEditModel::renameArticulation(std::uint32_t index, const std::string& text)
{
    if (index >= articulations.size() || text.empty() || text == articulations[index].name)
        return false;
    auto command = std::make_unique<RenameDefCmd>();
    command->id = articulations[index].id;
    command->oldName = articulations[index].name;
    command->newName = text;
    return execute(std::move(command));
}

bool QubEditModel::addArticulation(const std::string& articulationName)
{
    auto command = std::make_unique<AddDefCmd>();
    command->isLayer = false;
    command->id = largestId(articulations) + 1;
    command->defName = articulationName.empty() ? nextArticulationName(articulations) : articulationName;
    return execute(std::move(command));
}

std::string nextArticulationName(const std::vector<Definition>& articulations)
{
    // The loop ends because a finite list cannot use every number. With two articulations, one of
    // them called "articulation 3", the result is "Articulation 4".
    for (std::size_t n = articulations.size() + 1;; ++n) {
        const std::string candidate = "Articulation " + std::to_string(n);
        const std::string folded = toLowerAscii(candidate);
        if (std::none_of(articulations.begin(), articulations.end(),
                         [&](const Definition& d) { return toLowerAscii(d.name) == folded; }))
            return candidate;
    }
}

// `moved` and `target` are list indices, not places in the displayed order. The list stays as it
// is and the new order is expressed through new ids.
bool QubEditModel::moveDefinition(bool isLayer, std::uint32_t moved, std::uint32_t target, bool after)
{
    const auto& list = isLayer ? layers : articulations;
    if (moved >= list.size() || target >= list.size() || moved == target)
        return false;
    const auto order = definitionOrder(isLayer);
    std::vector<std::int32_t> reordered;
    for (const std::int32_t i : order)
        if (i != static_cast<std::int32_t>(moved))
            reordered.push_back(i);
    auto at = std::find(reordered.begin(), reordered.end(), static_cast<std::int32_t>(target));
    if (after)
        ++at;
    reordered.insert(at, static_cast<std::int32_t>(moved));
    if (reordered == order)
        return false;
    auto command = std::make_unique<ReorderDefsCmd>();
    command->isLayer = isLayer;
    command->newIds.resize(list.size());
    for (const Definition& definition : list)
        command->oldIds.push_back(definition.id);
    // Each definition gets its new place, counted from 1, as its id. Moving index 0 after index 2
    // in the order 0, 1, 2 gives 1, 2, 0, so `newIds` by list index is 3, 1, 2.
    for (std::size_t p = 0; p < reordered.size(); ++p)
        command->newIds[static_cast<std::size_t>(reordered[p])] = p + 1;
    return execute(std::move(command));
}

// Scans `uidIndex` and so counts live samples only; a definition whose samples were all removed is
// unused. Each call may visit every live sample.
bool QubEditModel::definitionUsed(bool isLayer, std::size_t index) const
{
    for (const auto& [uid, slot] : uidIndex) {
        const Sample& sample = samples[static_cast<std::size_t>(slot)];
        if (static_cast<std::size_t>(isLayer ? sample.layer : sample.articulation) == index)
            return true;
    }
    return false;
}

std::vector<std::int32_t> QubEditModel::visibleDefinitions(bool isLayer, bool showAll) const
{
    const auto& list = isLayer ? layers : articulations;
    std::vector<std::int32_t> visible;
    // A definition that is not marked as shown still appears while a live sample uses it, so no
    // live sample is left without its row.
    for (const std::int32_t i : definitionOrder(isLayer))
        if (showAll || list[static_cast<std::size_t>(i)].shown || definitionUsed(isLayer, static_cast<std::size_t>(i)))
            visible.push_back(i);
    return visible;
}

bool QubEditModel::hasEmptyGroups() const
{
    for (const Band& band : bands) {
        // Presence is summed over all cells, so a band without cells counts as empty too.
        std::int32_t present = 0;
        for (const auto& [key, cell] : band.cells)
            present += cell.presentCount;
        if (present == 0)
            return true;
    }
    for (const bool isLayer : {true, false})
        for (std::size_t i = 0; i < (isLayer ? layers : articulations).size(); ++i)
            if (!definitionUsed(isLayer, i))
                return true;
    return false;
}

// Works out the final number of each used articulation, by list index; unused ones get 0. Settled
// ids go first, then wished numbers that are still free, then the lowest free ones. With a settled
// 3, pending wishes for 3 and 1 and one pending without a wish, all used and in that order, the
// result is 3, 2, 1, 4.
std::vector<std::uint64_t> QubEditModel::articulationIds() const
{
    std::vector<std::uint64_t> ids(articulations.size(), 0);
    std::vector<bool> used(articulations.size(), false);
    for (std::size_t i = 0; i < articulations.size(); ++i)
        used[i] = definitionUsed(false, i);
    std::set<std::uint64_t> taken;
    for (std::size_t i = 0; i < articulations.size(); ++i)
        if (used[i] && !articulations[i].numberPending) {
            ids[i] = articulations[i].id;
            taken.insert(ids[i]);
        }
    for (std::size_t i = 0; i < articulations.size(); ++i)
        if (used[i] && articulations[i].numberPending && articulations[i].numberValue != 0 &&
            !taken.contains(articulations[i].numberValue)) {
            ids[i] = articulations[i].numberValue;
            taken.insert(ids[i]);
        }
    std::uint64_t next = 1;
    // Goes by the displayed order and not the list order, so the automatic numbers rise in the
    // order the user sees.
    for (const std::int32_t i : definitionOrder(false)) {
        const auto at = static_cast<std::size_t>(i);
        if (!used[at] || !articulations[at].numberPending || ids[at] != 0)
            continue;
        while (taken.contains(next))
            ++next;
        ids[at] = next;
        taken.insert(next);
    }
    return ids;
}

bool QubEditModel::pairRoomSample(std::uint64_t room, std::uint64_t direct)
{
    // Only `direct` is checked for being live here; `setRoomPartners` drops an edit whose room
    // sample is not live.
    if (room == direct || (direct != 0 && !isLive(direct)))
        return false;
    // With `link` set, a `direct` of 0 is recorded as the user's choice of no partner, which
    // differs from having no entry in `roomLinks`.
    const rooms::PartnerEdit edit{.room = room, .direct = direct, .link = true};
    return setRoomPartners(std::span(&edit, 1));
}

bool QubEditModel::setRoomPartners(std::span<const rooms::PartnerEdit> edits)
{
    // The map keeps the last edit of each room sample. An empty optional means that the user's
    // pairing is taken away, so edits 5 to 8 and then 5 to 9 change nothing when `roomLinks`
    // already pairs 5 with 9.
    std::map<std::uint64_t, std::optional<std::uint64_t>> last;
    for (const rooms::PartnerEdit& edit : edits)
        if (isLive(edit.room))
            last[edit.room] = edit.link ? std::optional(edit.direct) : std::nullopt;
    auto command = std::make_unique<SetRoomPartnersCmd>();
    for (const auto& [room, after] : last) {
        std::optional<std::uint64_t> before;
        if (const auto link = roomLinks.find(room); link != roomLinks.end())
            before = link->second;
        if (before != after)
            command->changes.push_back({.room = room, .before = before, .after = after});
    }
    if (command->changes.empty())
        return false;
    return execute(std::move(command));
}

bool QubEditModel::pruneEmptyGroups()
{
    // Must come before the command runs, since the numbers depend on which articulations are in
    // use and on the pending flags cleared at the end.
    const auto ids = articulationIds();
    auto command = std::make_unique<PruneEmptyGroupsCmd>();
    bool changed = false;
    for (std::size_t i = 0; i < articulations.size(); ++i)
        if (articulations[i].numberPending && ids[i] != 0) {
            command->renumbering[articulations[i].id] = ids[i];
            // An articulation whose final number equals its id is still entered, but does not by
            // itself make the command necessary.
            changed = changed || ids[i] != articulations[i].id;
        }
    bool result = false;
    if (hasEmptyGroups() || changed)
        result = execute(std::move(command));
    // Cleared even when no command was needed: in that case each pending articulation is in use
    // and its id already is its final number.
    for (Definition& articulation : articulations)
        articulation.numberPending = false;
    return result;
}

} // namespace bt6::ui::qubedit::logic
