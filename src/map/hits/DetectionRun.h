#pragma once

#include "engine/params/EnvelopeSettings.h"
#include "map/hits/Hit.h"

#include <vector>

// What goes into, and comes out of, detecting a lane again from its feature columns alone.

namespace bt6::map {

/// Which of the columns' marks a run obeys.
struct DetectionOptions {
    bool maskedFrames = false;   ///< masked columns give no hit of their own, but their ready-made candidates do
    bool ratioGate = false;      ///< detail sifts the peaks by their ratio instead of raising the picker's threshold
    bool weakCandidates = false; ///< keep up to four candidates inside the retrigger window
    bool forceMarked = false;    ///< accept rejected onsets on forced columns
    bool prePeak = false;        ///< use the novelty before the onset on pre-peak columns
    bool quietRescue = false;    ///< rescue quiet onsets on quiet columns

    bool operator==(const DetectionOptions&) const = default;
};

struct DetectionRunSettings {
    float threshold = dsp::defaultThreshold;
    float detail = engine::scaledDetail(0.0f); ///< as the peak ratio, 0.5..2.36
    float retriggerMs = engine::EnvelopeSettings().minGapMs;
    int sampleRate = defaultRate;
    bool enabled = true;
    int step = 1; ///< frames in an analysis sample
    bool trackMax = true;
    DetectionOptions options;
};

/// A peak that did not become a hit.
struct SuppressedPeak {
    std::int64_t position = 0;
    float level = 0.0f;

    bool operator==(const SuppressedPeak&) const = default;
};

struct DetectionResult {
    std::vector<Hit> hits;
    std::vector<SuppressedPeak> suppressed;
};

} // namespace bt6::map
