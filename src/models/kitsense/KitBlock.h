#pragma once

#include "models/Stems.h"

#include <cstdint>

namespace bt6::kitsense {

struct DetectorSetUp {
    double sampleRate = modelRate;
    int blockSize = 1;
    bool laneModelEnabled = false;
};

/// A block of mono channels at the owner's rate: the mix, the seven separated outputs and the side channel.
/// Either the side channel or all the others may be null.
struct KitBlock {
    static constexpr int mixChannel = 0;
    static constexpr int unassignedChannel = separatedCount;
    static constexpr int sideChannel = separatedCount + 1;
    static constexpr int channelCount = sideChannel + 1;

    std::array<const float*, channelCount> channels{};
    int length = 0;
    std::int64_t position = 0;
    std::int64_t sideLead = 0; ///< Samples by which the side channel runs ahead.

    bool hasStems() const noexcept { return channels[mixChannel] != nullptr; }
    const float* side() const noexcept { return channels[sideChannel]; }
};

} // namespace bt6::kitsense
