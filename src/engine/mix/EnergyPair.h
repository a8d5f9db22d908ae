#pragma once

#include "dsp/math/Levels.h"
#include "engine/StereoSpan.h"

#include <cmath>

namespace bt6::engine {

inline double meanSquare(ConstStereoSpan block) noexcept
{
    if (block.empty())
        return 0.0;
    return (dsp::sumOfSquares(block.left) + dsp::sumOfSquares(block.right)) / (2.0 * block.frames());
}

/// The energies of two signals, smoothed alike, for bringing one to the level of the other.
struct EnergyPair {
    double wanted = 0.0;
    double reference = 0.0;

    void follow(double newWanted, double newReference, int frames, double timeConstantFrames) noexcept
    {
        const double kept = std::exp(-frames / timeConstantFrames);
        wanted = (1.0 - kept) * newWanted + kept * wanted;
        reference = (1.0 - kept) * newReference + kept * reference;
    }

    float matchGain() const noexcept { return static_cast<float>(std::sqrt(wanted / reference)); }
};

} // namespace bt6::engine
