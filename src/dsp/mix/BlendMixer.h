#pragma once

#include <algorithm>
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
