#pragma once

#include <cstdint>

namespace bt6::engine {

/// The lanes' look-ahead, and so the engine's latency, outside live mode: 80 ms.
constexpr std::int64_t lookaheadForRate(float rate) noexcept
{
    return static_cast<std::int64_t>(rate) * 3528 / 44100;
}

/// The look-ahead of live mode: 2 ms.
constexpr std::int64_t liveLookaheadForRate(float rate) noexcept
{
    return static_cast<std::int64_t>(rate) * 88 / 44100;
}

} // namespace bt6::engine
