/*
 * Copies session state into the tables that the engine plays from, and keeps the polarity
 * decisions of engine and session in step. Routing, layer gains and slots each have their own
 * publishing method, which rewrites its part of the lane's tables through the compiler; prepare
 * runs them all for every lane. Polarity goes both ways: a decision made by the engine is saved,
 * and a saved one is handed back while the engine has none.
 */
#include "processor/lanes/LanePublisher.h"

#include "processor/lanes/LayerLevels.h"
#include "sources/instrument/Instrument.h"

namespace bt6 {
namespace {

using engine::StackRouting;
using state::RoomMixMode;
using state::SlotKind;

/// For the lane's tables and for a slot's record.
void copyEnvelopes(const state::LayerBlock& block, auto& target)
{
    for (int layer = 0; layer < core::layerCount; ++layer) {
        target.envAttackMs[layer] = block[layer].envelope.attackMs;
        target.envHoldMs[layer] = block[layer].envelope.holdMs;
        target.envReleaseMs[layer] = block[layer].envelope.releaseMs;
    }
}

// These slots need no instrument. With one, the instrument picks the band; without one, the band
// is only forced into range, so band 0 becomes 1. The record's other fields keep their defaults.
engine::EngineSlotRecord classSlotRecord(const state::StackSlot& slot, const Instrument* instrument)
{
    const bool isHat = slot.kind == SlotKind::Hat;
    engine::EngineSlotRecord record;
    record.classKind = isHat ? engine::SlotClass::HiHat : engine::SlotClass::Toms;
    record.classIndex =
        static_cast<std::uint8_t>(instrument != nullptr ? instrument->layers.pickBand(slot.band, isHat)
                                                        : std::clamp<int>(slot.band, 1, engine::maxArticulations));
    return record;
}

engine::EngineSlotRecord layeredSlotRecord(const state::StackSlot& slot, const Instrument& instrument)
{
    const auto block = slot.layers.withCurveLink();
    // The divisor is a float, so this is no integer division: with a maximum of 127, velocity 64
    // gives about 0.504.
    const auto unit = [](std::uint8_t velocity) { return velocity / float{engine::maxMidiVelocity}; };

    engine::EngineSlotRecord record;
    record.present = true;
    // The gains below are filled in whatever the mode is; this flag alone tells whether the mode
    // is Measured.
    record.hasLayerTable = block.roomMixMode == RoomMixMode::Measured;
    record.instrumentLayerGains = layerGainTable(instrument);
    // Only layers that the instrument has are counted, so a solo left on a fader without a layer
    // does not silence the others.
    record.layerGain = layerMixGains(block, mixLayerCount(instrument));
    std::ranges::transform(block.layers, record.layerCurve.begin(), &state::LayerSettings::velocityCurve);
    copyEnvelopes(block, record);
    record.dynWindowLo = unit(block.dynamics.low);
    record.dynWindowHi = unit(block.dynamics.high);
    record.dynInputLo = unit(block.dynamics.inputLow);
    record.dynInputHi = unit(block.dynamics.inputHigh);
    record.pitchOn = slot.pitchOverride;
    record.pitchLock = slot.pitchLock;
    record.pitchSt = slot.pitch;
    record.speedSt = slot.speed;
    return record;
}

engine::EngineSlotRecord slotRecord(const state::StackSlot& slot, const Instrument* instrument)
{
    // The kind is tested before the instrument, because a hat or toms slot gets its record even
    // without one. An ordinary slot without an instrument gets the same default record as an empty
    // slot.
    if (slot.filled && slot.kind != SlotKind::Ordinary)
        return classSlotRecord(slot, instrument);
    return slot.filled && instrument != nullptr ? layeredSlotRecord(slot, *instrument) : engine::EngineSlotRecord{};
}

} // namespace

void LanePublisher::prepare()
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        refreshLaneLayerGains(lane);
        publishLaneSlots(lane);
        applyLaneStack(lane);
    }
    syncPhaseFlags();
}

// Both applyLaneStack and readLaneSettings take the routing from here, so what the lane plays and
// what its detection settings say agree. Only the hat and toms lanes have a routing of their own;
// the others get the default. The automatic switches and the split points come from the note map,
// the zone slots from the lane's panel.
StackRouting LanePublisher::routingOf(int lane) const
{
    const auto& notes = context.retainedState.noteMap.map;
    const auto& chosen = context.retainedState.editPanel.lanes[lane].routing;
    if (lane == core::Lane::Hat)
        return StackRouting::fromLaneStack({.mode = StackRouting::Mode::HiHat,
                                            .enabled = notes.hatAuto,
                                            .useExclusion = true,
                                            .splits = {notes.hatSplits[0], notes.hatSplits[1], 0.0f},
                                            .zoneSlots = chosen.zoneSlots,
                                            .allowedMask = chosen.routingWord,
                                            .percentages = chosen.splitPercents,
                                            .slotList = chosen.ladderOrder});
    if (lane == core::Lane::Toms)
        return StackRouting::fromLaneStack({.mode = StackRouting::Mode::Toms,
                                            .enabled = notes.tomAuto,
                                            .unpitchedToZone2 = true,
                                            .splits = notes.tomSplits,
                                            .zoneSlots = chosen.zoneSlots});
    return {};
}

void LanePublisher::applyLaneStack(int lane)
{
    context.compiler.updateTables(lane, [&](engine::LaneTables& tables) { tables.routing = routingOf(lane); });
}

void LanePublisher::applyAllLaneStacks()
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        applyLaneStack(lane);
}

void LanePublisher::refreshLaneLayerGains(int lane)
{
    const auto instrument = context.engine.laneInstrument(lane);
    context.compiler.updateTables(lane, [&](engine::LaneTables& tables) {
        const auto& panel = context.retainedState.editPanel.lanes[lane];
        tables.instrumentLayers = instrument ? mixLayerCount(*instrument) : 0;
        // The table is dropped first, so that a lane that has left Measured mode does not keep its
        // old gains. In Measured mode without an instrument, every factor is 1.
        tables.layerGainTable.reset();
        if (panel.roomMixMode == RoomMixMode::Measured)
            tables.layerGainTable =
                instrument ? layerGainTable(*instrument) : engine::filledWith<engine::LayerGains>(1.0f);
        copyEnvelopes(panel, tables);
    });
}

void LanePublisher::publishLaneSlots(int lane)
{
    context.compiler.updateTables(lane, [&](engine::LaneTables& tables) {
        for (int index = 0; index < core::stackSlotCount; ++index) {
            const auto& slot = context.retainedState.stacks.lanes[lane][index];
            tables.slotWords[index] = {slot.level, slot.velocityLow, slot.velocityHigh, slot.classMask};
            // The pointer is only sure to be valid until the end of this statement, since the
            // owner that slotInstrument returns may be a temporary. slotRecord must not keep it.
            tables.slotRecords[index] = slotRecord(slot, context.engine.slotInstrument(lane, index).get());
        }
    });
}

// Sample rate and routing are added to what the parameters give, so a change of either also makes
// the settings differ from those stored before. The rate loses its fraction: 44100.5 becomes
// 44100.
engine::DetectSettings LanePublisher::readLaneSettings(int lane) const
{
    const auto detection = context.compiler.detectParams(lane);
    engine::DetectSettings settings = detection;
    settings.sampleRate = static_cast<int>(context.usableSampleRate());
    settings.splitRecord = routingOf(lane);
    return settings;
}

void LanePublisher::syncPhaseFlags()
{
    // An export decides afresh and puts everything back; an engine that is not prepared has no chains to decide.
    if (context.renderingFile || !context.engine.isPrepared())
        return;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        syncLanePhase(lane);
        context.engine.lane(lane).stack.forEachChain(
            [&](int slot, engine::SlotChain& playing) { syncSlotPhase(lane, slot, playing.chain.polarity); });
    }
}

// The engine's own decision wins over the saved one and overwrites it. A saved one is used only if
// it was made for the same instrument, which the identity hash tells. Without an instrument the
// saved entry stays as it is, ready for when the set is back.
void LanePublisher::syncLanePhase(int lane)
{
    const auto instrument = context.engine.laneInstrument(lane);
    if (!instrument)
        return;
    auto& saved = context.retainedState.lanePhases;
    auto& entry = saved.lanes[lane];
    auto& polarity = context.engine.lane(lane).chain.polarity;
    if (const auto inverted = polarity.decision()) {
        entry = {instrument->identityHash(), true, *inverted};
        saved.present = true;
    } else if (const auto kept = saved.keptFor(lane, instrument->identityHash())) {
        polarity.takeKept(*kept);
    }
}

void LanePublisher::syncSlotPhase(int lane, int slot, engine::InputPolarity& polarity)
{
    const auto instrument = context.engine.slotInstrument(lane, slot);
    if (!instrument)
        return;
    auto& saved = context.retainedState.slotPhases;
    // Unlike the lanes, the slots have no fixed entries: a row exists only once a polarity has
    // been decided, and lane and slot together find it.
    const auto row =
        std::ranges::find_if(saved.rows, [=](const auto& each) { return each.lane == lane && each.slot == slot; });
    const bool hasRow = row != saved.rows.end();
    // A known row is overwritten and a missing one appended, so a slot never gets a second row
    // here. A row saved for another instrument is not applied, but stays until the engine decides
    // for the new one.
    if (const auto inverted = polarity.decision()) {
        (hasRow ? *row : saved.rows.emplace_back()) = {static_cast<std::uint8_t>(lane), static_cast<std::uint8_t>(slot),
                                                       instrument->identityHash(), *inverted};
        saved.present = true;
    } else if (hasRow && row->identityHash == instrument->identityHash()) {
        polarity.takeKept(row->inverted);
    }
}

} // namespace bt6
