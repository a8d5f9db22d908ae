#pragma once

#include "core/FixedList.h"
#include "map/hits/Timeline.h"

namespace bt6::map {

/// The onset in the window of one peak. The search for an onset begins 20 ms after that of the hit before, and which
/// of the earlier peaks are hits depends on the threshold; so it is made for each of them, and has to agree.
struct StampAnalysis {
    std::int64_t column = 0;
    std::int64_t firstColumn = 0; ///< the earliest that the outcome depends on
    bool valid = false;
    core::FixedList<std::int64_t, 9> candidates; ///< every onset that was found, in analysis samples
    bool consistent = false;                     ///< there was only one
    int onsetIndex = noOnset;                    ///< as found from the start of the window
};

/// `window` is empty when it was not captured. `history` holds the earlier peaks from `firstAllowedColumn` on.
StampAnalysis analyseStampWindow(std::span<const float> window, std::int64_t column,
                                 std::span<const StampAnalysis> history, std::int64_t firstAllowedColumn,
                                 float analysisRate) noexcept;

} // namespace bt6::map
