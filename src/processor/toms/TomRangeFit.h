#pragma once

#include <array>
#include <span>

namespace bt6 {

/// The two to four toms that a song's tom hits fall into, and the pitches that part them.
struct TomRangeFit {
    static constexpr int mostToms = 4;

    bool valid = false;
    int clusterCount = 0;
    int valueCount = 0; ///< the pitches that can be a tom's; set even when there is no fit
    std::array<float, mostToms> centresHz{};
    std::array<int, mostToms> sizes{};
    std::array<int, mostToms> zones{};    ///< the articulation that each cluster plays
    std::array<float, mostToms - 1> splitsHz{}; ///< ascending

    bool operator==(const TomRangeFit&) const = default;
};

TomRangeFit fitTomRanges(std::span<const float> pitchesHz);

} // namespace bt6
