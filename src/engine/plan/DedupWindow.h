#pragma once

#include <cstdint>

namespace bt6::map {

/// The rule by which two detections count as the same hit. A hit is given by its position, which is the end of
/// its capture window, and its start, which is its onset in that window.
struct DedupWindow {
    std::int64_t minGap = 0; ///< the least distance between the starts of two distinct hits
    std::int64_t window = 0; ///< slack between a position and the start that it was found from
    std::int64_t factor = 1; ///< the map's decimation
    std::int64_t flamGap = 0;
    bool flam = false;
    std::int64_t fixedGap = 0; ///< when above 0, the only rule is that starts this close are duplicates

    /// How far from a hit its duplicates can lie.
    std::int64_t lookAheadSpan() const noexcept;

    bool isDuplicate(std::int64_t keptPos, std::int64_t keptStart, std::int64_t candPos,
                     std::int64_t candStart) const noexcept;

    /// The start that stands in for an onset that is not known: the window's first frame.
    std::int64_t unknownStart(std::int64_t position) const noexcept;

    bool operator==(const DedupWindow&) const = default;
};

} // namespace bt6::map
