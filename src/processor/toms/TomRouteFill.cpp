/*
 * Chooses which sample each tom zone plays while notes.tomAuto is on, and records that choice in
 * the session state. A fill checks that the routes may be replaced, orders the set's toms from low
 * to high, then shares them out over the zones by how many of the song's tom pitches fall between
 * the current splits. The saved copy of the chosen routes is what later tells an automatic choice
 * from the user's own, so it has to be written together with the routes.
 */
#include "processor/toms/TomRouteFill.h"

#include "sources/instrument/Instrument.h"
#include "sources/names/SoundOrder.h"

#include <algorithm>
#include <utility>

namespace bt6 {

namespace {

/// The articulations of the tom lane's set that carry samples, named as the editor names them.
std::vector<ui::edit::tomqub::SlotChoice> tomChoices(const Instrument& instrument)
{
    // Articulations count from 1 and the name list from 0, so articulation 3 is named by entry 2.
    // Those without samples keep their place in the list and only lack their mask bit, since
    // dropping them would shift the numbers after them.
    std::vector<std::string> names;
    engine::ArticulationMask carriesSamples = 0;
    for (int articulation = 1; articulation <= instrument.layers.layerCount(); ++articulation) {
        const auto& name = instrument.articulationNames[static_cast<std::size_t>(articulation - 1)];
        names.push_back(name.empty() ? std::to_string(articulation) : name);
        if (instrument.layers.hasSamples(articulation))
            carriesSamples |= engine::articulationBit(articulation);
    }
    return ui::edit::tomqub::slotChoices(names, carriesSamples);
}

/// What the session saves of a fill.
state::AutoTomRoutes chosenFrom(std::span<const int> lowToHigh, const std::array<std::uint8_t, 4>& routes)
{
    // A choice among fewer than two toms is not kept: the empty state is returned, so these routes
    // no longer count as automatic.
    state::AutoTomRoutes chosen{.present = lowToHigh.size() >= 2, .routes = routes};
    for (const int articulation : lowToHigh)
        chosen.lowToHigh.push_back(static_cast<std::uint8_t>(articulation));
    return chosen.present ? chosen : state::AutoTomRoutes();
}

} // namespace

bool TomRouteFill::mayFill(const std::array<std::uint8_t, 4>& routes, TomRoutesToFill which) const noexcept
{
    const auto& chosen = context.retainedState.autoTomRoutes;
    // Slot 0 means unset. If {1, 2, 3, 3} was saved as chosen and one zone now reads 4, the arrays
    // differ and the routes are taken for the user's.
    return std::ranges::all_of(routes, [](std::uint8_t slot) { return slot == 0; }) ||
           (which == TomRoutesToFill::UnsetOrAutomatic && chosen.present && routes == chosen.routes);
}

/// The toms from the lowest up: by the set's names, or else as they were when these routes were chosen. Measuring the
/// sounds is left to the editor.
std::vector<int> TomRouteFill::lowToHigh(const Instrument& instrument, const std::array<std::uint8_t, 4>& routes) const
{
    const auto byNames = ui::edit::tomqub::orderToms(tomChoices(instrument));
    if (byNames.method == ui::edit::tomqub::OrderMethod::Names && byNames.slots.size() >= 2)
        return byNames.slots;

    const auto& chosen = context.retainedState.autoTomRoutes;
    // One articulation that has lost its samples rules out the whole saved order.
    const bool stillPlayable = std::ranges::all_of(
        chosen.lowToHigh, [&](std::uint8_t articulation) { return instrument.layers.hasSamples(articulation); });
    if (!chosen.present || routes != chosen.routes || !stillPlayable)
        return {};
    return {chosen.lowToHigh.begin(), chosen.lowToHigh.end()};
}

bool TomRouteFill::fill(TomRoutesToFill which)
{
    auto& routes = context.retainedState.editPanel.lanes[core::Lane::Toms].routing.zoneSlots;
    const auto& notes = context.retainedState.noteMap.map;
    const auto instrument = context.engine.laneInstrument(core::Lane::Toms);
    if (!notes.tomAuto || !mayFill(routes, which) || !instrument || !instrument->hasSampleData())
        return false;
    const auto order = lowToHigh(*instrument, routes);
    if (order.size() < 2)
        return false;

    // Stays empty without a prepared map; the routes are then still assigned, from the order and
    // hit counts of an empty list.
    std::vector<float> pitchesHz;
    if (context.map.store.prepared)
        for (const auto& hit : context.map.tomPitchPoints())
            pitchesHz.push_back(hit.pitchHz);
    const auto chosen =
        ui::edit::tomqub::assignTomZones(order, ui::edit::tomqub::tomHitsPerZone(pitchesHz, notes.tomSplits));
    // Recorded even where the routes stay the same, so that they count as automatic from now on.
    context.retainedState.autoTomRoutes = chosenFrom(order, chosen);
    return std::exchange(routes, chosen) != chosen;
}

void TomRouteFill::adopt(std::span<const int> lowToHigh)
{
    // Reads the routes from the lane panel, so the editor's choice must be in there before this is
    // called.
    context.retainedState.autoTomRoutes =
        chosenFrom(lowToHigh, context.retainedState.editPanel.lanes[core::Lane::Toms].routing.zoneSlots);
}

void TomRouteFill::forget()
{
    context.retainedState.autoTomRoutes = {};
}

} // namespace bt6
