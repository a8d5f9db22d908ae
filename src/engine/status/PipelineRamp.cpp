/*
 * Fades a stereo block in place along half a cosine: `retarget` sets up the move and `apply`
 * advances it frame by frame until it rests.
 */
#include "engine/status/PipelineRamp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bt6::engine {

void PipelineRamp::retarget(float value, int length) noexcept
{
    // A new target in mid-fade starts from the current gain, so the level does not step.
    if (value == target && (steps > 0 || current == value))
        return;
    *this = {current, value, current, std::max(1, length), 0};
}

void PipelineRamp::apply(std::span<float> left, std::span<float> right) noexcept
{
    if (restsAt(1.0f))
        return;
    if (restsAt(0.0f)) {
        std::ranges::fill(left, 0.0f);
        std::ranges::fill(right, 0.0f);
        return;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        // The position advances first, and the last step lands exactly on the target: 1 to 0 in 4
        // steps gives 0.854, 0.5, 0.146, 0.
        if (steps > 0 && ++position >= steps) {
            snapTo(target);
        } else if (steps > 0) {
            const float angle = std::numbers::pi_v<float> * static_cast<float>(position) / static_cast<float>(steps);
            current = start + (target - start) * 0.5f * (1.0f - std::cos(angle));
        }
        left[i] *= current;
        right[i] *= current;
    }
}

} // namespace bt6::engine
