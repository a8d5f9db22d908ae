#include "dsp/reverb/ResampledIr.h"

#include "dsp/resample/Resampler.h"

namespace bt6::reverb {

ResampledIr ResampledMorphBank::resampleItem(std::span<const float> left, std::span<const float> right, int sourceRate,
                                             int targetRate)
{
    const auto convert = [&](std::span<const float> channel) {
        // A convolution sums over the taps, so more of them per second would make it louder.
        const float gain = static_cast<float>(sourceRate) / static_cast<float>(targetRate);
        std::vector<float> converted = dsp::resampleBuffer(channel, sourceRate, targetRate);
        for (float& tap : converted)
            tap *= gain;
        return converted;
    };
    return {convert(left), convert(right)};
}

} // namespace bt6::reverb
