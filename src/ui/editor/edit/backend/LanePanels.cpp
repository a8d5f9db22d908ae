/*
 * Reads and changes the hit editor's panel values under the state lock, either in the live lanes
 * or in a parked store. Both ways sync from the parameters first, so that they work on current
 * values. A change arrives as two snapshots, and only the fields that differ between them are
 * carried into the present state. Each live lane that changed is then published and its gains,
 * stack and map settings are brought up to date.
 */
#include "ui/editor/edit/backend/LanePanels.h"

#include "processor/Loadout.h"
#include "ui/editor/edit/undo/ChangedFields.h"

namespace bt6::ui::edit {
namespace {

// Merges field by field: if both snapshots hold the same level while automation has moved the
// panel's, the panel keeps the automated one. A field left out of these lists would never reach
// the panel.
void takeChanges(state::LanePanel& panel, const state::LanePanel& from, const state::LanePanel& to)
{
    using Layer = state::LayerSettings;
    using Panel = state::LanePanel;
    using Routing = state::ArticulationRouting;
    using Window = state::DynamicsWindow;

    for (int layer = 0; layer < core::layerCount; ++layer)
        editor::takeChangedFields(panel[layer], from[layer], to[layer], &Layer::trimDb, &Layer::solo, &Layer::mute,
                                  &Layer::level, &Layer::velocityCurve, &Layer::envelope);
    editor::takeChangedFields(panel, from, to, &Panel::curveLink, &Panel::roomMixMode, &Panel::velocityCurve,
                              &Panel::envelope, &Panel::articulation);
    editor::takeChangedFields(panel.dynamics, from.dynamics, to.dynamics, &Window::low, &Window::high,
                              &Window::inputLow, &Window::inputHigh);
    editor::takeChangedFields(panel.routing, from.routing, to.routing, &Routing::zoneSlots, &Routing::routingWord,
                              &Routing::splitPercents);

    // Half of a new order would name an articulation twice.
    if (from.routing.ladderOrder != to.routing.ladderOrder)
        panel.routing.ladderOrder = to.routing.ladderOrder;
}

} // namespace

state::EditPanelState readPanelState(Loadout& loadout, std::optional<params::ParkingStore> store)
{
    const juce::ScopedLock lock(loadout.context.stateLock);
    loadout.sync.syncFromParameters();
    auto panels = store ? loadout.parkedSettings.parkedEditPanel(*store) : loadout.context.retainedState.editPanel;
    // Done on the copy alone; the stored first layer keeps its own envelope. When both snapshots
    // come from here and agree on it, applyPanelStateChange does not write the shown envelope
    // back.
    for (auto& panel : panels.lanes)
        panel[0].envelope = panel.envelope;
    return panels;
}

void applyPanelStateChange(Loadout& loadout, std::optional<params::ParkingStore> store,
                           const state::EditPanelState& before, const state::EditPanelState& after)
{
    const juce::ScopedLock lock(loadout.context.stateLock);
    loadout.sync.syncFromParameters();
    // Parked values are not those of the live lanes, so nothing is published or refreshed for them
    // here.
    if (store)
        return loadout.parkedSettings.applyParkedEditPanel(*store, before, after);

    auto& panels = loadout.context.retainedState.editPanel;
    editor::takeIfChanged(panels.editWindow, before.editWindow, after.editWindow);
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // A lane with equal snapshots is skipped whole, which also spares it the updates below.
        if (before.lanes[lane] == after.lanes[lane])
            continue;
        // The merge goes into the retained state before the calls that pass the lane's settings
        // on.
        takeChanges(panels.lanes[lane], before.lanes[lane], after.lanes[lane]);
        loadout.sync.publishLanePanelParams(lane);
        loadout.publisher.refreshLaneLayerGains(lane);
        loadout.publisher.applyLaneStack(lane);
        loadout.mapLink.pushLaneSettings();
    }
}

} // namespace bt6::ui::edit
