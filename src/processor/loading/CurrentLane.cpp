/*
 * Moves the user's work from lane to lane when another becomes the current one, empties the lanes
 * left behind, and tells the engine and the track map what is heard. setCurrentLane runs the whole
 * sequence, and its order matters because the later steps go by context.currentLane.
 */
#include "processor/loading/CurrentLane.h"

#include "core/log/Log.h"
#include "platform/PathText.h"

namespace bt6 {
namespace {

constexpr std::uint16_t traceLaneEmptied = 272, traceRecordDropped = 275;

} // namespace

CurrentLane::CurrentLane(ProcessorContext& shared, Collaborators collaborators) : context(shared), with(collaborators)
{
    context.currentLane = context.retainedState.instanceLane.lane;
}

void CurrentLane::setCurrentLane(int lane)
{
    if (!core::isLane(lane) || context.isKitInputMode())
        return;
    // The loadout moves while context.currentLane still names the old lane, and before the other
    // lanes are unloaded, which would otherwise empty the lane that it comes from.
    if (lane != context.currentLane)
        moveLaneLoadout(context.currentLane, lane);
    context.currentLane = lane;
    context.retainedState.instanceLane.chosen = true;
    unloadInactiveLanes();
    updateActiveLanes();
}

void CurrentLane::moveLaneLoadout(int fromLane, int toLane)
{
    context.engine.requestLaneReset(fromLane);
    with.stacks.moveStack(fromLane, toLane);
    context.map.swapLanes(fromLane, toLane);
    if (onLaneMoved)
        onLaneMoved(fromLane, toLane);
    // Comes last, so that the rebuild is asked for only once the stack, the map's lanes and the
    // listener's analyses have all moved.
    with.mapLink.rebuildWhenQuiet();
}

void CurrentLane::adoptCurrentLaneSettings(int lane)
{
    const int current = context.currentLane;
    if (!core::isLane(lane) || lane == current || context.isKitInputMode())
        return;

    auto& session = context.retainedState;
    auto& panel = session.editPanel.lanes[lane];
    // A copy of the current lane's panel. The target's own articulation and routing are put into
    // it before it replaces the target's panel.
    auto adopted = session.editPanel.lanes[current];
    adopted.articulation = panel.articulation;
    adopted.routing = panel.routing;
    panel = adopted;
    session.synths.lanes[lane] = session.synths.lanes[current];
    session.synths.morphPaths[lane] = session.synths.morphPaths[current];
    context.reverbs.copyLane(current, lane);

    params::TreeParamAccess parameters(context.parameters);
    params::copyLaneParams(current, lane, parameters, parameters);
    // Takes up the copied parameters now instead of at the next sync, so that the settings pushed
    // to the map below are up to date.
    with.sync.syncFromParameters();
    with.mapLink.pushLaneSettings();
}

void CurrentLane::unloadInactiveLanes()
{
    // Either sign of Kit mode is enough to keep every lane.
    if (with.modes.isKitByRestoreHint() || with.modes.applied == params::InputMode::Kit)
        return;
    const int current = context.currentLane;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (lane == current)
            continue;
        // A lane can have a record without an instrument. Both cases are unloaded, each with its
        // own trace, and a lane with neither is skipped. The trace takes the path before
        // unloadLane runs.
        if (context.engine.laneInstrument(lane))
            log::trace(traceLaneEmptied, {current, lane});
        else if (with.sets.record(lane).present)
            log::trace(traceRecordDropped, {current, lane}, fs::fileName(with.sets.path(lane)));
        else
            continue;
        with.sets.unloadLane(lane);
    }
}

void CurrentLane::updateActiveLanes()
{
    const int current = context.currentLane;
    context.engine.currentLane = current;

    const bool kit = with.modes.inputModeIsAllLanes();
    core::PerLane<bool> active;
    // In Kit mode the other lanes join only once the stems are ready; until then the current lane
    // is active alone.
    active.fill(kit && with.kit.stemsReady());
    active[current] = true;

    // Both setters run before either result is looked at, so that a change of mode cannot keep the
    // lanes from being set.
    const bool familyChanged = context.map.setKitMode(kit);
    const bool lanesChanged = context.map.setLanesEnabled(active);
    // Entering Kit mode rebuilds at once. Leaving it, or a change in the lanes alone, waits for
    // quiet, and no change means no rebuild.
    if (familyChanged && kit)
        with.mapLink.rebuild();
    else if (familyChanged || lanesChanged)
        with.mapLink.rebuildWhenQuiet();
}

} // namespace bt6
