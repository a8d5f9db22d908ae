#include "dsp/detect/envelope/EnvelopeTriggerSettings.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Rounding.h"

#include <algorithm>

namespace bt6::dsp {

EnvelopeTriggerPreset EnvelopeTriggerSettings::preset() const noexcept
{
    auto result = kEnvelopeTriggerPresets[drumType >= 0 && drumType < otherDrum ? drumType : otherDrum];
    result.retriggerMs = std::max(result.retriggerMs, retriggerMs);
    result.floorDb = gainDb >= 0.0f ? gainDb : result.floorDb;
    result.peakFraction = peakFraction >= 0.0f ? peakFraction : result.peakFraction;
    result.holdMs = holdMs >= 0.0f ? holdMs : result.holdMs;
    result.decayMs = decayMs > 0.0f ? decayMs : result.decayMs;
    result.secondDecayMs = secondDecayMs > 0.0f ? secondDecayMs : result.secondDecayMs;
    result.lookbackMs = lookbackMs > 0.0f ? lookbackMs : result.lookbackMs;
    return result;
}

EnvelopeTriggerTiming::EnvelopeTriggerTiming(const EnvelopeTriggerSettings& settings) noexcept
{
    constexpr int shortestLookback = 8;
    constexpr int longestRiseTest = 2046;
    constexpr int longestExclude = 512;
    constexpr int shortestWalk = 88;
    constexpr int shortWalk = 352;
    constexpr int longWalk = 1024;
    constexpr int baseWalkStep = 4;
    constexpr int widestWalkStep = 64;
    // The ring of a kick or tom is the drum's own tone, and its next stroke sits on it: the floors stand still over it
    // for as long as a full measurement would keep them, however soon the hit is reported. The noisy tail of a snare
    // or cymbal must raise them, or its wobble passes for a stroke.
    constexpr double fullMeasureMs = 80.0;

    const double rate = settings.sampleRate;
    const auto samples = [rate](double ms) { return roundHalfUp(ms * rate / 1000.0); };
    const auto preset = settings.preset();

    measureLength = std::max(settings.measureLength, 0);
    exclude = std::max(1, samples(preset.excludeMs));
    lookback = std::max(shortestLookback, samples(preset.lookbackMs));
    if (exclude + lookback > longestRiseTest) {
        exclude = std::min(exclude, longestExclude);
        lookback = longestRiseTest - exclude;
    }
    retrigger = samples(preset.retriggerMs);
    hold = samples(preset.holdMs);
    floorStill = hold + (preset.hasClickBand() ? std::max(0, samples(fullMeasureMs) - measureLength) : 0);
    earlyWindow = samples(0.5);
    armValid = samples(15.0);
    refWindow = samples(10.0);
    backOff = samples(6.0);
    rmsWindow = std::max(1, samples(15.0));

    walkBackLimit = std::clamp(2 * measureLength, shortestWalk, settings.longWindow ? longWalk : shortWalk);
    const int scaledStep = roundHalfUp((baseWalkStep - 1) * rate / referenceRate) + 1;
    walkStep = settings.longWindow ? std::clamp(scaledStep, baseWalkStep, widestWalkStep) : baseWalkStep;
}

int EnvelopeTriggerTiming::onsetReach() const noexcept
{
    // A walk back may start from the foot of a rise that a click would have announced.
    return armValid + backOff + walkBackLimit + walkStep;
}

} // namespace bt6::dsp
