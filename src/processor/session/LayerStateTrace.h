#pragma once

#include "state/SessionState.h"

namespace bt6 {

enum class LayerTraceStage { Saved, Read, Applied };

/// Writes the layer mix of every lane and slot to the log, if that is on, beside the parameters that mirror it.
void traceLayerState(std::uintptr_t instanceNumber, LayerTraceStage stage, const state::SessionState& state);

} // namespace bt6
