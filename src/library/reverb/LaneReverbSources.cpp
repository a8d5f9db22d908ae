/*
 * Keeps a record per lane of its impulse response and morph bank, and passes both to the engine
 * through the hooks. Selecting or restoring finds a file, loads it through the cache at the
 * current rate and ends in setIrState or setMorphState, where data at another rate is converted,
 * installed and recorded. Failed loads leave the lane's sound in place. prepare() has to supply
 * the rate and hooks before anything can reach the engine.
 */
#include "library/reverb/LaneReverbSources.h"

#include "library/reverb/IrMessages.h"
#include "core/text/MessageText.h"
#include "library/reverb/IrFile.h"
#include "library/reverb/MorphBankFile.h"
#include "platform/PathText.h"
#include "platform/ShippedData.h"

#include <algorithm>

namespace bt6::reverb {
namespace {

using state::IrSelection;

constexpr const char* laneOutOfRange = "IR select: lane out of range";
constexpr int damagedMorphFileNumber = 433;

} // namespace

LaneReverbSources::LaneReverbSources(std::string irFolder)
    : folder(irFolder.empty() ? fs::joinPath(paths::shippedDataFolder(), "IR Files") : std::move(irFolder)),
      cache(loadIrWav)
{}

void LaneReverbSources::prepare(int rate, Hooks engineHooks)
{
    // Rate, hooks and flag are set before the restoring, which uses all three: without the flag
    // the selections would be stored but not loaded.
    sampleRate = rate;
    hooks = std::move(engineHooks);
    prepared = true;
    restoreSelections(selections());
    // If a bank's file has gone since, loadMorphFile installs the bank that is still held,
    // converted to the new rate.
    for (int lane = 0; lane < core::laneCount; ++lane)
        loadMorphFile(lane, morphState(lane).path);
}

const IrCatalog& LaneReverbSources::refreshIrCatalog()
{
    return catalog = IrCatalog::ofFolder(folder);
}

std::string LaneReverbSources::selectFactoryIr(int lane, int id)
{
    if (!core::isLane(lane))
        return laneOutOfRange;
    if (refreshIrCatalog().entries.empty())
        return noFactoryIrsMessage;
    // The entry points into the catalogue, so nothing may refresh that until the path has been
    // used.
    const IrCatalog::Entry* entry = catalog.find(id == IrSelection::laneDefault ? defaultIrForLane(lane, catalog) : id);
    if (entry == nullptr)
        return "IR select: unknown factory id " + std::to_string(id);
    // Records the id as given, so a lane set to its default stays on the default instead of being
    // tied to today's entry.
    return loadIrFile(lane, entry->path, {id, {}});
}

std::string LaneReverbSources::selectUserIrFile(int lane, const std::string& path)
{
    return core::isLane(lane) ? loadIrFile(lane, path, {IrSelection::byPath, path}) : laneOutOfRange;
}

void LaneReverbSources::restoreSelection(int lane, const IrSelection& selection)
{
    refreshIrCatalog();
    // Stored before loading, so the choice survives even if its file can't be read.
    irs[static_cast<std::size_t>(lane)].selection = selection;
    if (prepared)
        loadSelectedIr(lane, selection);
}

void LaneReverbSources::restoreSelections(const core::PerLane<IrSelection>& restored)
{
    for (int lane = 0; const IrSelection& selection : restored)
        restoreSelection(lane++, selection);
}

core::PerLane<IrSelection> LaneReverbSources::selections() const
{
    core::PerLane<IrSelection> all;
    std::ranges::transform(irs, all.begin(), &IrState::selection);
    return all;
}

std::string LaneReverbSources::loadMorphFile(int lane, const std::string& path)
{
    if (!core::isLane(lane))
        return "bad lane";
    MorphState state{path, {}, path.empty() ? nullptr : findOrReadBank(path), sampleRate};
    // On failure the former bank returns together with its own rate, and only the path and the
    // error are new. Setting it again installs the old bank once more.
    if (!path.empty() && !state.bank) {
        state = morphState(lane);
        state.path = path;
        state.error = ui::withErrorNumber(
            "This Morph file could not be opened. It may be damaged. Download it again from the store.",
            damagedMorphFileNumber);
    }
    setMorphState(lane, std::move(state));
    return morphState(lane).error;
}

void LaneReverbSources::copyLane(int from, int to)
{
    if (!core::isLane(from) || !core::isLane(to) || from == to)
        return;
    IrState ir = irState(from);
    // The same default means different responses per lane: copying lane 1 to lane 0 unresolved
    // would turn "Snare Plate" into "Drum Room".
    if (ir.selection.index == IrSelection::laneDefault)
        ir.selection.index = defaultIrForLane(from, refreshIrCatalog());
    // When both lanes already share the same data, only the record is updated and the engine's
    // impulse is not installed again.
    if (ir.data == irState(to).data)
        irs[static_cast<std::size_t>(to)] = std::move(ir);
    else
        setIrState(to, std::move(ir));
    if (morphState(from) != morphState(to))
        setMorphState(to, morphState(from));
}

void LaneReverbSources::setIrState(int lane, IrState state)
{
    // Reached when a kept state comes back after a rate change: one taken at 44100 is converted
    // before an engine at 48000 gets it.
    if (state.data && state.sampleRate != sampleRate)
        state.data = std::make_shared<const ResampledIr>(
            ResampledMorphBank::resampleItem(state.data->left, state.data->right, state.sampleRate, sampleRate));
    state.sampleRate = sampleRate;
    // The engine receives a bare pointer, so the lane's record must own the data. Installing comes
    // before the record is overwritten, which keeps the old response alive until the new one is in
    // place.
    if (hooks.installIr)
        hooks.installIr(lane, state.data.get());
    irs[static_cast<std::size_t>(lane)] = std::move(state);
}

void LaneReverbSources::setMorphState(int lane, MorphState state)
{
    // The bank is shared and const, so the conversion works on a copy and leaves other holders
    // with theirs.
    if (state.bank && state.sampleRate != sampleRate)
        state.bank = std::make_shared<const ResampledMorphBank>(
            MorphBank{state.sampleRate, state.bank->items}.resampledTo(sampleRate));
    state.sampleRate = sampleRate;
    if (hooks.installMorphBank)
        hooks.installMorphBank(lane, state.bank);
    morphs[static_cast<std::size_t>(lane)] = std::move(state);
}

std::string LaneReverbSources::loadIrFile(int lane, const std::string& path, const IrSelection& selection)
{
    auto [ir, error] = cache.getIr(path, sampleRate);
    // Without a response nothing is touched, neither the selection nor the sound.
    if (ir)
        setIrState(lane, {selection, std::move(ir), sampleRate});
    return error;
}

void LaneReverbSources::loadSelectedIr(int lane, const IrSelection& selection)
{
    std::string path = selection.name;
    if (selection.index != IrSelection::byPath) {
        const IrCatalog::Entry* entry = catalog.find(selection.index);
        // An id that the catalogue lacks is loaded as the lane's default, but the selection itself
        // is recorded unchanged.
        if (entry == nullptr)
            entry = catalog.find(defaultIrForLane(lane, catalog));
        path = entry != nullptr ? entry->path : std::string();
    }
    // A file that has gone leaves the lane with the response that it had.
    if (!loadIrFile(lane, path, selection).empty())
        setIrState(lane, irState(lane));
}

std::shared_ptr<const ResampledMorphBank> LaneReverbSources::findOrReadBank(const std::string& path)
{
    // Banks are cached by path and rate, so a rate change leads to a new read and conversion.
    if (auto held = cache.findBank(path, sampleRate))
        return held;
    const auto file = readMorphBank(path);
    // The reason for the failure is dropped here; the caller puts its own message in the lane's
    // state.
    if (!file)
        return nullptr;
    auto bank = std::make_shared<const ResampledMorphBank>(file->resampledTo(sampleRate));
    cache.storeBank(path, sampleRate, bank);
    return bank;
}

} // namespace bt6::reverb
