#pragma once

#include <span>

namespace bt6::engine {

/// The gain that hides the kit pipeline's changes of route. It moves along half a cosine. Audio thread.
struct PipelineRamp {
    float start = 1.0f;
    float target = 1.0f;
    float current = 1.0f;
    int steps = 0; ///< 0 at rest
    int position = 0;

    /// Does nothing when the gain is at `value` or on its way there.
    void retarget(float value, int length) noexcept;
    void snapTo(float value) noexcept { *this = {value, value, value, 0, 0}; }
    bool restsAt(float value) const noexcept { return steps == 0 && current == value; }

    /// Multiplies a block by the gain as it advances.
    void apply(std::span<float> left, std::span<float> right) noexcept;
};

} // namespace bt6::engine
