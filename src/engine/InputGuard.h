#pragma once

#include "engine/LaneInputSet.h"

namespace bt6::engine {

/// Keeps samples that are not finite away from the engine's filters and followers, which would never recover.
class InputGuard {
public:
    /// Not the audio thread.
    void prepare(int blockSize);

    /// The same set, with silence in place of every NaN and infinity, and the main and lane pairs that are +0
    /// marked. A main pair that comes marked +0 is taken at its word. Valid until the next call.
    LaneInputSet clean(LaneInputSet inputs) noexcept;

private:
    static constexpr std::size_t mostPairs = 3 + 2 * core::laneCount;

    std::array<StereoBuffer, mostPairs> copies;
};

} // namespace bt6::engine
