#pragma once

#include "map/analysis/LaneResults.h"
#include "map/finish/FinishSource.h"
#include "map/windows/SerialRing.h"

namespace bt6::map::finish {

/// Analyses one window of a local record, on the caller's thread. The result is invalid when audio was missing or the
/// job was cancelled. Above a hundredth of `ringLevel`, the window counts as starting inside a sound.
/// `cancel` and `timer` may be null.
Fst6 finishWindow(const Fsa6& finish, const FinishWindow& window, int lane, AnalysisInput input, float ringLevel,
                  const std::atomic<bool>* cancel, Fwk6* timer);

/// The result of an `AnalysisTask`, from what its run found and the ring that it filled, which may be null.
Fst6 resultFromLane(const LaneResults& results, const core::SerialRing* ring, int lane, const FinishWindow& window);

} // namespace bt6::map::finish
