#include "dsp/reverb/ResampledIr.h"

#include "dsp/resample/Resampler.h"

namespace bt6::reverb {

ResampledIr ResampledMorphBank::resampleItem(std::span<const float> left, std::span<const float> right, int sourceRate,
                                             int targetRate)
{
    return {dsp::resampleBuffer(left, sourceRate, targetRate), dsp::resampleBuffer(right, sourceRate, targetRate)};
}

} // namespace bt6::reverb
