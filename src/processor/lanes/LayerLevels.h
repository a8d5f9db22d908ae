#pragma once

#include "engine/params/DetectSettings.h"
#include "params/lane/LayerBlock.h"

/// A set stores a gain for its direct sound and for each room. A layer's fader reaches 100 % at most, so a stored gain
/// is split into a factor, which takes whatever lies above unity, and the fader's position.
namespace bt6 {

class Instrument;

/// How many of the six faders the instrument has a layer for.
int mixLayerCount(const Instrument& instrument) noexcept;

engine::LayerGains layerGainTable(const Instrument& instrument) noexcept;

/// The stored gains of the layers with faders; 1 where there is no such layer.
engine::MixLayerValues layerLevelSnapshot(const Instrument& instrument) noexcept;

/// Sets the faders to where the instrument sounds as it was stored.
void takeLayerLevels(state::LayerBlock& block, const Instrument& instrument) noexcept;

/// What each layer's fader, trim, mute and solo come to.
engine::MixLayerValues layerMixGains(const state::LayerBlock& block, int layersInUse) noexcept;

} // namespace bt6
