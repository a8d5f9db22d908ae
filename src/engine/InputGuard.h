#pragma once

#include "engine/LaneInputSet.h"

namespace bt6::engine {

/// Keeps samples that are not finite away from the engine's filters and followers, which would never recover.
class InputGuard {
public:
    /// Not the audio thread.
    void prepare(int blockSize);

    /// Audio thread. Puts silence in place of every NaN and infinity of the set, in place, and marks the main and lane
    /// pairs that are +0. A main pair that comes marked +0 is taken at its word. What it points to is valid until the
    /// next call.
    void clean(LaneInputSet& inputs) noexcept;

private:
    static constexpr std::size_t mostPairs = 3 + 2 * core::laneCount;

    std::array<StereoBuffer, mostPairs> copies;
};

} // namespace bt6::engine
