#pragma once

#include "engine/scan/LaneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bt6::engine {

/// How long after a loop's wrap a stroke's touch climbs.
inline constexpr double wrapAttackSeconds = 0.001;

/// Whether the onset of `onset`, its window ending at `windowEnd`, lies on the edge of a loop's wrap to `wrap`, where
/// what sounded before the wrap meets what the wrap brings in: a stroke struck after the wrap lies clear of it.
inline bool opensAtWrap(const OnsetRecord& onset, const AnalysisGrid& grid, std::int64_t windowEnd, std::int64_t wrap,
                        double sampleRate) noexcept
{
    if (!hasOnset(onset) || onset.window.empty())
        return false;
    const auto onsetAt = grid.positionInWindow(windowEnd, onset.onsetIndex);
    return onsetAt >= wrap - grid.windowFrames() &&
           onsetAt < wrap + static_cast<std::int64_t>(wrapAttackSeconds * sampleRate);
}

/// Whether the sound at the onset of `onset`, its window ending at `windowEnd`, came in with a loop's wrap to `wrap`:
/// the onset lies on the wrap's edge, and the loop's end sounded well under what the wrap brings. A stroke whose first
/// touch the loop's end brought, as in a loop that starts and ends a little after a stroke's touch, goes on across the
/// wrap at its level. Positions on one clock, `sampleRate` its rate; the analysis spreads the wrap's step over `trail`
/// frames on either side of it.
inline bool comesInAtWrap(const OnsetRecord& onset, const AnalysisGrid& grid, std::int64_t windowEnd, std::int64_t wrap,
                          double sampleRate, int trail) noexcept
{
    /// How much of the loop's end is heard before the step, and how much of what the wrap brings after it.
    constexpr double endSeconds = 0.0005;
    constexpr double broughtSeconds = 0.030;
    /// A stroke going on across the wrap is as loud at the loop's end as after the wrap; a sound that the wrap brings
    /// in steps up from a loop's quieter end.
    constexpr float endShareOfBrought = 0.5f;

    if (!opensAtWrap(onset, grid, windowEnd, wrap, sampleRate))
        return false;
    const auto endTo = wrap - std::int64_t{trail};
    const auto endFrom = endTo - static_cast<std::int64_t>(endSeconds * sampleRate);
    const auto broughtEnd = wrap + static_cast<std::int64_t>(broughtSeconds * sampleRate);
    float end = 0.0f, brought = 0.0f;
    for (std::size_t index = 0; index < onset.window.size(); ++index) {
        const auto at = grid.positionInWindow(windowEnd, static_cast<std::int64_t>(index));
        const float level = std::abs(onset.window[index]);
        if (at >= endFrom && at < endTo)
            end = std::max(end, level);
        else if (at >= wrap && at < broughtEnd)
            brought = std::max(brought, level);
    }
    return brought > 0.0f && end < endShareOfBrought * brought;
}

/// Whether the onset of `onset`, its window ending at `windowEnd`, is the edge of a sound that a loop's wrap to
/// `wrap` landed in while it sounded. A stroke whose first touch the wrap brings climbs steeply towards its peak; a
/// ring that the wrap cuts into, at whatever phase, goes on as smoothly as it rang, for all the step that the wrap
/// makes. Positions on one clock, `sampleRate` its rate; the analysis spreads the wrap's step over `trail` frames on
/// either side of it.
inline bool ringsOnAtWrap(const OnsetRecord& onset, const AnalysisGrid& grid, std::int64_t windowEnd, std::int64_t wrap,
                          double sampleRate, int trail) noexcept
{
    /// How long a low drum's ring takes to swing up to its level.
    constexpr double swingSeconds = 0.010;
    /// A ring of a drum's lowest tones moves by less than this share of its level in a millisecond; a stroke's first
    /// touch by several times as much.
    constexpr double ringStepShareOfSwing = 2.0;

    // Only an onset on the wrap's edge: a stroke struck after it, over the ring, is judged as ever.
    if (!opensAtWrap(onset, grid, windowEnd, wrap, sampleRate))
        return false;
    const auto attackEnd = wrap + static_cast<std::int64_t>(wrapAttackSeconds * sampleRate);
    const auto swingEnd = wrap + static_cast<std::int64_t>(swingSeconds * sampleRate);
    // The steepest step is the wrap's own, wherever the analysis lays it: a stroke's touch climbs by more than one.
    // Where the analysis spreads that step over several, the steps after it tell.
    const auto stepsFrom = wrap + 2 * std::int64_t{trail};
    float steepest = 0.0f, nextSteepest = 0.0f, swingPeak = 0.0f;
    for (std::size_t index = 0; index < onset.window.size(); ++index) {
        const auto at = grid.positionInWindow(windowEnd, static_cast<std::int64_t>(index));
        if (at < wrap || at >= swingEnd)
            continue;
        swingPeak = std::max(swingPeak, std::abs(onset.window[index]));
        if (index == 0 || at >= attackEnd + 2 * std::int64_t{trail} || (trail > 0 && at < stepsFrom))
            continue;
        const float step = std::abs(onset.window[index] - onset.window[index - 1]);
        nextSteepest = std::max(nextSteepest, std::min(step, steepest));
        steepest = std::max(steepest, step);
    }
    const double samplesPerMs = sampleRate / static_cast<double>(grid.decimation) / 1000.0;
    return swingPeak > 0.0f && nextSteepest * samplesPerMs < ringStepShareOfSwing * swingPeak;
}

} // namespace bt6::engine
