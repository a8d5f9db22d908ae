#pragma once

#include "dsp/articulation/HitAnalyzer.h"
#include "map/analysis/AnalysisInput.h"
#include "map/hits/Hit.h"
#include "map/pcm/PcmSource.h"
#include "map/windows/SerialRing.h"

namespace bt6::map {

/// Makes the hits of one run from their windows: stores the window, and measures level and articulation.
class HitBuilder {
public:
    /// A window with its onset. The position counts from the source's first frame.
    struct Found {
        std::int64_t position = 0;
        std::span<const float> window;
        int onsetIndex = noOnset;
        float level = 0.0f;
    };

    /// All must outlive it; `captureRing` may be null.
    HitBuilder(PcmSource& audio, int laneIndex, const AnalysisInput& settings, core::SerialRing* captureRing);

    Hit build(const Found& found);

    /// What the lane measures of the stroke (a hi-hat's openness, a tom's pitch), or `Hit::notMeasured`.
    float measureArticulation(const Found& found);

private:

    PcmSource& source;
    int lane;
    const AnalysisInput& input;
    core::SerialRing* ring;
    dsp::HitAnalyzer analyzer;
    std::vector<float> samples;
};

} // namespace bt6::map
