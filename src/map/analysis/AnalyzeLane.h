#pragma once

#include "core/Fn.h"
#include "map/analysis/AnalysisInput.h"
#include "map/analysis/LaneResults.h"
#include "map/pcm/PcmSource.h"
#include "map/windows/SerialRing.h"

namespace bt6::map {

/// Told the fraction done; answers whether to go on. May be empty.
using AnalysisProgress = fn::Fn<bool(double fraction)>;

/// Finds a lane's hits in a whole source, as the lane would while it plays, after its pre-chain. The windows go into
/// `ring` when there is one. Any thread; it touches nothing but its arguments.
LaneResults analyzeLaneSource(PcmSource& source, int lane, const AnalysisInput& input, core::SerialRing* ring = nullptr,
                              const AnalysisProgress& progress = {});

} // namespace bt6::map
