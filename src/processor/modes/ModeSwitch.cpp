/*
 * Makes the lanes follow the input mode parameter. applyInputModeChange compares it with the mode
 * that the lanes are set up for. A change between the families runs switchModeFamily, which
 * exchanges sets, stacks, strips and routings in a fixed order and then rebuilds the map. Between
 * Live and Drum mode nothing is exchanged.
 */
#include "processor/modes/ModeSwitch.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "platform/PathText.h"

namespace bt6 {
namespace {

using params::ParkingStore;

constexpr std::uint16_t traceFamilySwitched = 304, traceSetsAfterSwitch = 305, traceModeApplied = 306;
constexpr int tracedNameLength = 14;

} // namespace

void ModeSwitch::applyInputModeChange()
{
    auto& modes = with.modes;
    const auto mode = context.inputMode();
    // Cleared before the early return, so the check of the parked sets happens once for each time
    // the flag is set. It also forces a pass when the mode itself is unchanged.
    const bool unchecked = std::exchange(modes.parkedSetsUnchecked, false);
    if (mode == modes.applied && !unchecked)
        return;

    const double startMs = context.clock.nowMillis();
    const bool isKit = mode == params::InputMode::Kit;
    // With no mode applied yet, the new one stands in for the old, so the first pass after a
    // restore finds no change of family and exchanges nothing. From here on `applied` holds the
    // new mode, and wasKit is needed to name the store that was parked until now.
    const bool wasKit = std::exchange(modes.applied, mode).value_or(mode) == params::InputMode::Kit;
    if (wasKit != isKit) {
        // Once a set is on its way, its lane waits for it.
        if (unchecked)
            with.parkedSets.reloadParkedSets(InputModeState::storeParkedWhile(wasKit));
        switchModeFamily(isKit);
    } else if (unchecked) {
        loadParkedFamily();
    }
    modes.publishLaneFamily();
    log::trace(traceModeApplied, {mode, context.clock.nowMillis() - startMs});
}

void ModeSwitch::switchModeFamily(bool enteringKit)
{
    const auto batch = with.mapLink.batch();
    // Runs before anything moves, on the settings about to be parked. The second sync below runs
    // on those brought in.
    with.sync.syncFromParameters();
    with.publisher.syncPhaseFlags();
    with.parkedSets.stockFromLiveLane(enteringKit);
    with.parkedSets.swapWithLanes(enteringKit);

    // Read once, so that all the swaps below use the same lane. singleLane() can fall back on the
    // current lane, which setCurrentLane is about to set.
    const int singleLane = with.modes.singleLane();
    with.strips.swapStacks(enteringKit, singleLane);
    if (!enteringKit)
        with.currentLane.setCurrentLane(singleLane);
    with.strips.swapModeStrips(enteringKit, singleLane);
    with.strips.swapRoutingRecords(enteringKit);
    with.sync.readTomSplits();
    with.tomFitter.invalidate(TomFitReason::InputMode);
    with.sync.syncFromParameters();
    // Comes after the stacks, strips and routings are all in place, so that no lane is set up from
    // a mixture of both families.
    with.publisher.applyAllLaneStacks();
    with.currentLane.updateActiveLanes();
    with.mapLink.rebuild();

    ++switches;
    log::trace(traceFamilySwitched, {!enteringKit, enteringKit, core::laneCount});
    traceLoadedSets(traceSetsAfterSwitch);
    loadParkedFamily();
    with.preview.resyncUnsavedPreviews();
}

void ModeSwitch::loadParkedFamily()
{
    // `applied` already names the new mode, so after a switch this is the store that has just
    // received the family being left.
    with.parkedSets.reloadParkedSets(with.modes.parkedStore());
    with.warm.warmStackStore();
}

// The values are the single lane, the current lane, a flag for each live lane, one for each parked
// kit lane and one for the shared set. Names are added just for places that hold a set, so the
// flags are needed to match them: flags 1, 0, 1 come with two names, for the first and third
// place.
void ModeSwitch::traceLoadedSets(std::uint16_t code) const
{
    diag::TraceArgs values{with.modes.singleLane(), context.currentLane.load()};
    juce::StringArray names;
    const auto add = [&](const engine::InstrumentPtr& instrument) {
        values.add(instrument != nullptr);
        if (instrument)
            names.add(core::utf8(fs::fileStem(originPath(*instrument))).substring(0, tracedNameLength));
    };
    for (int lane = 0; lane < core::laneCount; ++lane)
        add(context.engine.laneInstrument(lane));
    for (int lane = 0; lane < core::laneCount; ++lane)
        add(with.parkedSets.parkedSet(ParkingStore::Kit, lane).instrument);
    add(with.parkedSets.parkedSet(ParkingStore::Shared, 0).instrument);
    log::trace(code, values, names.joinIntoString(","));
}

} // namespace bt6
