/*
 * Turns parameter values and per-lane tables into the block that the engine is given.
 * `pollChanges` copies the sources into `values` and picks up published tables, and `compile`
 * builds `compiled` from both. Setters edit `tables` under a lock and publish the lane's copy.
 * Queries read a separate snapshot of the values, except `detectParams` during a hold. While
 * `holding` is set, nothing is compiled for the engine or published to it.
 */
#include "engine/params/ParamCompiler.h"

#include "engine/DrumEngine.h"

#include <bit>

namespace bt6::engine {

// `currentValues` reads `sources`, so that member has to be initialised before `values`.
ParamCompiler::ParamCompiler() : values(currentValues())
{
    compile();
}

void ParamCompiler::bind(const ValueLookup& lookup, ValueChanges changes)
{
    std::ranges::transform(params::kParamSpecs, sources.begin(), lookup, &params::ParamSpec::id);
    changesSignalled = changes == ValueChanges::Signalled;
    const std::scoped_lock lock(snapshotMutex);
    // Makes the next snapshot read the new sources even if the change count has not moved.
    snapshotChanges.reset();
}

void ParamCompiler::prepare(DrumEngine& target)
{
    sampleRate = target.sampleRate();
    // Stored before the two calls below, which reach the engine through it.
    engine = &target;
    refreshReverbControls();
    compileAndPublish();
}

void ParamCompiler::compileAndPublish() noexcept
{
    if (!isPrepared() || holding.load(std::memory_order_acquire))
        return;
    // Sweeps all values even if the count has not moved, as it may not have after `bind`.
    pollChanges(true);
    compile();
    engine.load()->publishParams(compiled);
}

void ParamCompiler::hold() noexcept
{
    // Must come before the flag: once `holding` is set this call returns at once, and the latest
    // changes would be left out.
    compileAndPublish();
    holding.store(true, std::memory_order_release);
}

bool ParamCompiler::publishChanges() noexcept
{
    // `pollChanges` is tested last because it overwrites `values` and refreshes the tables, which
    // must stand still during a hold.
    if (!isPrepared() || holding.load(std::memory_order_acquire) || !pollChanges())
        return false;
    compile();
    engine.load()->publishParams(compiled);
    return true;
}

bool ParamCompiler::pollChanges(bool everyValue) noexcept
{
    // Read before the values, so that a store which this sweep misses leaves the count unseen for the next block.
    const auto changes = valueChanges.load(std::memory_order_acquire);
    bool changed = false;
    // Sources that do not signal their changes are compared on each call.
    if (everyValue || !changesSignalled.load(std::memory_order_relaxed) || changes != sweptChanges) {
        sweptChanges = changes;
        // Bit patterns, so that a NaN is a change only once.
        std::uint32_t changedBits = 0;
        for (std::size_t row = 0; row < values.size(); ++row) {
            const float value = currentValue(row);
            // 0 and -0 differ in their bits, so going from one to the other counts as a change.
            changedBits |= std::bit_cast<std::uint32_t>(value) ^ std::bit_cast<std::uint32_t>(values[row]);
            values[row] = value;
        }
        changed = changedBits != 0;
    }
    // `|=` refreshes the tables of each lane; a short-circuiting `||` would skip the lanes after
    // the first change.
    for (auto& laneTables : publishedTables)
        changed |= laneTables.refresh();
    return changed;
}

void ParamCompiler::compile() noexcept
{
    const ParamReading reading(values, index);
    // Assigns the global part alone; the lanes are compiled in place below.
    static_cast<GlobalParams&>(compiled) = reading.globals();
    for (std::size_t lane = 0; lane < compiled.lanes.size(); ++lane)
        reading.compileLane(lane, publishedTables[lane].current(), sampleRate, compiled.lanes[lane]);
}

float ParamCompiler::currentValue(std::size_t row) const noexcept
{
    const auto* source = sources[row];
    return source != nullptr ? source->load(std::memory_order_relaxed) : params::kParamSpecs[row].defaultValue;
}

ParamValues ParamCompiler::currentValues() const noexcept
{
    ParamValues now;
    for (std::size_t row = 0; row < now.size(); ++row)
        now[row] = currentValue(row);
    return now;
}

// The caller holds `snapshotMutex` for as long as it uses the returned reference, since a later
// call may overwrite the snapshot.
const ParamValues& ParamCompiler::snapshotValues() const noexcept
{
    // Read before the values, so that a change counted during the copy makes the next call copy
    // again. Without a count, each call copies.
    const auto changes = signalledChanges();
    if (!changes || changes != snapshotChanges) {
        snapshot = currentValues();
        snapshotChanges = changes;
    }
    return snapshot;
}

void ParamCompiler::updateTables(int lane, const std::function<void(LaneTables&)>& change)
{
    if (!core::isLane(lane))
        return;
    const std::scoped_lock lock(tablesMutex);
    LaneTables& laneTables = tables[lane];
    // Kept for comparison, so that an edit which changes nothing is not published and causes no
    // recompile.
    const LaneTables before = laneTables;
    change(laneTables);
    if (laneTables != before)
        publishedTables[lane].publish(laneTables);
}

void ParamCompiler::setDetectionDefaults(int lane, const DetectionDefaults& defaults)
{
    if (!core::isLane(lane))
        return;
    const std::scoped_lock lock(tablesMutex);
    LaneTables& laneTables = tables[lane];
    if (laneTables.detection == defaults)
        return;
    laneTables.detection = defaults;
    publishedTables[lane].publish(laneTables);
}

void ParamCompiler::setSlotWord(int lane, int slot, int routing)
{
    if (core::isStackSlot(slot))
        updateTables(lane,
                     [=](LaneTables& edited) { edited.slotWords[slot].route = static_cast<std::uint8_t>(routing); });
}

void ParamCompiler::setSlotRecord(int lane, int slot, const SlotSound& record)
{
    if (!core::isStackSlot(slot))
        return;
    updateTables(lane, [&](LaneTables& edited) {
        SlotSound& sound = edited.slotRecords[slot];
        // The `pitchOn` of `record` is ignored, and assigning through `SlotSound` leaves the
        // slot's pitch lock and semitones alone.
        const bool pitchOn = sound.pitchOn;
        sound = record;
        sound.pitchOn = pitchOn;
    });
}

DetectParams ParamCompiler::detectParams(int lane) const
{
    if (!core::isLane(lane))
        return {};
    // Held, the block that plays was compiled from `values` and the published tables, which nothing moves meanwhile.
    if (holding.load(std::memory_order_acquire))
        return ParamReading(values, index).detectParams(lane, publishedTables[lane].current(), sampleRate);
    // Locking both at once avoids a deadlock over their order. `tables` holds the latest edits,
    // which the playing block may not have picked up yet.
    const std::scoped_lock lock(snapshotMutex, tablesMutex);
    return ParamReading(snapshotValues(), index).detectParams(lane, tables[lane], sampleRate);
}

dsp::ChannelStripSettings ParamCompiler::captureParameterSnapshot(int lane) const
{
    if (!core::isLane(lane))
        return {};
    const std::scoped_lock lock(snapshotMutex);
    return ParamReading(snapshotValues(), index).strip(lane);
}

state::LaneSynthState ParamCompiler::readLaneSynthState(int lane) const
{
    if (!core::isLane(lane))
        return {};
    const std::scoped_lock lock(snapshotMutex);
    return ParamReading(snapshotValues(), index).synthState(lane);
}

void ParamCompiler::refreshReverbControls() const
{
    if (!isPrepared() || holding.load(std::memory_order_acquire))
        return;
    // Held across the whole loop, because `now` refers to the shared snapshot.
    const std::scoped_lock lock(snapshotMutex);
    const auto& now = snapshotValues();
    const ParamReading reading(now, index);
    // A size of 50 is passed on as 0.5, and a variation of 1 as 0.
    for (int lane = 0; lane < core::laneCount; ++lane)
        engine.load()->setReverbControls(lane, now[index.lanes[lane].verbSize] / 100.0f,
                                         reading.synthState(lane).morphVariation - 1);
}

} // namespace bt6::engine
