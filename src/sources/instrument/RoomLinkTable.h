#pragma once

#include <cstdint>
#include <vector>

namespace bt6::engine {

/// For each sample of an instrument, the samples that play with it on the room channels.
struct RoomLinkTable {
    static constexpr int roomChannels = 3;

    RoomLinkTable() = default;

    /// Invalid, and empty, unless `table` holds three sample numbers (0 for none) for each of `samples`.
    RoomLinkTable(int samples, std::vector<std::int32_t> table);

    /// The sample that `sample` plays on room channel 1..3, or 0. Samples are numbered from 1.
    int linked(int sample, int roomChannel) const noexcept
    {
        if (!valid || sample < 1 || sample > sampleCount || roomChannel < 1 || roomChannel > width)
            return 0;
        return links[static_cast<std::size_t>((sample - 1) * width + roomChannel - 1)];
    }

    bool valid = false;
    int sampleCount = 0;
    int width = 0;
    std::vector<std::int32_t> links;
};

} // namespace bt6::engine
