#pragma once

#include "map/hits/CoverageTable.h"
#include "map/hits/HitMap.h"

namespace bt6::map {

/// One signature for each block of the track's audio. The engine compares them with its input to notice that the
/// audio under the map has changed.
struct SignalFingerprint {
    std::uint32_t blockSize = 1024;
    std::int64_t origin = 0; ///< of the first block
    std::vector<std::uint32_t> blocks;

    bool operator==(const SignalFingerprint&) const = default;
};

/// Everything that a saved map holds.
struct MapState {
    HitMap trackMap;
    CoverageLanes trackCoverage;
    SignalFingerprint fingerprint;
    HitMap kitMap; ///< with the track map's rate, seed and length
    CoverageLanes kitCoverage;

    bool operator==(const MapState&) const = default;
};

} // namespace bt6::map
