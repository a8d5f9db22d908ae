#pragma once

#include "map/hits/FeatureTrackSet.h"
#include "map/hits/Hit.h"
#include "map/spectra/HitSpectrumCache.h"

namespace bt6::map {

/// A seed as it was measured, accepted or not, so that the lane can be filtered again without the audio.
struct KitCandidateRow6 {
    Hit hit;
    float probability = 0.0f;
    float threshold = 0.0f;
};

struct WindowRef {
    std::int64_t position = 0;
    std::uint32_t serial = 0; ///< in the run's ring
};

/// A hit's sound in mono at the track's rate, from the start of its window for up to 2.1 s. Ready for the cache.
using TailCapture = SpectrumEntry;

/// What the analysis of one lane found.
struct LaneResults {
    bool seeded = false;
    std::vector<KitCandidateRow6> candidates;
    std::vector<FeatureColumn> columns; ///< counted from the start of the track; blank before `firstColumn`
    std::vector<std::uint16_t> bands;
    std::vector<Hit> hits;
    std::int64_t firstColumn = 0;
    bool cancelled = false; ///< the lists are partial
    std::vector<WindowRef> windowRefs;
    std::vector<TailCapture> tails;
    std::vector<std::int64_t> peakPositions;
    std::vector<float> peakWindows; ///< `dsp::captureLength` samples for each of `peakPositions`
};

/// Copies the columns that the run walked, and their fine peaks, into a lane's feature track.
void mergeLaneFeatures(FeatureTrackSet& set, int lane, const LaneResults& results);

} // namespace bt6::map
