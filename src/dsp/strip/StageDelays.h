#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace bt6::engine {

/// How many samples each signal path of the engine lags behind its input. Paths 0 to 5 are the lanes.
struct StageDelays {
    static constexpr std::size_t pathCount = 12;

    /// The largest delay of the paths in use, never below 0: what every path is lined up to.
    std::int64_t maxEnabled() const noexcept
    {
        std::int64_t largest = 0;
        for (std::size_t path = 0; path < pathCount; ++path)
            if (enabled[path])
                largest = std::max(largest, delays[path]);
        return largest;
    }

    std::array<std::int64_t, pathCount> delays{};
    std::array<bool, pathCount> enabled{};
};

} // namespace bt6::engine
