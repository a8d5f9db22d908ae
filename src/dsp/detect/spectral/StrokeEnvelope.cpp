/*
 * Learns how loud a lane's strokes still sound at each hop after their onset, and predicts from
 * that how loud a stroke should be later on. Hops gather in the current stroke as shares of its
 * level; the next onset, or a hop past the reach, folds them into the running means. Predictions
 * read only those means, so the stroke under way does not count towards its own.
 */
#include "dsp/detect/spectral/StrokeEnvelope.h"

#include "dsp/math/Rounding.h"

#include <algorithm>

namespace bt6::dsp {

namespace {

constexpr int plainMeanCount = 8;
constexpr float adaptation = 0.15f;
/// A time after the onset is known once this many strokes have sounded that long.
constexpr int leastStrokes = 4;

} // namespace

void StrokeEnvelope::prepare(int hopSamples, float rate) noexcept
{
    hop = std::max(hopSamples, 1);
    binCount = std::clamp(roundHalfUp(reachSeconds * rate / hop), 1, binCapacity);
    reset();
}

void StrokeEnvelope::reset() noexcept
{
    meanShare = {};
    count = {};
    current = {};
    hasStroke = false;
}

void StrokeEnvelope::observeHop(std::int64_t lastSample, float peak) noexcept
{
    if (!hasStroke || !(current.level > 0.0f))
        return;
    const std::int64_t firstSample = lastSample + 1 - hop;
    if (firstSample < current.onset)
        return;
    // With an onset at 1000 and hops of 256, a hop from 1300 falls in bin 1, as 300 / 256 rounds
    // down.
    const std::int64_t bin = (firstSample - current.onset) / hop;
    if (bin >= binCount) {
        fold(lastSample + 1);
        hasStroke = false;
        return;
    }
    const auto k = static_cast<std::size_t>(bin);
    current.share[k] = std::max(current.share[k], peak / current.level);
    current.seen[k] = true;
    current.lastSample[k] = lastSample;
}

void StrokeEnvelope::beginStroke(std::int64_t onsetSample, float level) noexcept
{
    if (hasStroke)
        fold(onsetSample);
    // Also clears the shares and seen flags, so no bin of the stroke before leaks in.
    current = {.onset = onsetSample, .level = level};
    hasStroke = true;
}

/// Learns the bins of the current stroke whose hops ended before `beforeSample`.
void StrokeEnvelope::fold(std::int64_t beforeSample) noexcept
{
    for (int k = 0; k < binCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // A hop that reaches the next onset may hold that stroke's attack, which would raise the
        // mean.
        if (!current.seen[i] || current.lastSample[i] >= beforeSample)
            continue;
        // The weights run 1, 1/2, 1/3 to 1/8, a plain mean, then stay at 0.15; the count stops at
        // 8.
        const float weight = count[i] < plainMeanCount ? 1.0f / static_cast<float>(++count[i]) : adaptation;
        meanShare[i] += weight * (current.share[i] - meanShare[i]);
        current.seen[i] = false;
    }
}

float StrokeEnvelope::expectedLevel(std::int64_t fromSample, std::int64_t toSample) const noexcept
{
    return hasStroke ? expectedLevel(current.onset, current.level, fromSample, toSample) : -1.0f;
}

float StrokeEnvelope::expectedLevel(std::int64_t onsetSample, float level, std::int64_t fromSample,
                                    std::int64_t toSample) const noexcept
{
    if (fromSample < onsetSample)
        return -1.0f;
    const std::int64_t first = (fromSample - onsetSample) / hop;
    // A start past the last bin leaves the loop empty, and the result negative.
    const std::int64_t last = std::min<std::int64_t>((toSample - onsetSample) / hop, binCount - 1);
    float share = -1.0f;
    for (std::int64_t k = first; k <= last; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (count[i] < leastStrokes)
            return -1.0f;
        share = std::max(share, meanShare[i]);
    }
    return share < 0.0f ? -1.0f : share * level;
}

} // namespace bt6::dsp
