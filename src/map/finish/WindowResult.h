#pragma once

#include "map/finish/FinishWindow.h"
#include "map/hits/Hit.h"

#include <span>
#include <vector>

namespace bt6::map::finish {

/// Fst6, the window result: the hits of one finish window, each with its capture window.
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
