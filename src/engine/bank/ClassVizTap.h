#pragma once

#include "core/threads/SpscRing.h"

#include <span>

namespace bt6 {

/// Shows the trigger range overlay what the hi-hat or the toms lane hears, and what it measures of each hit.
/// The audio thread writes while the overlay is attached; the overlay reads. Positions count analysis samples.
/// The overlay belongs to the MIDI page's trigger ranges, which is the only reader that attaches a tap.
struct ClassVizTap {
    struct Hit {
        std::int64_t position = 0;
        float value = -1.0f; ///< openness, or pitch in Hz; 0 or less for none
        int rangeIndex = -1; ///< left for the reader to classify
        int mapHint = 0;
        float strength = 0.0f;
    };

    /// Audio thread. A block that does not fit is left out, but counted in `position`.
    void writeAudio(std::span<const float> samples) noexcept
    {
        if (audio.size() + samples.size() <= audio.capacity)
            for (const float sample : samples)
                audio.push(sample);
        position += std::ssize(samples);
    }

    std::atomic<bool> attached{false};
    std::atomic<std::int64_t> position{0};
    core::SpscRing<float, 32768> audio;
    core::SpscRing<Hit, 64> hits;
};

} // namespace bt6
