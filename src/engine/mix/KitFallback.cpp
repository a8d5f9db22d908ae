/*
 * Crossfades between the lanes and the input as stems come and go. Blocks with stems update the
 * energies and, after a wait, move `laneShare` towards 1; blocks without move it towards 0 and
 * leave the energies alone, so `process` matches the loudness last measured.
 */
#include "engine/mix/KitFallback.h"

#include "engine/Ramps.h"

namespace bt6::engine {
namespace {

constexpr double smoothingSeconds = 0.5;
constexpr double leastEnergy = 1e-12;

} // namespace

void KitFallback::prepare(double rate) noexcept
{
    *this = {};
    sampleRate = rate;
    laneShare = restingRamp(1.0f, rate);
}

void KitFallback::setKitActive(bool active) noexcept
{
    kitActive = active;
    engaged = engaged && active;
}

void KitFallback::stemsArrived(double originalEnergy, ConstStereoSpan input) noexcept
{
    energies.follow(originalEnergy, meanSquare(input), input.frames(), smoothingSeconds * sampleRate);
    // A latency of 1000 in blocks of 512 leaves 488, then -24, so the third block starts the
    // return.
    if (holdFrames > 0)
        holdFrames -= input.frames();
    else
        laneShare.setTarget(1.0f);
    engaged = engaged || (kitActive && isBypassed());
}

void KitFallback::stemsMissing(std::int64_t latency) noexcept
{
    laneShare.setTarget(0.0f);
    holdFrames = latency;
}

void KitFallback::process(ConstStereoSpan input, StereoSpan output, std::span<float> shares) noexcept
{
    // The energy check also keeps `matchGain` from dividing by 0.
    const bool audible = energies.reference > leastEnergy && (engaged || !kitActive);
    const float gain = audible ? std::min(1.0f, energies.matchGain()) : 0.0f;
    output.crossfadeTo(input, gain, [&](std::size_t i) { return 1.0f - (shares[i] = laneShare.next()); });
}

} // namespace bt6::engine
