/*
 * Fits a linear predictor to the ring ahead of an onset, then runs it on past the onset and
 * compares errors. `prepare` turns the durations into samples and must run before `measure`, which
 * overwrites the shared error buffer on each call. Dividing by the ring's own error makes both
 * ratios independent of level.
 */
#include "dsp/detect/spectral/RingForecast.h"

#include "dsp/math/Levels.h"

#include <algorithm>

namespace bt6::dsp {

namespace {

/// Enough for the modes of a drum's ring.
constexpr int ringOrder = 16;

} // namespace

void RingForecast::prepare(float analysisRate) noexcept
{
    fitSpan = roundHalfUp(fitSeconds * analysisRate);
    fitLead = roundHalfUp(fitLeadSeconds * analysisRate);
    ringErrorSpan = roundHalfUp(ringErrorSeconds * analysisRate);
    strokeErrorSpan = roundHalfUp(strokeErrorSeconds * analysisRate);
    strokeErrorStep = roundHalfUp(strokeErrorStepSeconds * analysisRate);
    strokeErrorReach = roundHalfUp(strokeErrorReachSeconds * analysisRate);
}

RingForecast::Measure RingForecast::measure(std::span<const float> samples, int onset) noexcept
{
    const int fitEnd = onset - fitLead;
    const int fitStart = fitEnd - fitSpan;
    // At 48 kHz the spans are 960 and 384 samples, so an onset below 960 + 384 + 16 = 1360 gives
    // unknown ratios.
    if (fitStart < ringOrder)
        return {};
    const auto ring = samples.subspan(static_cast<std::size_t>(fitStart), static_cast<std::size_t>(fitSpan));
    if (!predictor.fit(ring, ringOrder))
        return {};

    // The error starts inside the fitted stretch, so its first `ringErrorSpan` values are the
    // ring's own baseline.
    const int errorStart = fitEnd - ringErrorSpan;
    const int errorEnd = std::min(onset + strokeErrorReach, static_cast<int>(std::ssize(samples)));
    const auto errorSpan =
        std::span(error).first(static_cast<std::size_t>(std::clamp<int>(errorEnd - errorStart, 0, std::ssize(error))));
    predictor.residual(samples, static_cast<std::size_t>(errorStart), errorSpan);
    const float ringError = rmsOfSpan(errorSpan, 0, ringErrorSpan);
    // Written as a negation so that NaN is turned away along with zero, before the divisions.
    if (!(ringError > 0.0f))
        return {};
    float strokeError = 0.0f;
    // Windows overlap, at 48 kHz 96 samples long every 24, so a short burst isn't split between
    // two.
    for (int from = ringErrorSpan; from + strokeErrorSpan <= static_cast<int>(std::ssize(errorSpan));
         from += strokeErrorStep)
        strokeError = std::max(strokeError, rmsOfSpan(errorSpan, from, strokeErrorSpan));
    return {.ringForetold = rmsOfSpan(ring, 0, fitSpan) / ringError, .unforetold = strokeError / ringError};
}

} // namespace bt6::dsp
