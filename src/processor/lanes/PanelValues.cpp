/*
 * Turns a lane's panel into pairs of suffix and value, and takes it back from the parameters.
 * Publishing and diffLanePanel both work from the list that lanePanelValues makes, while
 * readLanePanel goes the other way and picks its parameters with isLanePanelSuffix.
 */
#include "processor/lanes/PanelValues.h"

namespace bt6 {

std::string layerSuffix(int layer, std::string_view name)
{
    return ("layer" + std::to_string(layer + 1) + '.').append(name);
}

// A suffix added to lanePanelValues must match here too. Otherwise ParameterWatch would not mark
// the lane's panel when it moves, and readLanePanel would not ask for it.
bool isLanePanelSuffix(std::string_view suffix)
{
    return suffix == "art.sel" || suffix == "curvelink" || suffix.starts_with("layer") || suffix.starts_with("dyn.") ||
           suffix.starts_with("env.");
}

params::SuffixValues lanePanelValues(const state::LanePanel& panel)
{
    params::SuffixValues values;
    const auto add = [&](std::string suffix, auto value) {
        values.push_back({std::move(suffix), static_cast<float>(value)});
    };
    const auto addLayers = [&](std::string_view name, auto field) {
        for (int layer = 0; layer < core::layerCount; ++layer)
            add(layerSuffix(layer, name), panel[layer].*field);
    };

    add("art.sel", articulationFromValue(panel.articulation));
    addLayers("level", &state::LayerSettings::level);
    addLayers("mute", &state::LayerSettings::mute);
    addLayers("solo", &state::LayerSettings::solo);
    addLayers("trim", &state::LayerSettings::trimDb);
    addLayers("vcurve", &state::LayerSettings::velocityCurve);
    add("curvelink", panel.curveLink);
    add("dyn.lo", panel.dynamics.low);
    add("dyn.hi", panel.dynamics.high);
    add("dyn.inputlo", panel.dynamics.inputLow);
    add("dyn.inputhi", panel.dynamics.inputHigh);
    add("env.on", panel.envelope.isSet());
    if (panel.envelope.isSet()) {
        add("env.attack", panel.envelope.attackMs);
        add("env.hold", panel.envelope.holdMs);
        add("env.release", panel.envelope.releaseMs);
    }
    return values;
}

std::uint8_t articulationFromValue(float value) noexcept
{
    // The cast comes last, so it sees only whole numbers within the range: 0.2 rounds to 0 and
    // gives 1, and 40 gives 16. fmax passes over a NaN, which therefore gives 1 as well.
    return static_cast<std::uint8_t>(std::fmin(std::fmax(std::nearbyint(value), 1.0f), state::kArticulationCount));
}

void readLanePanel(state::LanePanel& panel, int lane, const params::ParamAccess& parameters)
{
    params::panelEntryFromRecord(panel, {.values = params::changedValues(lane, parameters, isLanePanelSuffix)}, lane);
    // Read straight from its parameter, so that it is set whatever changedValues passes on.
    panel.articulation = articulationFromValue(parameters.valueOf(params::laneParamId(lane, "art.sel")));
}

} // namespace bt6

namespace bt6::state {

std::string layerParamId(int lane, int layer, std::string_view name)
{
    return params::laneParamId(lane, layerSuffix(layer, name));
}

params::SuffixValues diffLanePanel(const LanePanel& before, const LanePanel& after)
{
    auto changed = lanePanelValues(after);
    // One function makes both lists, so an untouched field compares exactly equal. An envelope
    // that has been switched off leaves "env.on" with 0; its times stand only in `before` and do
    // not appear.
    std::erase_if(changed, [old = lanePanelValues(before)](const params::SuffixValue& entry) {
        return params::findValue(old, entry.suffix) == entry.value;
    });
    return changed;
}

} // namespace bt6::state
