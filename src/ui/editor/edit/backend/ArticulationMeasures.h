#pragma once

#include "sources/instrument/Instrument.h"

// What an instrument's articulations sound like, so that they can be given to the zones of the toms and the hi-hat.

namespace bt6::ui::editor {

/// Up to five samples of the articulation, numbered from 1, spread from its loudest band to its softest.
std::vector<int> representativeSamples(const engine::LayerTable& layers, int articulation);

/// For each articulation the median pitch in Hz of its samples, or for the hi-hat lane their median openness.
/// -1 where fewer than half of them could be measured.
std::vector<float> measureArticulations(const Instrument& instrument, int lane);

} // namespace bt6::ui::editor
