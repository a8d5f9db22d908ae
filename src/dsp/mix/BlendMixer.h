#pragma once

#include "dsp/strip/LinearRamp.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace bt6::engine {

/// The linear crossfade between a lane's original sound and its replacement.
struct BlendMixer {
    /// 0 is the original alone, 1 the replacement alone. Both ends are bit-exact.
    float blend = 1.0f;

    /// `mixLeft` and `mixRight` hold the replacement on entry and the blend on return.
    void mix(std::span<const float> originalLeft, std::span<const float> originalRight, std::span<float> mixLeft,
             std::span<float> mixRight) const noexcept
    {
        mixChannel(originalLeft, mixLeft);
        mixChannel(originalRight, mixRight);
    }

    /// As `mix`, with the blend following `glide` sample by sample while it moves, so that a moved fader does not
    /// step the output; `blend` is left where the glide stands at the end.
    void mix(dsp::LinearRamp& glide, std::span<const float> originalLeft, std::span<const float> originalRight,
             std::span<float> mixLeft, std::span<float> mixRight) noexcept
    {
        std::size_t frame = 0;
        for (; glide.isMoving() && frame < mixLeft.size(); ++frame) {
            const float amount = glide.next();
            mixLeft[frame] = (1.0f - amount) * originalLeft[frame] + amount * mixLeft[frame];
            mixRight[frame] = (1.0f - amount) * originalRight[frame] + amount * mixRight[frame];
        }
        blend = glide.current();
        mix(originalLeft.subspan(frame), originalRight.subspan(frame), mixLeft.subspan(frame),
            mixRight.subspan(frame));
    }

private:
    void mixChannel(std::span<const float> original, std::span<float> mixed) const noexcept
    {
        if (blend == 0.0f)
            std::copy_n(original.begin(), mixed.size(), mixed.begin());
        else if (blend != 1.0f)
            std::transform(mixed.begin(), mixed.end(), original.begin(), mixed.begin(),
                           [amount = blend](float wet, float dry) { return (1.0f - amount) * dry + amount * wet; });
    }
};

} // namespace bt6::engine
