#pragma once

#include "core/Clock.h"

#include <algorithm>
#include <cstdint>

// A sound asked for while the host's audio stands still is dropped, so that it does not burst out later.
// Any thread. The audio thread too.

namespace bt6::sources {

inline std::int64_t steadyNowNs(const core::Clock& clock = core::systemClock()) noexcept
{
    return clock.nowMicros() * 1000;
}

/// How long a request stays fresh: four blocks, and at least half a second.
inline std::int64_t auditionWindowNs(int blockFrames, double sampleRate) noexcept
{
    constexpr std::int64_t shortestNs = 500'000'000;
    if (blockFrames <= 0 || !(sampleRate > 0.0))
        return shortestNs;
    return std::max(shortestNs, static_cast<std::int64_t>(4.0 * blockFrames / sampleRate * 1e9));
}

/// Whether audio was running when the request was made, and has been since. `lastRenderNs` is 0 before any render.
constexpr bool isFreshRequest(std::int64_t requestNs, std::int64_t lastRenderNs, std::int64_t nowNs,
                              std::int64_t windowNs) noexcept
{
    return lastRenderNs != 0 && requestNs - lastRenderNs <= windowNs && nowNs - requestNs <= windowNs;
}

} // namespace bt6::sources
