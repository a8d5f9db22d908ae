#pragma once

#include "map/hits/Hit.h"

namespace bt6::map::finish {

/// A stretch of the track that can be analysed in one go.
struct FinishWindow {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint64_t key = 0; ///< changes whenever its audio does

    Range range() const noexcept { return {start, end}; }

    bool operator==(const FinishWindow&) const = default;
};

/// The hits of one finish window, each with its capture window.
struct Fst6 {
    FinishWindow window;
    std::vector<Hit> hits;
    std::vector<float> windows;          ///< `dsp::captureLength` samples for each hit
    std::int64_t settleEnd = noPosition; ///< when the window starts inside a sound, the first frame to trust
    bool valid = false;
    bool fromCache = false;
    std::vector<bool> missing; ///< for each hit, whether its capture window was lost; empty when none was

    /// Empty when it was lost.
    std::span<const float> captureWindow(std::size_t hitIndex) const noexcept
    {
        if (hitIndex < missing.size() && missing[hitIndex])
            return {};
        return std::span(windows).subspan(hitIndex * dsp::captureLength, dsp::captureLength);
    }
};

} // namespace bt6::map::finish
