/*
 * Each edit checks its input against the model, records the values before and after in a command,
 * and returns what model.execute returns; no band, sample or definition changes before that call.
 * Band positions index model.bands and model.bandIds alike, while commands name bands by id. The
 * edits that change boundaries also carry old and new levels, which solveInto derives from the new
 * boundaries. Uids, band ids and order keys are drawn from counters in the model while the command
 * is built.
 */
#include "ui/qubedit/logic/SetEdits.h"

#include "rooms/Review.h"
#include "ui/qubedit/logic/DynamicsLevels.h"
#include "ui/qubedit/logic/QubCommands.h"
#include "ui/qubedit/logic/QubEditModel.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit::logic {
namespace {

// Checks the sign before the cast, since -1 as std::size_t would be a huge number. With a count of
// 0 no position passes.
bool inRange(std::int32_t position, std::size_t count)
{
    return position >= 0 && static_cast<std::size_t>(position) < count;
}

// Ids need not follow list order, so the whole list is scanned. Ids 3, 7, 5 give 7, and callers
// add 1 to get an unused 8; an empty list gives 0, so the first id is 1.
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
    // Both arguments are the new vectors of a command, so the model keeps its own boundaries and
    // levels until the command is executed.
    LevelSolution solution = solveLevels(boundaries);
    levels = std::move(solution.levels);
    if (!solution.exact)
        boundaries = std::move(solution.boundaries);
}

} // namespace

// ---- Samples.

bool SetEdits::moveSamplesToBand(const std::vector<std::uint64_t>& uids, std::int32_t bandPosition)
{
    if (!inRange(bandPosition, model.bands.size()))
        return false;
    // Moves refer to the band by id, because a position shifts when bands are added or deleted.
    const std::int32_t target = model.bandIds[static_cast<std::size_t>(bandPosition)];
    auto command = std::make_unique<MoveSamplesCmd>();
    for (const std::uint64_t uid : uids) {
        const Sample* sample = model.findSample(uid);
        // Unknown uids and samples already in the band are skipped before an order key is drawn.
        // Of three uids with one already there, two moves remain, with rising keys in the order of
        // uids.
        if (sample == nullptr || sample->bandId == target)
            continue;
        // The old band, order key and lock are kept beside the new ones. A move by hand also sets
        // the sort lock; the moves of applyAutoSort leave the lock fields at their defaults.
        command->moves.push_back({.uid = uid,
                                  .fromBand = sample->bandId,
                                  .fromOrderKey = sample->orderKey,
                                  .toBand = target,
                                  .toOrderKey = model.nextOrderKey++,
                                  .previousLock = sample->sortLock,
                                  .lockValue = true,
                                  .setsLock = true});
    }
    if (command->moves.empty())
        return false;
    return model.execute(std::move(command));
}

bool SetEdits::setSampleMuted(std::uint64_t uid, bool muted)
{
    return setSampleFlag(uid, true, muted);
}

bool SetEdits::setSampleSoloed(std::uint64_t uid, bool soloed)
{
    return setSampleFlag(uid, false, soloed);
}

// Serves both flags: isMute selects which one is read here and which one the command changes.
// Setting a flag to the value it already has returns false and creates no command.
bool SetEdits::setSampleFlag(std::uint64_t uid, bool isMute, bool value)
{
    const Sample* sample = model.findSample(uid);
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
    return model.execute(std::move(command));
}

bool SetEdits::addNewSample(const NewSample& description)
{
    if (!inRange(description.bandPosition, model.bands.size()))
        return false;
    auto command = std::make_unique<AddSampleCmd>();
    // The record is filled in place inside the command, so the sample joins the model only through
    // execute. Its band is stored as an id and its new order key is the highest drawn so far.
    Sample& record = command->record;
    record.uid = model.nextUid++;
    record.name = description.name;
    record.layer = description.layer;
    record.articulation = description.articulation;
    record.bandId = model.bandIds[static_cast<std::size_t>(description.bandPosition)];
    record.orderKey = model.nextOrderKey++;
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
    // A new sample plays over its full length: the start is 0 and the end is the frame count.
    record.playEnd = description.frames;
    // The larger of the two sizes counts. With an empty audio span and a stated audioBytes of
    // 4000, the command records 4000 bytes.
    command->audioBytes = std::max<std::uint64_t>(description.audio.size_bytes(), description.audioBytes);
    return model.execute(std::move(command));
}

bool SetEdits::replaceAudio(std::uint64_t uid, const AudioState& after)
{
    const Sample* sample = model.findSample(uid);
    if (sample == nullptr || after.frames == 0)
        return false;
    // A playEnd of 0 stands for the end of the audio: with 1000 frames, 0 becomes 1000. The
    // resolved value is what the command stores.
    const std::uint64_t end = after.playEnd == 0 ? after.frames : after.playEnd;
    // The range must hold at least one frame and stay within the new audio. With 1000 frames, 0 to
    // 1000 passes, while 1000 to 1000 and 0 to 1001 are refused.
    if (!(after.playStart < end && end <= after.frames))
        return false;
    auto command = std::make_unique<ReplaceAudioCmd>();
    command->uid = uid;
    command->before = AudioState::of(*sample);
    command->after = after;
    command->after.playEnd = end;
    return model.execute(std::move(command));
}

bool SetEdits::setPlayBounds(std::uint64_t uid, std::uint64_t start, std::uint64_t end)
{
    const Sample* sample = model.findSample(uid);
    if (sample == nullptr || (start == sample->playStart && end == sample->playEnd))
        return false;
    // Starts from the sample's present audio state and changes only the bounds and the analysis,
    // so that replaceAudio can apply its range check and build the command.
    AudioState after = AudioState::of(*sample);
    after.playStart = start;
    after.playEnd = end;
    // The analysis held for the old bounds is not carried over to the new ones; the state gets a
    // default one instead.
    after.analysis = Analysis{};
    return replaceAudio(uid, after);
}

bool SetEdits::applyAutoSort(bool sameGroupOnly)
{
    // The loop compares slots with uidIndex, so the index has to be current before it starts.
    model.refreshIndex();
    auto command = std::make_unique<MoveSamplesCmd>();
    std::optional<std::uint64_t> group;
    for (std::size_t slot = 0; slot < model.samples.size(); ++slot) {
        const Sample& sample = model.samples[slot];
        const auto live = model.uidIndex.find(sample.uid);
        // A slot counts only when the index maps its uid back to this very slot. Other slots in
        // model.samples are passed over.
        if (live == model.uidIndex.end() || live->second != static_cast<std::int32_t>(slot))
            continue;
        const auto suggestion = model.sortSuggestions.find(sample.uid);
        if (suggestion == model.sortSuggestions.end() || !suggestion->second.apply)
            continue;
        if (sameGroupOnly) {
            const auto head = model.pairGroups.find(sample.uid);
            // A sample without an entry in pairGroups forms a group of its own, named by its uid.
            const std::uint64_t own = head == model.pairGroups.end() ? sample.uid : head->second;
            // The first sample with a suggestion to apply fixes the group, and later samples from
            // other groups are skipped. With groups 4, 9, 4 in slot order, the first and third are
            // considered.
            if (!group)
                group = own;
            else if (*group != own)
                continue;
        }
        // Suggestions hold a band position, which may no longer exist among the present bands, so
        // it is checked before it is turned into an id.
        if (!inRange(suggestion->second.bandPosition, model.bands.size()))
            continue;
        const std::int32_t target = model.bandIds[static_cast<std::size_t>(suggestion->second.bandPosition)];
        if (target == sample.bandId)
            continue;
        command->moves.push_back({.uid = sample.uid,
                                  .fromBand = sample.bandId,
                                  .fromOrderKey = sample.orderKey,
                                  .toBand = target,
                                  .toOrderKey = model.nextOrderKey++});
    }
    if (command->moves.empty())
        return false;
    return model.execute(std::move(command));
}

// ---- Bands.

bool SetEdits::renameBand(std::int32_t bandPosition, const std::string& text)
{
    if (!inRange(bandPosition, model.bands.size()))
        return false;
    // Trims spaces and tabs at both ends by moving two indices. Text made up only of these ends
    // with first equal to end, gives an empty name and is refused.
    std::size_t first = 0, end = text.size();
    while (first < end && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (end > first && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    std::string trimmed = text.substr(first, end - first);
    if (trimmed.empty())
        return false;
    // Only an ASCII letter is raised, so the first byte of a multibyte character stays as it is.
    // Since this comes before the comparison, typing " kick " over "Kick" changes nothing.
    if (trimmed[0] >= 'a' && trimmed[0] <= 'z')
        trimmed[0] = static_cast<char>(trimmed[0] - 'a' + 'A');
    const Band& band = model.bands[static_cast<std::size_t>(bandPosition)];
    if (trimmed == band.name)
        return false;
    auto command = std::make_unique<RenameBandCmd>();
    command->bandId = band.id;
    command->oldName = band.name;
    command->newName = std::move(trimmed);
    return model.execute(std::move(command));
}

bool SetEdits::addBand()
{
    // A band narrower than this, in boundary units, is not split; a width of exactly 12 still is.
    constexpr std::int32_t narrowestSplit = 12;
    auto command = std::make_unique<AddBandCmd>();
    // The first band has no neighbours and so needs no boundary or solver: it gets the fixed level
    // 0.5.
    if (model.bands.empty()) {
        command->index = 0;
        command->bandId = model.nextBandId++;
        command->newLevels = {0.5};
        return model.execute(std::move(command));
    }
    const auto [width, split] = widestBand(model.boundaries);
    if (width < narrowestSplit)
        return false;
    // A list of bands has one boundary fewer than bands, so the outer edges are implied: 0 below
    // the first band and boundaryScale above the last.
    const std::int32_t lower = split == 0 ? 0 : model.boundaries[static_cast<std::size_t>(split - 1)];
    const std::int32_t upper = static_cast<std::size_t>(split) < model.boundaries.size()
                                   ? model.boundaries[static_cast<std::size_t>(split)]
                                   : boundaryScale;
    // Halves are rounded away from zero: edges 20 and 33 give 26.5, hence 27.
    const auto middle = static_cast<std::int32_t>(std::lround((lower + upper) * 0.5));
    // The new band takes the upper half. If band 1 is split in boundaries {40, 100}, the middle 70
    // goes in at index 1, giving {40, 70, 100}, and the new band sits at position 2.
    command->index = split + 1;
    command->oldBounds = model.boundaries;
    command->oldLevels = model.bandLevels;
    command->newBounds = model.boundaries;
    command->newBounds.insert(command->newBounds.begin() + split, middle);
    solveInto(command->newBounds, command->newLevels);
    command->bandId = model.nextBandId++;
    return model.execute(std::move(command));
}

bool SetEdits::deleteBand(std::int32_t bandPosition)
{
    // The last remaining band cannot be deleted, as its samples would have no band to go to.
    if (model.bands.size() < 2 || !inRange(bandPosition, model.bands.size()))
        return false;
    const auto at = static_cast<std::size_t>(bandPosition);
    const Band& band = model.bands[at];
    auto command = std::make_unique<DeleteBandCmd>();
    command->index = bandPosition;
    command->bandId = band.id;
    // Samples go to the band below, or to the one above when the lowest band is deleted.
    command->targetBandId = model.bandIds[at == 0 ? 1 : at - 1];
    command->bandName = band.name;
    command->level = band.level;
    command->origin = band.origin;
    // New order keys are drawn in the order in which the slots are returned, so the samples keep
    // that order among themselves in the receiving band.
    for (const std::int32_t slot : model.bandSamplesFrom(at, {}, 0, ~std::uint64_t{0})) {
        const Sample& sample = model.samples[static_cast<std::size_t>(slot)];
        command->moves.moves.push_back({.uid = sample.uid,
                                        .fromBand = sample.bandId,
                                        .fromOrderKey = sample.orderKey,
                                        .toBand = command->targetBandId,
                                        .toOrderKey = model.nextOrderKey++});
    }
    command->oldBounds = model.boundaries;
    command->oldLevels = model.bandLevels;
    command->newBounds = model.boundaries;
    // Removes the boundary shared with the receiving band, which thereby takes over the range.
    // With {40, 70, 100}, deleting position 2 erases 70, and band 1 then spans 40 to 100. Deleting
    // one of two bands leaves the list empty.
    if (!command->newBounds.empty())
        command->newBounds.erase(command->newBounds.begin() + (at == 0 ? 0 : static_cast<std::ptrdiff_t>(at - 1)));
    solveInto(command->newBounds, command->newLevels);
    return model.execute(std::move(command));
}

bool SetEdits::commitBoundaryDrag()
{
    // A negative boundary means that no drag is under way.
    if (model.boundaryDrag.boundary < 0)
        return false;
    std::vector<std::int32_t> working = model.boundaryDrag.working;
    // The drag ends before the comparison, so one that comes back to where it started is closed
    // too, without a command.
    model.boundaryDrag.boundary = -1;
    if (working == model.boundaries)
        return false;
    auto command = std::make_unique<SetBoundsCmd>();
    command->oldBounds = model.boundaries;
    command->oldLevels = model.bandLevels;
    command->newBounds = std::move(working);
    solveInto(command->newBounds, command->newLevels);
    return model.execute(std::move(command));
}

// ---- Definitions.

bool SetEdits::deleteDefinition(bool isLayer, std::uint32_t index)
{
    const auto& list = isLayer ? model.layers : model.articulations;
    // One layer and one articulation must always remain, as samples refer to them by index.
    if (list.size() < 2 || index >= list.size())
        return false;
    auto command = std::make_unique<DeleteDefCmd>();
    command->isLayer = isLayer;
    command->index = static_cast<std::int32_t>(index);
    command->saved = list[index];
    // The view filter is saved along with the definition, before the command alters anything.
    command->savedFilter = model.viewFilter;
    for (std::size_t slot = 0; slot < model.samples.size(); ++slot) {
        const Sample& sample = model.samples[slot];
        const auto live = model.uidIndex.find(sample.uid);
        if (live == model.uidIndex.end() || live->second != static_cast<std::int32_t>(slot))
            continue;
        const std::int32_t value = isLayer ? sample.layer : sample.articulation;
        // Samples below the deleted index are unaffected and not recorded. For index 2, a sample
        // at 1 is left out, one at 2 is entered with true because it loses its definition, and one
        // at 3 with false because its index only shifts.
        if (value >= static_cast<std::int32_t>(index))
            command->entries.push_back({static_cast<std::uint32_t>(slot), value == static_cast<std::int32_t>(index)});
    }
    return model.execute(std::move(command));
}

bool SetEdits::addLayer(const std::string& layerName)
{
    auto command = std::make_unique<AddDefCmd>();
    command->isLayer = true;
    command->id = largestId(model.layers) + 1;
    // The default name counts the layers, so with two present it is "Layer 3". The id comes from
    // the largest one in use instead, because the count may already be taken as an id.
    command->defName = layerName.empty() ? "Layer " + std::to_string(model.layers.size() + 1) : layerName;
    return model.execute(std::move(command));
}

bool SetEdits::addRoomChannel()
{
    const auto next = model.nextRoomChannel();
    if (!next)
        return false;
    const auto [room, layer] = *next;
    // A layer index of 0 or more means that the room already has a layer, which only has to be
    // shown. A negative one leads on to creating it.
    if (layer >= 0) {
        auto command = std::make_unique<ShowLayerCmd>();
        command->layerIndex = static_cast<std::uint32_t>(layer);
        return model.execute(std::move(command));
    }
    auto command = std::make_unique<AddDefCmd>();
    command->isLayer = true;
    command->id = largestId(model.layers) + 1;
    // Rooms count from 1, and 64 is the code just before 'A', so room 1 becomes "Room A" and room
    // 2 "Room B".
    command->defName = std::string{"Room "} + static_cast<char>(64 + room);
    command->slot = static_cast<std::uint64_t>(room);
    return model.execute(std::move(command));
}

bool SetEdits::renameArticulation(std::uint32_t index, const std::string& text)
{
    if (index >= model.articulations.size() || text.empty() || text == model.articulations[index].name)
        return false;
    auto command = std::make_unique<RenameDefCmd>();
    // The command finds the articulation by id rather than by its index in the list. The text is
    // taken as given, without the trimming that renameBand does.
    command->id = model.articulations[index].id;
    command->oldName = model.articulations[index].name;
    command->newName = text;
    return model.execute(std::move(command));
}

bool SetEdits::addArticulation(const std::string& articulationName)
{
    auto command = std::make_unique<AddDefCmd>();
    command->isLayer = false;
    command->id = largestId(model.articulations) + 1;
    command->defName = articulationName.empty() ? nextArticulationName(model.articulations) : articulationName;
    return model.execute(std::move(command));
}

bool SetEdits::moveDefinition(bool isLayer, std::uint32_t moved, std::uint32_t target, bool after)
{
    const auto& list = isLayer ? model.layers : model.articulations;
    if (moved >= list.size() || target >= list.size() || moved == target)
        return false;
    // The order is a list of indices into the definitions, which themselves stay in place: samples
    // hold these indices, so only the ids are renumbered.
    const auto order = model.definitionOrder(isLayer);
    std::vector<std::int32_t> reordered;
    for (const std::int32_t i : order)
        if (i != static_cast<std::int32_t>(moved))
            reordered.push_back(i);
    // The target is still in the list, since only moved was left out and the two differ.
    auto at = std::find(reordered.begin(), reordered.end(), static_cast<std::int32_t>(target));
    if (after)
        ++at;
    reordered.insert(at, static_cast<std::int32_t>(moved));
    // Putting an entry back next to its old neighbour gives the same order, for example 0 before 1
    // in {0, 1, 2}.
    if (reordered == order)
        return false;
    auto command = std::make_unique<ReorderDefsCmd>();
    command->isLayer = isLayer;
    command->newIds.resize(list.size());
    for (const Definition& definition : list)
        command->oldIds.push_back(definition.id);
    // The new id is the place in the order, counted from 1 and stored under the list index. Moving
    // 0 after 2 in {0, 1, 2} gives {1, 2, 0}, and so newIds {3, 1, 2}.
    for (std::size_t p = 0; p < reordered.size(); ++p)
        command->newIds[static_cast<std::size_t>(reordered[p])] = p + 1;
    return model.execute(std::move(command));
}

bool SetEdits::pairRoomSample(std::uint64_t room, std::uint64_t direct)
{
    // A direct value of 0 is accepted without being a live sample. It is stored as a link to 0,
    // which setRoomPartners keeps apart from having no link at all.
    if (room == direct || (direct != 0 && !model.isLive(direct)))
        return false;
    const rooms::PartnerEdit edit{.room = room, .direct = direct, .link = true};
    return setRoomPartners(std::span(&edit, 1));
}

bool SetEdits::setRoomPartners(std::span<const rooms::PartnerEdit> edits)
{
    // The map keeps one result per room, so the last edit of a room wins: a link to 8 followed by
    // an unlink ends as nullopt. Edits for rooms that are not live are dropped.
    std::map<std::uint64_t, std::optional<std::uint64_t>> last;
    for (const rooms::PartnerEdit& edit : edits)
        if (model.isLive(edit.room))
            last[edit.room] = edit.link ? std::optional(edit.direct) : std::nullopt;
    auto command = std::make_unique<SetRoomPartnersCmd>();
    for (const auto& [room, after] : last) {
        std::optional<std::uint64_t> before;
        if (const auto link = model.roomLinks.find(room); link != model.roomLinks.end())
            before = link->second;
        // Empty means no link on both sides, so unlinking a room that has none is no change, nor
        // is setting the link it already has.
        if (before != after)
            command->changes.push_back({.room = room, .before = before, .after = after});
    }
    if (command->changes.empty())
        return false;
    return model.execute(std::move(command));
}

bool SetEdits::pruneEmptyGroups()
{
    const auto ids = model.articulationIds();
    auto command = std::make_unique<PruneEmptyGroupsCmd>();
    bool changed = false;
    // Only articulations whose number is still pending are renumbered, and a computed id of 0
    // leaves the old one. The map goes from the old id to the new one.
    for (std::size_t i = 0; i < model.articulations.size(); ++i)
        if (model.articulations[i].numberPending && ids[i] != 0) {
            command->renumbering[model.articulations[i].id] = ids[i];
            changed = changed || ids[i] != model.articulations[i].id;
        }
    bool result = false;
    // The command runs when there are groups to remove or at least one number differs; a
    // renumbering that maps ids to themselves does not count.
    if (model.hasEmptyGroups() || changed)
        result = model.execute(std::move(command));
    // The pending marks are cleared whether or not the command ran, and only now because the loop
    // above reads them. The list is walked afresh, as the command may have shortened it.
    for (Definition& articulation : model.articulations)
        articulation.numberPending = false;
    return result;
}

} // namespace bt6::ui::qubedit::logic
