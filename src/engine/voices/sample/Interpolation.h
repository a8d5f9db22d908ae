#pragma once

#include "dsp/resample/InterpKernel.h"

namespace bt6::engine {

/// Frames of a sample; both channels are the same span for a mono sample.
struct SourceFrames {
    std::span<const float> left;
    std::span<const float> right;

    bool isMono() const noexcept { return left.data() == right.data(); }
};

/// Reads `count` band-limited frames at `position`, `position + step` and so on. Outside the source, which is not
/// empty, its edge frames repeat. A step above 1 widens the kernel, so that nothing aliases.
void readInterpolated(const dsp::InterpKernelTable& kernel, const SourceFrames& source, double position, double step,
                      float* left, float* right, int count) noexcept;

} // namespace bt6::engine
