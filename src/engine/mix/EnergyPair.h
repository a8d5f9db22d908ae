#pragma once

#include "dsp/math/Levels.h"
#include "dsp/strip/BlockLevel.h"
#include "engine/StereoSpan.h"

#include <cmath>

namespace bt6::engine {

/// A silent channel is only scanned: its sum of squares is exactly 0.
inline double meanSquare(ConstStereoSpan block) noexcept
{
    if (block.empty())
        return 0.0;
    const auto energy = [](std::span<const float> channel) {
        return dsp::isSilent(channel) ? 0.0 : dsp::sumOfSquares(channel);
    };
    return (energy(block.left) + energy(block.right)) / (2.0 * block.frames());
}

/// The energies of two signals, smoothed alike, for bringing one to the level of the other.
struct EnergyPair {
    double wanted = 0.0;
    double reference = 0.0;

    void follow(double newWanted, double newReference, int frames, double timeConstantFrames) noexcept
    {
        // Energies of 0 followed by energies of 0 stay 0.
        if (newWanted == 0.0 && newReference == 0.0 && wanted == 0.0 && reference == 0.0)
            return;
        const double kept = std::exp(-frames / timeConstantFrames);
        wanted = (1.0 - kept) * newWanted + kept * wanted;
        reference = (1.0 - kept) * newReference + kept * reference;
    }

    float matchGain() const noexcept { return static_cast<float>(std::sqrt(wanted / reference)); }
};

} // namespace bt6::engine
