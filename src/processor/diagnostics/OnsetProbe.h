#pragma once

#include "dsp/strip/BlockLevel.h"
#include "engine/transport/TransportSnapshot.h"

#include <algorithm>
#include <atomic>
#include <span>

namespace bt6::diag {

/// Measures the latency as it really is: how long after a start the first sound comes in, and goes out.
class PlaybackOnsetProbe {
public:
    /// @name Audio thread. Before and after the engine
    /// @{
    /// `knownSilent`: the caller has found the input +0 already.
    void noteInput(std::span<const float> input, const engine::TransportSnapshot& transport,
                   bool knownSilent = false) noexcept
    {
        if (transport.playing && !playing) {
            framesPlayed = 0;
            firstInput = firstOutput = -1;
            startPosition = transport.positionValid ? transport.position : -1;
        }
        playing = transport.playing;
        if (!knownSilent)
            look(input, firstInput);
    }

    void noteOutput(std::span<const float> output, bool knownSilent) noexcept
    {
        if (!knownSilent)
            look(output, firstOutput);
        framesPlayed += playing ? std::ssize(output) : 0;
    }
    /// @}

    /// @name Any thread. In frames since the start; -1 for not yet.
    /// @{
    std::atomic<std::int64_t> framesPlayed{0};
    std::atomic<std::int64_t> firstInput{-1};
    std::atomic<std::int64_t> firstOutput{-1};
    std::atomic<std::int64_t> startPosition{-1}; ///< on the host's timeline
    /// @}

private:
    void look(std::span<const float> signal, std::atomic<std::int64_t>& first) noexcept
    {
        // Silence, where a start leaves the probe waiting, is ruled out in one vectorised scan.
        if (!playing || first >= 0 || dsp::isSilent(signal))
            return;
        const auto sound = std::ranges::find_if(signal, [](float sample) { return sample != 0.0f; });
        if (sound != signal.end())
            first = framesPlayed + (sound - signal.begin());
    }

    bool playing = false;
};

} // namespace bt6::diag
