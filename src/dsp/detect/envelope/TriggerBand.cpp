/*
 * Sets up one band's filters and envelope speeds, and searches its ring of slot peaks for where a
 * rise begins. The searches measure the foot against the peak that `highestSlot` finds, and answer
 * with the first sample of a slot, so no finer than `slotLength`.
 */
#include "dsp/detect/envelope/TriggerBand.h"

#include "dsp/math/SeriesMath.h"

#include <bit>
#include <numbers>

namespace bt6::dsp {

// The factor that shrinks a value to 1/e over `ms`, which must not be 0. For 5 ms at 48000 Hz that
// is exp(-1/240), about 0.9958.
double decayPerSample(double ms, double sampleRate) noexcept
{
    return seriesExp(-1000.0 / (ms * sampleRate));
}

void TriggerBand::prepare(double sampleRate, float highPassHz, float lowPassHz, FloorRelease floorRelease,
                          int samplesToRemember)
{
    constexpr double butterworthQ = std::numbers::sqrt2 / 2.0;
    constexpr double highestShareOfRate = 0.45;
    // Keeps the cutoffs below half the rate: at 22050 Hz, 14000 becomes 9922.5.
    const auto limited = [&](double hz) { return std::min(hz, highestShareOfRate * sampleRate); };
    highPass.coeffs = highPassCoeffs(sampleRate, limited(highPassHz), butterworthQ);
    lowPass.coeffs = lowPassCoeffs(sampleRate, limited(lowPassHz), butterworthQ);

    const auto smoothing = [&](double ms) { return static_cast<float>(1.0 - decayPerSample(ms, sampleRate)); };
    const bool fallsFast = floorRelease == FloorRelease::FallsFast;
    attack = smoothing(0.25);
    release = smoothing(5.0);
    floorFall = smoothing(fallsFast ? 30.0 : 150.0);
    floorRise = smoothing(fallsFast ? 600.0 : 150.0);

    // A power of two, so that `slotMask` can wrap a slot number: a quotient of 10 gives 13, then
    // 16 slots and mask 15.
    slots.resize(std::bit_ceil(static_cast<unsigned>(std::max(samplesToRemember, 0) / slotLength + 3)));
    slotMask = std::ssize(slots) - 1;
    reset();
}

void TriggerBand::reset() noexcept
{
    highPass.reset();
    lowPass.reset();
    now = {};
    std::ranges::fill(slots, 0.0f);
}

float TriggerBand::peakBefore(std::int64_t end, int length) const noexcept
{
    return end < 0 ? 0.0f : slotPeak(highestSlot(end, length));
}

namespace {

constexpr float footShare = 0.25f;

} // namespace

// Stops at `longestRise` even if no foot was reached, where `footBefore` gives nothing.
std::int64_t TriggerBand::startOfRise(std::int64_t end, int length, int longestRise) const noexcept
{
    std::int64_t slot = highestSlot(end, length);
    const float foot = footShare * slotPeak(slot);
    const std::int64_t earliest = std::max<std::int64_t>(slot - longestRise / slotLength, 0);
    while (slot > earliest && slotPeak(slot - 1) > foot)
        --slot;
    return slot * slotLength;
}

std::optional<std::int64_t> TriggerBand::footBefore(std::int64_t position, std::int64_t end, int length,
                                                    std::int64_t earliest) const noexcept
{
    const float foot = footShare * slotPeak(highestSlot(end, length));
    const std::int64_t firstSlot = std::max<std::int64_t>(earliest, 0) / slotLength;
    std::int64_t slot = position / slotLength;
    if (slot <= firstSlot || slotPeak(slot - 1) <= foot)
        return std::nullopt;
    while (slot > firstSlot && slotPeak(slot - 1) > foot)
        --slot;
    // Still above the foot at the limit, so the rise began earlier than `earliest` allows. Slot 0
    // has nothing before it and counts as a foot.
    if (slot > 0 && slotPeak(slot - 1) > foot)
        return std::nullopt;
    return slot * slotLength;
}

std::int64_t TriggerBand::highestSlot(std::int64_t end, int length) const noexcept
{
    std::int64_t highest = std::max<std::int64_t>(end - length, 0) / slotLength;
    float peak = slotPeak(highest);
    for (std::int64_t slot = highest + 1; slot <= end / slotLength; ++slot) {
        // Strictly greater, so the earliest of equal peaks wins.
        if (slotPeak(slot) > peak) {
            peak = slotPeak(slot);
            highest = slot;
        }
    }
    return highest;
}

} // namespace bt6::dsp
