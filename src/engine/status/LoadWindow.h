#pragma once

#include "core/FixedList.h"

#include <cstdint>

namespace bt6::engine {

/// The ratio of two running counters over the last two seconds.
class LoadWindow {
public:
    /// A counter or a clock that went backwards starts the window afresh.
    void push(double nowMs, std::uint64_t work, std::uint64_t samples) noexcept;

    /// Work for each sample; -1 until the window spans one and a half seconds of audio.
    double ratio(double sampleRate) const noexcept;

private:
    struct Entry {
        double timeMs = 0.0;
        std::uint64_t work = 0;
        std::uint64_t samples = 0;
    };

    core::FixedList<Entry, 128> entries;
};

/// Whether the stem separator has fallen behind for good.
constexpr bool isOverloaded(double lagSeconds, double missingShare, double underrunSeconds) noexcept
{
    return lagSeconds >= 1.0 || missingShare >= 0.5 || underrunSeconds >= 8.0;
}

} // namespace bt6::engine
