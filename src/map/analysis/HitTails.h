#pragma once

#include "map/analysis/AnalysisInput.h"
#include "map/analysis/LaneResults.h"
#include "map/pcm/PcmSource.h"

// The sounds of single hits, from which a lane's reference hit is chosen.

namespace bt6::map {

inline constexpr std::size_t maxTails = 16;

/// The loudest of the hits, which are in order, that lie at least 150 ms from their neighbours; the loudest first.
std::vector<TailWindow> chooseTailWindows(std::span<const Hit> hits, double rate, int factor);

/// Every one of the hits, which are in order, each cut short where its follower's window starts; the loudest first.
/// For a lane none of whose hits lies alone, such as toms heard only in fills.
std::vector<TailWindow> crowdedTailWindows(std::span<const Hit> hits, int factor);

/// Nothing when the hit lies outside the source or less than its own window can be had.
std::optional<TailCapture> captureTail(PcmSource& source, int lane, const AnalysisInput& input, const TailWindow& tail);

} // namespace bt6::map
