#include "dsp/detect/spectral/StrokeAttack.h"

#include "dsp/math/Rounding.h"

#include <algorithm>
#include <cmath>

namespace bt6::dsp {

namespace {

/// Under the lowest tone of a drum: the filter only takes away what does not swing.
constexpr double dcBlockHz = 20.0;
constexpr double dcBlockQ = 0.707;
constexpr double settleSeconds = 0.045;
/// The ring's span, in milliseconds before the onset: from 8 to 1.
constexpr int ringFromMs = 8;
constexpr int ringToMs = 1;
/// The attack's span, in half milliseconds about the onset: from one before to six after.
constexpr int attackFromHalfMs = -1;
constexpr int attackToHalfMs = 6;
constexpr int plainMeanCount = 8;
constexpr float adaptation = 0.15f;
/// 20 dB: a ring further under the stroke after it is not the lane's own.
constexpr float leastRingShareOfStroke = 0.1f;

} // namespace

void StrokeAttack::prepare(float sampleRate) noexcept
{
    dcBlock = highPassCoeffs(sampleRate, dcBlockHz, dcBlockQ);
    millisecond = roundHalfUp(0.001 * sampleRate);
    settle = roundHalfUp(settleSeconds * sampleRate);
    reset();
}

void StrokeAttack::reset() noexcept
{
    anyRing = {};
    ownRing = {};
}

float StrokeAttack::stepDb(std::span<const float> samples, int onset) noexcept
{
    const int size = static_cast<int>(std::ssize(samples));
    const int from = onset - ringFromMs * millisecond;
    const int to = std::min(size, onset + attackToHalfMs * millisecond / 2);
    if (millisecond <= 0 || from < 0 || to - from > static_cast<int>(std::ssize(energy)))
        return unknown;

    Tdf2Biquad filter{dcBlock};
    for (int i = std::max(onset - settle, 0); i < from; ++i)
        filter.tick(samples[static_cast<std::size_t>(i)]);
    for (int i = from; i < to; ++i) {
        const float y = filter.tick(samples[static_cast<std::size_t>(i)]);
        energy[static_cast<std::size_t>(i - from)] = y * y;
    }

    double ring = 0.0;
    const int ringEnd = onset - ringToMs * millisecond;
    for (int i = from; i < ringEnd; ++i)
        ring += energy[static_cast<std::size_t>(i - from)];
    ring /= static_cast<double>(ringEnd - from);

    // The mean of each millisecond that ends within the attack's span.
    double window = 0.0;
    double loudest = 0.0;
    const int attackFrom = onset + attackFromHalfMs * millisecond / 2;
    for (int i = attackFrom - millisecond + 1; i < to; ++i) {
        window += energy[static_cast<std::size_t>(i - from)];
        if (i - millisecond >= attackFrom - millisecond + 1)
            window -= energy[static_cast<std::size_t>(i - millisecond - from)];
        if (i >= attackFrom)
            loudest = std::max(loudest, window / millisecond);
    }
    if (!(ring > 0.0) || !(loudest > 0.0))
        return unknown;
    return static_cast<float>(10.0 * std::log10(loudest / ring));
}

void StrokeAttack::learnRing(float crossingsPerSecond, float ringPeak, float strokePeak) noexcept
{
    if (!(crossingsPerSecond > 0.0f))
        return;
    const auto add = [crossingsPerSecond](Crossings& mean) {
        const float deviation = std::log(crossingsPerSecond) - mean.logMean;
        mean.logMean +=
            mean.count < plainMeanCount ? deviation / static_cast<float>(++mean.count) : adaptation * deviation;
    };
    add(anyRing);
    if (ringPeak >= leastRingShareOfStroke * strokePeak)
        add(ownRing);
}

float StrokeAttack::typicalRingCrossings() const noexcept
{
    const Crossings& mean = ownRing.count > 0 ? ownRing : anyRing;
    return mean.count > 0 ? std::exp(mean.logMean) : unknown;
}

} // namespace bt6::dsp
