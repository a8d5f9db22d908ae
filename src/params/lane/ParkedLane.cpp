/*
 * Moves a lane's settings between the live context and the records that hold them while the other
 * mode is active. The capture functions only copy; applying and restoring write a record back over
 * whatever the lane holds then. Taking a stack is a capture that also empties the lane, so it
 * pairs with a later restore for the same store. Showing a record in a panel entry leaves the
 * context alone and reads the record and the catalogue's defaults.
 */
#include "params/lane/ParkedLane.h"

namespace bt6::params {
namespace {

using state::DynamicsWindow;
using state::RoomMixMode;

// Capture and apply share this filter, so a suffix refused here is neither stored nor reset to its
// default. If the two used different filters, applying a record could wipe values that were never
// captured.
bool isParked(std::string_view suffix)
{
    return !isArticulationOrSplit(suffix) && !isKitFamily(suffix) && !isStackFamily(suffix);
}

// A mode in a present record wins. Without one, a lane that has a loaded set leaves TakeFromSet,
// since that mode would still wait for the next set to supply the levels.
void settleRoomMixMode(int lane, const LaneParamRecord& record, LaneParamContext& context)
{
    auto& mode = context.panelLane(lane).roomMixMode;
    const auto before = mode;
    if (record.present && record.roomMixMode)
        mode = *record.roomMixMode;
    else if (mode == RoomMixMode::TakeFromSet && context.laneHasLoadedSet(lane))
        mode = RoomMixMode::WholePercent;

    // The flags are raised on a real change and not cleared otherwise, so a change noted earlier
    // survives this call.
    if (mode != before)
        context.changed = context.roomMixChanged[lane] = true;
}

// The rows of different lanes share one container, so the others must stay.
void removePhaseRows(int lane, LaneParamContext& context)
{
    std::erase_if(context.slotPhaseRows(), [=](const state::SlotPhaseRow& row) { return row.lane == lane; });
}

float layerLevel(float percent, RoomMixMode mode)
{
    // Measured keeps 62.4 as it is, while the other modes round it to 62. The finite check has to
    // come first, because std::clamp hands a NaN through unchanged.
    const bool fractional = mode == RoomMixMode::Measured;
    if (!std::isfinite(percent))
        return fractional ? 100.0f : 0.0f;
    return std::clamp(fractional ? percent : std::nearbyint(percent), 0.0f, 100.0f);
}

std::uint8_t velocity(float value, int low = 0, int high = DynamicsWindow::highestVelocity)
{
    // fmax returns its other operand for a NaN, so a NaN becomes `low` and 200 becomes 127. The
    // cast therefore gets a value that fits, given bounds within 0..127.
    return static_cast<std::uint8_t>(std::fmin(std::fmax(std::nearbyint(value), low), high));
}

} // namespace

LaneParamRecord captureLaneParams(int lane, LaneParamContext& context, bool withRoomMixMode)
{
    // Without the room-mix mode in the record, applying it later lets the lane's current mode
    // decide.
    return {.present = true,
            .values = changedValues(lane, context.parameters(), isParked),
            .irSelection = context.laneIrSelection(lane),
            .morphPath = context.laneMorphPath(lane),
            .roomMixMode = withRoomMixMode ? std::optional(context.panelLane(lane).roomMixMode) : std::nullopt};
}

void applyLaneParams(int lane, const LaneParamRecord& record, LaneParamContext& context)
{
    // This runs before the check for presence, as a lane without a record needs its mode settled
    // too.
    settleRoomMixMode(lane, record, context);
    if (!record.present)
        return;
    // The loop walks the catalogue and not the record, which is how a parameter that the record
    // omits gets back to its default.
    for (const auto& spec : laneRows(lane, isParked))
        context.set(spec, findValue(record.values, spec.suffix()).value_or(spec.defaultValue));
    context.applyLaneIrSelection(lane, record.irSelection);
    context.applyLaneMorphPath(lane, record.morphPath);
}

LaneStackRecord captureLaneStack(int lane, LaneParamContext& context)
{
    LaneStackRecord record{true, context.laneStackTable(lane), {}};
    // Lane 0 makes the parked rows independent of the lane they came from; restoring writes the
    // real number back.
    for (const auto& row : context.slotPhaseRows())
        if (row.lane == lane)
            record.phaseRows.emplace_back(row).lane = 0;
    return record;
}

LaneStackRecord takeLaneStack(int lane, ParkingStore store, LaneParamContext& context)
{
    // The capture must come first, as the steps after it erase the rows and slots that it copies.
    auto record = captureLaneStack(lane, context);
    removePhaseRows(lane, context);
    context.parkSlotInstruments(lane, store);
    context.laneStackTable(lane).fill({});
    return record;
}

void restoreLaneStack(int lane, const LaneStackRecord& record, ParkingStore store, LaneParamContext& context)
{
    // Rows left from the stack being replaced would otherwise stand beside the restored ones.
    removePhaseRows(lane, context);
    if (record.present)
        context.laneStackTable(lane) = record.slots;
    else
        context.laneStackTable(lane).fill({});

    for (const auto& row : record.phaseRows)
        context.slotPhaseRows().emplace_back(row).lane = static_cast<std::uint8_t>(lane);
    if (!record.phaseRows.empty())
        context.markSlotPhaseRowsPresent();
    // By now the table and the phase rows already describe the restored stack.
    context.restoreSlotInstruments(lane, store);
}

// The entry's own room-mix mode is read, not the record's, so the caller sets it before the call.
void panelEntryFromRecord(state::LanePanel& entry, const LaneParamRecord& record, int lane)
{
    const auto value = [&](const std::string& suffix) {
        return findValue(record.values, suffix).value_or(defaultValueOf(laneParamId(lane, suffix)));
    };

    for (int i = 0; i < core::layerCount; ++i) {
        // Suffixes count layers from 1, so entry[0] reads "layer1.level".
        const auto layer = "layer" + std::to_string(i + 1);
        entry[i].level = layerLevel(value(layer + ".level"), entry.roomMixMode);
        entry[i].mute = isOn(value(layer + ".mute"));
        entry[i].solo = isOn(value(layer + ".solo"));
        entry[i].trimDb = value(layer + ".trim");
        entry[i].velocityCurve = value(layer + ".vcurve");
    }
    entry.curveLink = isOn(value("curvelink"));
    entry.velocityCurve = entry[0].velocityCurve;

    auto& window = entry.dynamics;
    window.low = velocity(value("dyn.lo"));
    window.high = velocity(value("dyn.hi"));
    // The upper input bound is settled first and is at least 4, so the limit for the lower one
    // cannot fall below 0. Stored inputs of 58 and 60 become 56 and 60; 50 and 2 become 0 and 4.
    window.inputHigh = velocity(value("dyn.inputhi"), DynamicsWindow::narrowestSpan);
    window.inputLow = velocity(value("dyn.inputlo"), 0, window.inputHigh - DynamicsWindow::narrowestSpan);

    // With "env.on" off, all three times stay unset, whatever the record lists for them.
    entry.envelope = {};
    if (isOn(value("env.on")))
        entry.envelope = {value("env.attack"), value("env.hold"), value("env.release")};
}

} // namespace bt6::params
