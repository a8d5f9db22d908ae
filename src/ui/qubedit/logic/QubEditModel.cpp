/*
 * Keeps the edited sample set in memory and answers the queries by which it is listed, counted and
 * selected. Samples sit in numbered slots, uidIndex maps the live ones to their slot, and each
 * band lists its samples in cells keyed by layer and articulation and ordered by order key.
 * Retiring a sample takes it out of the index and its band but leaves the slot filled, so reviving
 * needs only the slot number. Edit requests are forwarded to edits, while finished commands come
 * in through execute and go to a history. Generation counters mark what changed, and derived data
 * is rebuilt when they have moved.
 */
#include "ui/qubedit/logic/QubEditModel.h"

#include "format/model/Qub6Model.h"
#include "ui/qubedit/logic/DynamicsLevels.h"
#include "ui/qubedit/logic/NameRules.h"
#include "ui/qubedit/logic/QubEditDataSource.h"

#include <algorithm>
#include <numeric>

namespace bt6::ui::qubedit::logic {
namespace {

// A cell key holds the layer above bit 20 and the articulation in the low 20 bits. Layer 2 with
// articulation 5 is 2 * 1048576 + 5 = 2097157, which splits back into 2 and 5.
constexpr std::int32_t layerOf(std::uint64_t key)
{
    return static_cast<std::int32_t>(key >> 20);
}

constexpr std::int32_t articulationOf(std::uint64_t key)
{
    return static_cast<std::int32_t>(key & 0xFFFFFu);
}

/// Union-find over row positions, for the room-pair groups.
struct Groups {
    std::vector<std::size_t> parent;

    explicit Groups(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), std::size_t{0}); }

    // Shortens the path while walking it: each visited row is pointed at its grandparent. A chain
    // 3 -> 2 -> 1 -> 0 searched from 3 ends at 0 and leaves 3 pointing at 1. There is no balancing
    // by size, because the caller decides which root heads a merged group.
    std::size_t root(std::size_t i)
    {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    }
};

// Never falls as the key grows, which is what lets kthVisible search by halving.
std::uint64_t countUpTo(const Band& band, ViewFilter filter, std::uint64_t orderKey)
{
    std::uint64_t count = 0;
    for (const auto& [key, cell] : band.cells)
        if (filterMatches(filter, key))
            count += static_cast<std::uint64_t>(cell.countUpTo(orderKey));
    return count;
}

/// (order key, slot) of the k-th visible sample, from 0.
std::optional<std::pair<std::uint64_t, std::int32_t>> kthVisible(const Band& band, ViewFilter filter, std::uint64_t k)
{
    std::uint64_t total = 0;
    for (const auto& [key, cell] : band.cells)
        if (filterMatches(filter, key))
            total += static_cast<std::uint64_t>(cell.presentCount);
    // k counts from 0, so k = 3 needs at least four visible samples. Past this check the search
    // below has an answer to find.
    if (total < k + 1)
        return std::nullopt;
    // Searches over key values, not positions, for the smallest key with at least k + 1 visible
    // samples up to it. With keys 4, 9, 15 and k = 1 the range 0..15 narrows to 8..15, 8..11, 8..9
    // and ends at 9. This relies on maxOrderKey being no lower than any key in the band.
    std::uint64_t lo = 0, hi = band.maxOrderKey;
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (countUpTo(band, filter, mid) >= k + 1)
            hi = mid;
        else
            lo = mid + 1;
    }
    // The count first reaches k + 1 at this key, so a matching cell holds a present sample exactly
    // there; this loop finds out which one.
    for (const auto& [key, cell] : band.cells)
        if (filterMatches(filter, key))
            if (const std::int64_t at = cell.findPresent(lo); at >= 0)
                return std::pair{lo, cell.slots[static_cast<std::size_t>(at)]};
    return std::nullopt;
}

} // namespace

bool isRoomRole(const std::optional<std::uint64_t>& role)
{
    return role && *role >= 1 && *role <= 3;
}

// -1 leaves that half of the filter open: {2, -1} accepts every articulation of layer 2.
bool filterMatches(ViewFilter filter, std::uint64_t key)
{
    return (filter.layer == -1 || layerOf(key) == filter.layer) &&
           (filter.articulation == -1 || articulationOf(key) == filter.articulation);
}

AudioState AudioState::of(const Sample& sample)
{
    // The values are matched to the members by position, so this order has to follow the
    // declaration.
    return {sample.sampleRate, sample.bits,    sample.channels,  sample.frames,   sample.rms, sample.audioVersion,
            sample.playStart,  sample.playEnd, sample.plainHash, sample.analysis, sample.peak};
}

void AudioState::writeInto(Sample& sample) const
{
    // Must run before the copies below, after which the bounds would be equal and the edit would
    // go unnoticed. The flag is only set here, never cleared, so putting the old bounds back also
    // marks the sample. The model's pending set and generations are not updated by this call.
    if (playStart != sample.playStart || playEnd != sample.playEnd)
        sample.boundsEdited = true;
    sample.sampleRate = sampleRate;
    sample.bits = bits;
    sample.channels = channels;
    sample.frames = frames;
    sample.rms = rms;
    sample.audioVersion = audioVersion;
    sample.playStart = playStart;
    sample.playEnd = playEnd;
    sample.plainHash = plainHash;
    sample.analysis = analysis;
    sample.peak = peak;
}

QubEditModel::QubEditModel() = default;

// ---- Filling.

void QubEditModel::clear()
{
    name.clear();
    drumType = static_cast<std::uint8_t>(DrumKind::None);
    layers.clear();
    articulations.clear();
    bands.clear();
    bandIds.clear();
    boundaries.clear();
    bandLevels.clear();
    samples.clear();
    pendingAnalysis.clear();
    sortSuggestions.clear();
    pairGroups.clear();
    roomLinks.clear();
    uidIndex.clear();
    selection.clear();
    bandGenerations.clear();
    touchedUids.clear();
    allSelected = false;
    selectionAnchor = 0;
    bandsChanged = samplesRemoved = definitionsChanged = false;
    viewFilter = {};
    liveSampleCount = 0;
    maxUid = 0;
    nextUid = 1;
    nextOrderKey = 1;
    boundaryDrag = {};
    loaded = false;
    history.clear();
    // Raised instead of zeroed, so that a holder of an earlier number, such as indexedGeneration,
    // sees a change after the set has been emptied.
    ++structureGeneration;
    ++contentGeneration;
}

void QubEditModel::resetToNew()
{
    clear();
    name = "Untitled";
    layers.push_back({.id = 1, .name = "Direct", .slot = 0});
    articulations.push_back({.id = 1, .name = "CENTER"});
    for (const char* bandName : {"Ghost", "Soft", "Medium", "Hard"}) {
        // clear leaves nextBandId alone, so a fresh set carries on the numbering instead of
        // reusing the ids of the bands it replaced.
        bands.push_back({.id = nextBandId++, .name = bandName});
        bandIds.push_back(bands.back().id);
    }
    const LevelSolution solution = solveLevels(std::vector<std::int32_t>{34, 68, 100});
    boundaries = solution.boundaries;
    for (std::size_t i = 0; i < bands.size() && i < solution.levels.size(); ++i)
        bands[i].level = solution.levels[i];
    refreshBandLevels();
    nextUid = 1;
    loaded = true;
    structureChanged();
    // structureChanged has just counted an edit. Taking the saved mark afterwards makes both
    // counters equal; taken earlier, it would leave the new set one edit ahead.
    savedEditCounter = editCounter;
}

// ---- Lookups.

Sample* QubEditModel::findSample(std::uint64_t uid)
{
    // The index knows live samples only. A retired uid gives null although its record still sits
    // in samples.
    const auto it = uidIndex.find(uid);
    return it == uidIndex.end() ? nullptr : &samples[static_cast<std::size_t>(it->second)];
}

const Sample* QubEditModel::findSample(std::uint64_t uid) const
{
    const auto it = uidIndex.find(uid);
    return it == uidIndex.end() ? nullptr : &samples[static_cast<std::size_t>(it->second)];
}

std::int32_t QubEditModel::bandIndexOf(std::int32_t bandId) const
{
    const auto it = std::find(bandIds.begin(), bandIds.end(), bandId);
    return it == bandIds.end() ? -1 : static_cast<std::int32_t>(it - bandIds.begin());
}

Band* QubEditModel::bandById(std::int32_t bandId)
{
    const std::int32_t at = bandIndexOf(bandId);
    return at < 0 ? nullptr : &bands[static_cast<std::size_t>(at)];
}

const Band* QubEditModel::bandById(std::int32_t bandId) const
{
    const std::int32_t at = bandIndexOf(bandId);
    return at < 0 ? nullptr : &bands[static_cast<std::size_t>(at)];
}

std::size_t QubEditModel::definitionIndexOf(const std::vector<Definition>& list, std::uint64_t id)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    // An unknown id falls back to the first position, so the result alone does not tell a match on
    // the first entry from no match.
    return 0;
}

// Returns list positions sorted by id, with equal ids left in list order: ids 5, 2, 5 give 1, 0,
// 2. The lists themselves are not reordered, since samples refer to definitions by position.
std::vector<std::int32_t> QubEditModel::definitionOrder(bool ofLayers) const
{
    const auto& list = ofLayers ? layers : articulations;
    std::vector<std::int32_t> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return list[static_cast<std::size_t>(a)].id < list[static_cast<std::size_t>(b)].id;
    });
    return order;
}

// Works out the channel of each layer in three passes, so that explicit claims win wherever they
// stand in the list. Take file layers with roles 1, 6 and 6 and an editor layer without a slot.
// The first gets 1, the two deferred ones get 0 and 2, and the editor layer gets the last free
// room, 3.
std::vector<std::int32_t> QubEditModel::channelSlots() const
{
    constexpr std::int32_t unassigned = 6;
    std::vector<std::int32_t> slots(layers.size(), -1);
    std::set<std::int32_t> used;
    std::vector<std::size_t> deferred, editorOnly;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Definition& layer = layers[i];
        if (layer.filePosition != -1) {
            if (layer.role == std::uint64_t{unassigned}) {
                deferred.push_back(i);
                continue;
            }
            // A missing role counts as unassigned, and a role too large for a signed 32-bit number
            // becomes -1 instead of wrapping. Other roles are taken over as they are, including
            // those above 3.
            slots[i] = !layer.role                               ? unassigned
                       : *layer.role >= (std::uint64_t{1} << 31) ? -1
                                                                 : static_cast<std::int32_t>(*layer.role);
            used.insert(slots[i]);
        } else if (layer.slot && *layer.slot <= 3) {
            slots[i] = static_cast<std::int32_t>(*layer.slot);
            used.insert(slots[i]);
        } else if (!layer.slot) {
            editorOnly.push_back(i);
        }
    }
    const auto smallestFreeRoom = [&]() -> std::int32_t {
        for (std::int32_t room = 1; room <= 3; ++room)
            if (!used.contains(room))
                return room;
        return -1;
    };
    // Only the first deferred layer may take channel 0. Later ones go to free rooms and fall back
    // to 6 when rooms 1 to 3 are all used.
    for (std::size_t k = 0; k < deferred.size(); ++k) {
        std::int32_t slot = -1;
        if (k == 0 && !used.contains(0))
            slot = 0;
        else
            slot = smallestFreeRoom();
        if (slot < 0)
            slot = unassigned;
        slots[deferred[k]] = slot;
        used.insert(slot);
    }
    for (const std::size_t i : editorOnly) {
        // Comes after the deferred file layers, so those have first pick of the rooms. With none
        // left the layer stays at -1.
        slots[i] = smallestFreeRoom();
        if (slots[i] >= 0)
            used.insert(slots[i]);
    }
    return slots;
}

std::vector<std::int32_t> QubEditModel::roomLayerOrder() const
{
    const auto slots = channelSlots();
    std::vector<std::int32_t> order;
    // Takes channel 0 as well as the rooms 1 to 3, and leaves out layers at -1 or on a higher
    // slot.
    for (const std::int32_t i : definitionOrder(true))
        if (slots[static_cast<std::size_t>(i)] >= 0 && slots[static_cast<std::size_t>(i)] <= 3)
            order.push_back(i);
    return order;
}

// Offers the lowest room that is free to use. The second value is -1 when no layer sits on that
// room, or the position of a hidden layer without live samples that can be used again. The result
// is empty when each of the three rooms has a shown layer or one with samples.
std::optional<std::pair<std::int32_t, std::int32_t>> QubEditModel::nextRoomChannel() const
{
    std::vector<std::uint64_t> liveCounts(layers.size(), 0);
    for (const auto& [uid, slot] : uidIndex) {
        // A negative layer turns into a huge unsigned number here, so the single upper bound check
        // rejects it too.
        const auto layer = static_cast<std::size_t>(samples[static_cast<std::size_t>(slot)].layer);
        if (layer < liveCounts.size())
            ++liveCounts[layer];
    }
    const auto slots = channelSlots();
    const auto order = definitionOrder(true);
    for (std::int32_t room = 1; room <= 3; ++room) {
        std::int32_t hidden = -1;
        bool any = false, inUse = false;
        for (const std::int32_t i : order) {
            if (slots[static_cast<std::size_t>(i)] != room)
                continue;
            any = true;
            if (liveCounts[static_cast<std::size_t>(i)] > 0 || layers[static_cast<std::size_t>(i)].shown)
                inUse = true;
            else if (hidden < 0)
                hidden = i;
        }
        // The rooms are tried in order, so an empty room 1 is chosen before a reusable hidden
        // layer on room 2.
        if (!any)
            return std::pair{room, -1};
        if (!inUse)
            return std::pair{room, hidden};
    }
    return std::nullopt;
}

double QubEditModel::layerDefaultLevel(std::size_t index) const
{
    const Definition& layer = layers[index];
    if (layer.levelOverride)
        return *layer.levelOverride;
    if (layer.filePosition != -1) {
        // A room layer from the file without a level is silent at 0.0, while any other layer
        // without one falls through to 1.0. An override has already won over both.
        if (isRoomRole(layer.role))
            return layer.fileLevel.value_or(0.0);
        if (layer.fileLevel)
            return *layer.fileLevel;
    }
    return 1.0;
}

std::uint64_t QubEditModel::visibleCountInBand(std::size_t bandPosition) const
{
    if (bandPosition >= bands.size())
        return 0;
    std::uint64_t count = 0;
    for (const auto& [key, cell] : bands[bandPosition].cells)
        if (filterMatches(viewFilter, key))
            count += static_cast<std::uint64_t>(cell.presentCount);
    return count;
}

std::uint64_t QubEditModel::selectedCount() const
{
    // With everything selected the uid set is not consulted. The count then follows the view
    // filter and changes with it.
    if (!allSelected)
        return selection.size();
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < bands.size(); ++i)
        count += visibleCountInBand(i);
    return count;
}

// With visible keys 3, 7 and 9, the sample with key 9 gets 2. The sample need not pass the filter
// itself: a hidden one with key 8 also gets 2, the place where it would stand. A sample whose band
// is gone gets 0.
std::uint64_t QubEditModel::orderIndexOf(const Sample& sample) const
{
    const Band* band = bandById(sample.bandId);
    if (band == nullptr)
        return 0;
    // The first display position whose key is not below the sample's is the number of visible keys below it.
    std::uint64_t below = 0;
    for (const auto& [key, cell] : band->cells)
        if (filterMatches(viewFilter, key))
            below += static_cast<std::uint64_t>(cell.countBelow(sample.orderKey));
    return below;
}

std::string QubEditModel::sampleLabel(const Sample& sample, std::uint64_t position) const
{
    if (!sample.name.empty())
        return sample.name;
    const Band* band = bandById(sample.bandId);
    // Positions count from 0 and labels from 1: an unnamed sample at position 2 of the band Soft
    // is called "Soft 3".
    return (band != nullptr ? band->name : std::string{"Sample"}) + " " + std::to_string(position + 1);
}

// Finds the first sample with kthVisible and then merges the matching cells by order key, so later
// samples cost one step per cell instead of a new search. It may return fewer slots than asked for
// when the band runs out.
std::vector<std::int32_t> QubEditModel::bandSamplesFrom(std::size_t bandPosition, ViewFilter filter,
                                                        std::uint64_t first, std::uint64_t count) const
{
    std::vector<std::int32_t> slots;
    if (bandPosition >= bands.size() || count == 0)
        return slots;
    const Band& band = bands[bandPosition];
    const auto start = kthVisible(band, filter, first);
    if (!start)
        return slots;
    slots.push_back(start->second);

    struct Cursor {
        const BandCell* cell;
        std::size_t at;
    };
    std::vector<Cursor> cursors;
    // upper_bound puts each cursor just past the start key. With lower_bound the first sample,
    // already in the result, would be listed twice.
    for (const auto& [key, cell] : band.cells)
        if (filterMatches(filter, key))
            cursors.push_back({&cell, static_cast<std::size_t>(
                                          std::upper_bound(cell.orderKeys.begin(), cell.orderKeys.end(), start->first) -
                                          cell.orderKeys.begin())});
    while (slots.size() < count) {
        Cursor* next = nullptr;
        for (Cursor& cursor : cursors) {
            // A cell can hold entries whose present flag is 0. They keep their place among the
            // keys and have to be stepped over before keys are compared.
            while (cursor.at < cursor.cell->orderKeys.size() && cursor.cell->present[cursor.at] == 0)
                ++cursor.at;
            if (cursor.at < cursor.cell->orderKeys.size() &&
                (next == nullptr || cursor.cell->orderKeys[cursor.at] < next->cell->orderKeys[next->at]))
                next = &cursor;
        }
        if (next == nullptr)
            break;
        slots.push_back(next->cell->slots[next->at]);
        ++next->at;
    }
    return slots;
}

bool QubEditModel::hasUnsavedAudio() const
{
    for (const auto& [uid, slot] : uidIndex) {
        const Sample& sample = samples[static_cast<std::size_t>(slot)];
        // Versions are compared instead of keeping a flag. writeInto restores the version too, so
        // putting back the saved audio state makes the sample count as saved again.
        if (sample.audioVersion != sample.savedAudioVersion)
            return true;
    }
    return false;
}

// ---- Primitives.

void QubEditModel::addSample(Sample record)
{
    record.orderKey = nextOrderKey++;
    maxUid = std::max(maxUid, record.uid);
    const auto slot = static_cast<std::int32_t>(samples.size());
    // Has to be set before placeInBand, which looks the slot up here and would otherwise put -1
    // into the cell.
    uidIndex[record.uid] = slot;
    // Read before the record is moved away below.
    const std::int32_t bandId = record.bandId;
    const std::uint64_t orderKey = record.orderKey;
    samples.push_back(std::move(record));
    placeInBand(samples.back(), bandId, orderKey);
    ++liveSampleCount;
}

// Enters the sample in its new cell only. A sample that is already listed must go through
// removeFromBand first, while its old band, layer and articulation are still set, or it stays
// listed in both places.
void QubEditModel::placeInBand(Sample& sample, std::int32_t bandId, std::uint64_t orderKey)
{
    sample.bandId = bandId;
    sample.orderKey = orderKey;
    Band* band = bandById(bandId);
    if (band == nullptr)
        return;
    const auto slot = uidIndex.find(sample.uid);
    band->cells[cellKey(sample.layer, sample.articulation)].insert(orderKey,
                                                                   slot == uidIndex.end() ? -1 : slot->second);
    // The upper end of the search in kthVisible; a key above it could not be found.
    band->maxOrderKey = std::max(band->maxOrderKey, orderKey);
    // A sample can come back with an old key, so the counter is kept above any key placed: key 12
    // makes the next one at least 13.
    nextOrderKey = std::max(nextOrderKey, orderKey + 1);
    updatePending(sample);
    ++contentGeneration;
}

void QubEditModel::removeFromBand(Sample& sample)
{
    // The cell is found from the sample's current band, layer and articulation, so call this
    // before changing any of them. maxOrderKey is not lowered, as it only has to be an upper
    // limit.
    if (Band* band = bandById(sample.bandId))
        if (const auto cell = band->cells.find(cellKey(sample.layer, sample.articulation)); cell != band->cells.end())
            cell->second.remove(sample.orderKey);
    pendingAnalysis.erase(sample.uid);
    ++contentGeneration;
}

// Keeps pendingAnalysis to the samples without a valid analysis. While it has entries,
// refreshIndex gives no suggestions or groups.
void QubEditModel::updatePending(const Sample& sample)
{
    if (sample.analysis.isValid())
        pendingAnalysis.erase(sample.uid);
    else
        pendingAnalysis.insert(sample.uid);
}

void QubEditModel::setAnalysis(std::uint64_t uid, const Analysis& analysis)
{
    Sample* sample = findSample(uid);
    // A failed result is dropped, so whatever analysis the sample had stays in place.
    if (sample == nullptr || analysis.failed)
        return;
    sample->analysis = analysis;
    updatePending(*sample);
    ++contentGeneration;
    touch(uid);
}

// bandLevels is a copy of the levels by band position. Call this after any change to a level or to
// the order of the bands, or the two drift apart.
void QubEditModel::refreshBandLevels()
{
    bandLevels.clear();
    for (const Band& band : bands)
        bandLevels.push_back(band.level);
}

void QubEditModel::setBounds(std::vector<std::int32_t> newBoundaries, const std::vector<double>& levels)
{
    boundaries = std::move(newBoundaries);
    // Bands beyond the end of the given levels keep the level they had.
    for (std::size_t i = 0; i < bands.size() && i < levels.size(); ++i)
        bands[i].level = levels[i];
    refreshBandLevels();
    ++contentGeneration;
    bandsChanged = true;
    touchAllBands();
}

void QubEditModel::structureChanged()
{
    ++layoutGeneration;
    ++editCounter;
    ++structureGeneration;
    ++contentGeneration;
    // These are band positions, which a change of structure can shift, so they are dropped instead
    // of pointing at another band.
    boundaryDrag.hoverBand = -1;
    boundaryDrag.boundary = -1;
}

void QubEditModel::setViewFilter(ViewFilter filter)
{
    if (filter == viewFilter)
        return;
    viewFilter = filter;
    // The samples themselves have not changed, so contentGeneration stays put and refreshIndex
    // does not rebuild for a new filter.
    ++filterGeneration;
    touchAllBands();
}

void QubEditModel::select(std::uint64_t uid, bool extend, bool toggle)
{
    const Sample* clicked = findSample(uid);
    if (clicked == nullptr)
        return;
    allSelected = false;
    if (toggle) {
        // erase reports 0 when the uid was not selected, and only then is it added. The anchor
        // moves to the clicked sample even if the click deselected it.
        if (!selection.erase(uid))
            selection.insert(uid);
        selectionAnchor = uid;
    } else if (const Sample* anchor = findSample(selectionAnchor);
               extend && anchor != nullptr && anchor->bandId == clicked->bandId && bandById(clicked->bandId)) {
        // Positions are those of the filtered view, so samples hidden between the two ends are not
        // selected. Anchor 5 and click 2 give first = 2 and a count of 5 - 2 + 1 = 4. The anchor
        // stays where it is, so the next extended click spans from the same sample.
        const std::uint64_t a = orderIndexOf(*anchor), b = orderIndexOf(*clicked);
        const std::uint64_t first = std::min(a, b), last = std::max(a, b);
        selection.clear();
        for (const std::int32_t slot : bandSamplesFrom(static_cast<std::size_t>(bandIndexOf(clicked->bandId)),
                                                       viewFilter, first, last - first + 1))
            selection.insert(samples[static_cast<std::size_t>(slot)].uid);
    } else {
        selection = {uid};
        selectionAnchor = uid;
    }
    touch(selectionAnchor);
    touch(uid);
}

void QubEditModel::refreshIndex()
{
    if (contentGeneration == indexedGeneration)
        return;
    sortSuggestions.clear();
    pairGroups.clear();
    // Recorded before the check for pending analyses, so repeated calls return early while results
    // are awaited. setAnalysis raises contentGeneration, which brings the next call back here.
    indexedGeneration = contentGeneration;
    if (!pendingAnalysis.empty())
        return;

    std::vector<lib::libimport::DynamicsRow> rows;
    std::vector<std::int32_t> rowLayers;
    for (std::size_t slot = 0; slot < samples.size(); ++slot) {
        const Sample& sample = samples[slot];
        const auto live = uidIndex.find(sample.uid);
        // Slots of retired samples stay in the list. A slot counts as live only if the index leads
        // from its uid back to this same slot.
        if (live == uidIndex.end() || live->second != static_cast<std::int32_t>(slot))
            continue;
        ++indexedRows;
        const std::int32_t position = bandIndexOf(sample.bandId);
        if (position < 0)
            continue;
        const auto layer = static_cast<std::size_t>(sample.layer);
        rows.push_back({.uid = sample.uid,
                        .articulation = sample.articulation,
                        .bandPosition = position,
                        .analysis = sample.analysis,
                        .sortLock = sample.sortLock,
                        .isRoom = layer < layers.size() && layers[layer].isRoom,
                        .roomPartners = sample.roomPartners});
        rowLayers.push_back(sample.layer);
    }

    const auto placements = lib::libimport::placeDynamics(rows, boundaries);
    // Results are matched to rows by position, so they are used only when there is exactly one for
    // each row.
    if (placements.size() == rows.size())
        for (std::size_t i = 0; i < rows.size(); ++i)
            sortSuggestions[rows[i].uid] = placements[i];

    std::unordered_map<std::uint64_t, std::size_t> rowOf;
    for (std::size_t i = 0; i < rows.size(); ++i)
        rowOf[rows[i].uid] = i;
    Groups groups(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].isRoom)
            continue;
        for (const std::uint64_t partner : rows[i].roomPartners) {
            // A partner of 0 means no link, and partners that are not live or not room samples are
            // passed over.
            const auto other = partner == 0 ? rowOf.end() : rowOf.find(partner);
            if (other == rowOf.end() || !rows[other->second].isRoom)
                continue;
            // The direct row heads its group.
            groups.parent[groups.root(other->second)] = groups.root(i);
        }
    }
    // Each row is named after the head of its group. If sample 10 links rooms 20 and 21, all three
    // map to 10. If a later direct sample 11 also links 20, the whole group is hung under 11 and
    // all four map to 11.
    for (std::size_t i = 0; i < rows.size(); ++i)
        pairGroups[rows[i].uid] = rows[groups.root(i)].uid;
}

void QubEditModel::markSaved()
{
    savedEditCounter = editCounter;
    bool changed = false;
    for (const auto& [uid, slot] : uidIndex) {
        Sample& sample = samples[static_cast<std::size_t>(slot)];
        changed = changed || !sample.stored;
        sample.stored = true;
    }
    // The generation moves only if a sample was stored for the first time, so saving an unchanged
    // set does not cause a rebuild.
    if (changed)
        ++contentGeneration;
}

void QubEditModel::markAudioSaved()
{
    for (Sample& sample : samples)
        sample.savedAudioVersion = sample.audioVersion;
}

// Ties the definitions to their positions in the model just written, so that later level and
// channel lookups use what that model holds. A definition without a match goes back to -1 and is
// treated as existing only in the editor.
void QubEditModel::relinkAfterSave(const fmt::Qub6Model& written)
{
    const auto& writtenLayers = written.mtad.layers;
    for (Definition& layer : layers) {
        layer.filePosition = -1;
        for (std::size_t i = 0; i < writtenLayers.size(); ++i)
            if (writtenLayers[i].id == layer.id)
                layer.filePosition = static_cast<std::int32_t>(i);
        if (layer.filePosition >= 0) {
            const auto& definition = writtenLayers[static_cast<std::size_t>(layer.filePosition)];
            layer.role = definition.slot;
            layer.fileLevel = definition.level;
            layer.isRoom = isRoomRole(layer.role);
        } else {
            layer.role.reset();
            layer.fileLevel.reset();
        }
        // The override wins in layerDefaultLevel, so it has to go for the level just read from the
        // written model to take effect.
        layer.levelOverride.reset();
    }
    // Articulations are matched by the numbers that articulationIds hands out, not by their own
    // id, because a pending one may have been given another. Unused ones have 0 and match nothing.
    const auto ids = articulationIds();
    const auto& writtenArticulations = written.mtad.articulations;
    for (std::size_t a = 0; a < articulations.size(); ++a) {
        Definition& articulation = articulations[a];
        articulation.filePosition = -1;
        for (std::size_t i = 0; i < writtenArticulations.size(); ++i)
            if (ids[a] != 0 && writtenArticulations[i].id == ids[a])
                articulation.filePosition = static_cast<std::int32_t>(i);
        articulation.nameEdited = false;
    }
    definitionsChanged = false;
}

// The record keeps its slot, band id and order key, which is all that revive needs to put it back
// in the same place. Its place in the selection is not kept.
void QubEditModel::retire(Sample& sample)
{
    removeFromBand(sample);
    uidIndex.erase(sample.uid);
    selection.erase(sample.uid);
    if (selectionAnchor == sample.uid)
        selectionAnchor = 0;
    --liveSampleCount;
}

void QubEditModel::revive(std::int32_t slot)
{
    Sample& sample = samples[static_cast<std::size_t>(slot)];
    // The index entry comes first, because placeInBand takes the slot for the cell from it.
    uidIndex[sample.uid] = slot;
    placeInBand(sample, sample.bandId, sample.orderKey);
    ++liveSampleCount;
}

void QubEditModel::touchBand(std::int32_t bandId)
{
    // Without this check the subscript would create a counter for a band that no longer exists.
    if (bandIndexOf(bandId) >= 0)
        ++bandGenerations[bandId];
}

void QubEditModel::touchAllBands()
{
    for (const std::int32_t id : bandIds)
        ++bandGenerations[id];
}

void QubEditModel::touch(std::uint64_t uid)
{
    // 0 stands for no sample; select passes it on when there is no anchor. The list may hold a uid
    // twice, as after a plain click, where anchor and clicked sample are the same.
    if (uid != 0)
        touchedUids.push_back(uid);
}

bool QubEditModel::loadFrom(const QubEditDataSource& source)
{
    return loading.load(source);
}

// ---- Edits.

bool QubEditModel::execute(std::unique_ptr<QubCmd> command)
{
    ++editCounter;
    // A sink, when set, takes the command in place of the model's own history, so a command is
    // recorded in one of the two and not both.
    if (historySink != nullptr)
        return historySink->perform(std::move(command), *this);
    return history.perform(std::move(command), *this);
}

bool QubEditModel::moveSamplesToBand(const std::vector<std::uint64_t>& uids, std::int32_t bandPosition)
{
    return edits.moveSamplesToBand(uids, bandPosition);
}

bool QubEditModel::setSampleMuted(std::uint64_t uid, bool muted)
{
    return edits.setSampleMuted(uid, muted);
}

bool QubEditModel::setSampleSoloed(std::uint64_t uid, bool soloed)
{
    return edits.setSampleSoloed(uid, soloed);
}

bool QubEditModel::addNewSample(const NewSample& description)
{
    return edits.addNewSample(description);
}

bool QubEditModel::replaceAudio(std::uint64_t uid, const AudioState& after)
{
    return edits.replaceAudio(uid, after);
}

bool QubEditModel::setPlayBounds(std::uint64_t uid, std::uint64_t start, std::uint64_t end)
{
    return edits.setPlayBounds(uid, start, end);
}

bool QubEditModel::applyAutoSort(bool sameGroupOnly)
{
    return edits.applyAutoSort(sameGroupOnly);
}

bool QubEditModel::renameBand(std::int32_t bandPosition, const std::string& text)
{
    return edits.renameBand(bandPosition, text);
}

bool QubEditModel::addBand()
{
    return edits.addBand();
}

bool QubEditModel::deleteBand(std::int32_t bandPosition)
{
    return edits.deleteBand(bandPosition);
}

bool QubEditModel::commitBoundaryDrag()
{
    return edits.commitBoundaryDrag();
}

bool QubEditModel::deleteDefinition(bool isLayer, std::uint32_t index)
{
    return edits.deleteDefinition(isLayer, index);
}

bool QubEditModel::addLayer(const std::string& layerName)
{
    return edits.addLayer(layerName);
}

bool QubEditModel::addRoomChannel()
{
    return edits.addRoomChannel();
}

bool QubEditModel::renameArticulation(std::uint32_t index, const std::string& text)
{
    return edits.renameArticulation(index, text);
}

bool QubEditModel::addArticulation(const std::string& articulationName)
{
    return edits.addArticulation(articulationName);
}

bool QubEditModel::moveDefinition(bool isLayer, std::uint32_t moved, std::uint32_t target, bool after)
{
    return edits.moveDefinition(isLayer, moved, target, after);
}

bool QubEditModel::pruneEmptyGroups()
{
    return edits.pruneEmptyGroups();
}

bool QubEditModel::pairRoomSample(std::uint64_t room, std::uint64_t direct)
{
    return edits.pairRoomSample(room, direct);
}

bool QubEditModel::setRoomPartners(std::span<const rooms::PartnerEdit> partnerEdits)
{
    return edits.setRoomPartners(partnerEdits);
}

// Samples store the position of a definition, not its id, so the comparison is with the index.
// Retired samples do not count as use.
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
    // A hidden definition is still listed while a live sample uses it. That test scans the
    // samples, so it stands last and runs only if the cheaper ones fail.
    for (const std::int32_t i : definitionOrder(isLayer))
        if (showAll || list[static_cast<std::size_t>(i)].shown || definitionUsed(isLayer, static_cast<std::size_t>(i)))
            visible.push_back(i);
    return visible;
}

bool QubEditModel::hasEmptyGroups() const
{
    for (const Band& band : bands) {
        std::int32_t present = 0;
        for (const auto& [key, cell] : band.cells)
            present += cell.presentCount;
        // A band may still have cells whose samples have all gone, so present samples are counted
        // instead of cells. The view filter plays no part.
        if (present == 0)
            return true;
    }
    for (const bool isLayer : {true, false})
        for (std::size_t i = 0; i < (isLayer ? layers : articulations).size(); ++i)
            if (!definitionUsed(isLayer, i))
                return true;
    return false;
}

// Gives each used articulation its number, and 0 to unused ones. Take used entries with fixed id
// 1, pending wish 1 and pending wish 4, then an unused one. The fixed id is kept, wish 4 is
// granted, wish 1 is taken and gets the next free number, 2. The result is 1, 2, 4, 0.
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
    // Runs after all fixed ids are known, so a wish never displaces one. Between two equal wishes
    // the earlier in the list wins.
    for (std::size_t i = 0; i < articulations.size(); ++i)
        if (used[i] && articulations[i].numberPending && articulations[i].numberValue != 0 &&
            !taken.contains(articulations[i].numberValue)) {
            ids[i] = articulations[i].numberValue;
            taken.insert(ids[i]);
        }
    std::uint64_t next = 1;
    for (const std::int32_t i : definitionOrder(false)) {
        const auto at = static_cast<std::size_t>(i);
        if (!used[at] || !articulations[at].numberPending || ids[at] != 0)
            continue;
        // next is never reset, so the search goes on from the last number given out. Going in id
        // order makes the lowest id get the lowest free number.
        while (taken.contains(next))
            ++next;
        ids[at] = next;
        taken.insert(next);
    }
    return ids;
}

std::string nextArticulationName(const std::vector<Definition>& articulations)
{
    // With two articulations the first try is "Articulation 3"; if one is already called
    // "ARTICULATION 3", the result is "Articulation 4". The loop ends because a finite list can
    // block only so many numbers.
    for (std::size_t n = articulations.size() + 1;; ++n) {
        const std::string candidate = "Articulation " + std::to_string(n);
        const std::string folded = toLowerAscii(candidate);
        if (std::none_of(articulations.begin(), articulations.end(),
                         [&](const Definition& d) { return toLowerAscii(d.name) == folded; }))
            return candidate;
    }
}

} // namespace bt6::ui::qubedit::logic
