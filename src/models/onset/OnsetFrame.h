#pragma once

#include "models/Stems.h"

#include <algorithm>
#include <cstdint>

namespace bt6::kitsense {

using StemValues = std::array<float, stemCount>;

/// What the onset network says about one 10 ms frame. Frame k is centred on sample 441 k.
struct OnsetFrame {
    std::int64_t index = 0;
    StemValues probabilities{};
    StemValues velocities{};
    StemValues offsets{}; ///< Of the hit from the frame's centre, in frames.
    float hatValue = 0.0f;

    /// Where a hit in this frame lies, at 44.1 kHz.
    std::int64_t hitSample(int stem) const noexcept
    {
        return std::llround((static_cast<double>(index) + std::clamp(offsets[stem], -0.5f, 0.5f)) * frameHop);
    }

    float hitVelocity(int stem) const noexcept { return std::clamp(velocities[stem], 0.02f, 1.0f); }
};

struct OnsetHit {
    int stem = 0;
    std::int64_t samplePosition = 0; ///< Since the runner's reset, priming included.
    float probability = 0.0f;
    float velocity = 0.0f;
    float hatValue = 0.0f; ///< 0 on any stem but the hi-hat.
};

} // namespace bt6::kitsense
