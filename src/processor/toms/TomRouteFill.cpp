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

} // namespace

bool TomRouteFill::isOwn(const std::array<std::uint8_t, 4>& routes) const noexcept
{
    return std::ranges::all_of(routes, [](std::uint8_t slot) { return slot == 0; }) || routes == filled;
}

bool TomRouteFill::fill()
{
    auto& routes = context.retainedState.editPanel.lanes[core::Lane::Toms].routing.zoneSlots;
    const auto& notes = context.retainedState.noteMap.map;
    const auto instrument = context.engine.laneInstrument(core::Lane::Toms);
    if (!notes.tomAuto || !isOwn(routes) || !instrument || !instrument->hasSampleData())
        return false;

    // Measuring the sounds is left to the editor: here only names that tell the toms apart choose.
    const auto order = ui::edit::tomqub::orderToms(tomChoices(*instrument));
    if (order.method != ui::edit::tomqub::OrderMethod::Names || order.slots.size() < 2)
        return false;

    std::vector<float> pitchesHz;
    if (context.map.store.prepared)
        for (const auto& hit : context.map.tomPitchPoints())
            pitchesHz.push_back(hit.pitchHz);
    const auto chosen =
        ui::edit::tomqub::assignTomZones(order.slots, ui::edit::tomqub::tomHitsPerZone(pitchesHz, notes.tomSplits));
    filled = chosen;
    return std::exchange(routes, chosen) != chosen;
}

} // namespace bt6
