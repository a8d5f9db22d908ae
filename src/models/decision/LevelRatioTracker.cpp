/*
 * Smooths the power of the mix and of the unassigned part from block to block, and from their
 * ratio in decibels switches one flag per class. The averages carry over between calls, so blocks
 * must come in playing order.
 */
#include "models/decision/LevelRatioTracker.h"

#include "dsp/math/Levels.h"

namespace bt6::kitsense {

namespace {

constexpr double silentPower = 1e-8;
constexpr double smoothingSeconds = 4.0;
constexpr double settlingSeconds = 2.0;
constexpr std::array<double, classCount> setBelowDb{-3.5, -5.5, -6.0, -8.0, -4.5};
constexpr double hysteresisDb = 2.0;

} // namespace

void LevelRatioTracker::update(std::span<const float> mix, std::span<const float> unassigned) noexcept
{
    const auto count = static_cast<double>(mix.size());
    const double blockPower = mix.empty() ? 0.0 : dsp::sumOfSquares(mix) / count;
    // An empty block also ends here, before the division by its count.
    if (blockPower < silentPower)
        return;

    const double kept = std::exp(-count / (smoothingSeconds * modelRate));
    mixPower = blockPower * (1.0 - kept) + kept * mixPower;
    unassignedPower = dsp::sumOfSquares(unassigned) / count * (1.0 - kept) + kept * unassignedPower;
    totalSamples += count;
    if (totalSamples < settlingSeconds * modelRate)
        return;

    const double ratioDb = 10.0 * std::log10(std::max(unassignedPower, 1e-15) / mixPower);
    for (int drumClass = 0; drumClass < classCount; ++drumClass) {
        // Class 0 is set below -3.5 dB and cleared only above -1.5 dB; in between, the flag keeps
        // its last state.
        if (ratioDb < setBelowDb[drumClass])
            classFlags[drumClass] = true;
        else if (ratioDb > setBelowDb[drumClass] + hysteresisDb)
            classFlags[drumClass] = false;
    }
}

} // namespace bt6::kitsense
