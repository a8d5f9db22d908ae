#pragma once

#include <span>
#include <vector>

namespace bt6::reverb {

/// A stereo impulse response at the engine's rate.
struct ResampledIr {
    std::vector<float> left;
    std::vector<float> right;
};

/// The impulses of a morph bank at the engine's rate.
struct ResampledMorphBank {
    /// Converts one impulse, of a bank or of a file, from its own rate to the engine's.
    static ResampledIr resampleItem(std::span<const float> left, std::span<const float> right, int sourceRate,
                                    int targetRate);

    std::vector<ResampledIr> items;
};

} // namespace bt6::reverb
