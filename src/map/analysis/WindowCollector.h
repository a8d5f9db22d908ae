#pragma once

#include "dsp/detect/SlidingMedian.h"
#include "map/analysis/AnalysisInput.h"
#include "map/analysis/DetectionSignal.h"
#include "map/analysis/LaneResults.h"
#include "map/windows/SerialRing.h"

#include <deque>

namespace bt6::map {

/// Cuts the windows that a run is asked for besides those of its hits: at listed positions, and at onset peaks.
class WindowCollector {
public:
    /// All must outlive it. Without a ring, listed positions are passed over.
    WindowCollector(const AnalysisInput& settings, int laneIndex, core::SerialRing* captureRing, bool wantsPeaks,
                    LaneResults& out);

    void observe(const dsp::HopRecord& hop);
    void collectDue(DetectionSignal& signal);

private:
    const AnalysisInput& input;
    int lane;
    core::SerialRing* ring;
    bool collectsPeaks;
    LaneResults& results;
    std::span<const std::int64_t> listed;
    dsp::SlidingMedian picker;
    std::deque<std::int64_t> peaks;
};

} // namespace bt6::map
