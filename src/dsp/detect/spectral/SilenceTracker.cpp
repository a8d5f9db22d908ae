/*
 * Counts zero samples as they stream in and notes where a long or a stream-opening run of them
 * ended. `startOf` later matches an onset against those ends, on the same count of samples, so the
 * window passed must end at the last sample pushed.
 */
#include "dsp/detect/spectral/SilenceTracker.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <cmath>

namespace bt6::dsp {

namespace {

constexpr double longSilenceSeconds = 0.125;
constexpr double maxRiseSeconds = 0.002;
constexpr int shortestLeadingSilence = 8;
constexpr int maxOnsetDistance = 64;

// A lone spike has fewer than four samples at a quarter of the peak or above.
bool isMoreThanAClick(std::span<const float> event, float peak) noexcept
{
    constexpr int leastLoudSamples = 4;
    constexpr float loudShare = 0.25f;
    return std::ranges::count_if(event, [peak](float x) { return std::abs(x) >= loudShare * peak; }) >=
           leastLoudSamples;
}

} // namespace

void SilenceTracker::prepare(float analysisRate, int filterLead) noexcept
{
    longSilence = static_cast<int>(longSilenceSeconds * analysisRate);
    maxRiseTime = filterLead + static_cast<int>(maxRiseSeconds * analysisRate);
    reset();
}

void SilenceTracker::endRun() noexcept
{
    // `push` calls this before counting the sounding sample, so `samplesSeen` is that sample's
    // index. Shorter runs inside the sound leave the earlier ends as they are.
    if (runs.zeros >= longSilence)
        runs.longSilenceEnd = runs.samplesSeen;
    else if (runs.zeros == runs.samplesSeen && runs.zeros >= shortestLeadingSilence)
        runs.leadingSilenceEnd = runs.samplesSeen;
    runs.zeros = 0;
}

SilenceTracker::Start SilenceTracker::startOf(std::span<const float> window, int onset, float peak) const noexcept
{
    const std::int64_t windowStart = runs.samplesSeen - std::ssize(window);
    const auto endsAtOnset = [&](std::optional<std::int64_t> end) {
        return end && std::abs(windowStart + onset - *end) <= maxOnsetDistance;
    };
    const bool afterLong = endsAtOnset(runs.longSilenceEnd);
    const auto end = afterLong ? runs.longSilenceEnd : runs.leadingSilenceEnd;
    if (!endsAtOnset(end) || !isMoreThanAClick(window.subspan(onset), peak))
        return Start::InSound;

    // The rise is timed from the end of the silence, not from the onset; an end before the window
    // is clamped to its first sample. At 48 kHz the peak may come up to 96 samples plus the filter
    // lead later.
    const auto sound = window.subspan(std::clamp<std::int64_t>(*end - windowStart, 0, std::ssize(window) - 1));
    if (peakIndex(sound) > maxRiseTime)
        return Start::InSound;
    return afterLong ? Start::AfterLongSilence : Start::AfterLeadingSilence;
}

} // namespace bt6::dsp
