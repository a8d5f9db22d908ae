#pragma once

#include "core/Clock.h"

#include <algorithm>
#include <atomic>

namespace bt6 {

/// Knows whether the host is still calling for audio.
class CallbackWatch {
public:
    explicit CallbackWatch(const core::Clock& timeSource) : clock(timeSource) {}

    /// @name Audio thread.
    /// @{
    void beginBlock(int frames, double sampleRate) noexcept
    {
        inBlock = true;
        if (frames > 0)
            blockMicros = static_cast<std::int64_t>(frames * 1e6 / sampleRate);
    }

    /// `nowMicros` on the clock handed in.
    void endBlock(std::int64_t nowMicros) noexcept
    {
        endedAtMicros = nowMicros;
        inBlock = false;
    }
    /// @}

    /// @name Any thread.
    /// @{

    /// When the last block ended; 0 before the first.
    std::int64_t lastBlockMicros() const noexcept { return endedAtMicros; }
    std::int64_t idleMicros() const noexcept
    {
        return inBlock || endedAtMicros == 0 ? 0 : clock.nowMicros() - endedAtMicros;
    }
    /// No block for three blocks' time, and for half a second at least.
    bool isIdle() const noexcept { return idleMicros() >= std::max<std::int64_t>(500'000, 3 * blockMicros); }
    /// @}

private:
    const core::Clock& clock;
    std::atomic<bool> inBlock{false};
    std::atomic<std::int64_t> blockMicros{0};
    std::atomic<std::int64_t> endedAtMicros{0};
};

} // namespace bt6
