#pragma once

#include "params/lane/ParkedLane.h"

/// The part of a lane's panel that also exists as parameters.
namespace bt6 {

/// "layer3.trim" for layer 2 and "trim".
std::string layerSuffix(int layer, std::string_view name);

bool isLanePanelSuffix(std::string_view suffix);

/// The envelope's times are among them only while it is on.
params::SuffixValues lanePanelValues(const state::LanePanel& panel);

/// The articulation, 1..16, that a value of "art.sel" selects.
std::uint8_t articulationFromValue(float value) noexcept;

/// Takes the lane's parameters into its panel.
void readLanePanel(state::LanePanel& panel, int lane, const params::ParamAccess& parameters);

} // namespace bt6

namespace bt6::state {

/// "kick.layer1.level" for lane 0, layer 0 and "level".
std::string layerParamId(int lane, int layer, std::string_view name);

/// The values of `after` that `before` does not have.
params::SuffixValues diffLanePanel(const LanePanel& before, const LanePanel& after);

} // namespace bt6::state
