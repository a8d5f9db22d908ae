#include "dsp/detect/OnsetSearch.h"

#include "dsp/math/Levels.h"
#include "dsp/math/Rounding.h"

#include <algorithm>
#include <cmath>

namespace bt6::dsp {

namespace {

// As shares of the peak.
constexpr float crossingLevel = 0.25f;
constexpr float sustainLevel = 0.5f;
constexpr float footLevel = 0.02f;

/// What precedes an attack may be this loud, as a share of what follows.
constexpr float quietBefore = 0.6f;

/// Tells an attack from a swell or a ripple on an earlier hit's tail.
class AttackTest {
public:
    AttackTest(bool scaled, float rate) noexcept : checksEdge(scaled)
    {
        if (scaled && rate > 0.0f)
            for (int* length : {&ahead, &behind, &gap, &edge})
                *length = std::max(1, roundHalfUp(static_cast<double>(rate) / referenceRate * *length));
    }

    bool passes(std::span<const float> samples, int crossing, float peak) const noexcept
    {
        const auto peakAround = [&](int from, int to) {
            return peakAbsIn(samples, crossing + from, crossing + to + 1);
        };
        const float after = peakAround(0, ahead);
        return after >= sustainLevel * peak && peakAround(-behind, -gap) <= quietBefore * after &&
               (!checksEdge || peakAround(-edge, -1) <= quietBefore * peakAround(0, edge));
    }

private:
    bool checksEdge;
    int ahead = 400;
    int behind = 200;
    int gap = 40;
    int edge = 100;
};

int footOfRise(std::span<const float> samples, int index, int earliest, float peak) noexcept
{
    for (; index > earliest; --index) {
        const float before = std::abs(samples[index - 1]);
        if (!(std::abs(samples[index]) > before && before >= footLevel * peak))
            break;
    }
    return index;
}

} // namespace

int findOnsetPeak(std::span<const float> samples, int start, bool scaled, float rate) noexcept
{
    const int end = static_cast<int>(samples.size()) - onsetSearchTail;
    if (std::max(start, onsetSearchHead) >= end)
        return start <= onsetSearchHead ? onsetSearchHead : end;
    start = std::max(start, onsetSearchHead);

    const auto searched = samples.subspan(start, end + 1 - start);
    const float peak = peakAbs(searched);
    if (peak <= 0.0f)
        return start;

    const AttackTest test(scaled, rate);
    bool wasAbove = false;
    for (int index = start; index <= end; ++index) {
        const bool isAbove = std::abs(samples[index]) >= crossingLevel * peak;
        if (isAbove && !wasAbove && test.passes(samples, index, peak))
            return footOfRise(samples, index, start, peak);
        wasAbove = isAbove;
    }
    return footOfRise(samples, start + firstReaching(searched, peak), start, peak);
}

float levelNearOnset(std::span<const float> samples, float rate, float fallback, bool scaled, int onset) noexcept
{
    constexpr double levelSeconds = 0.015;
    if (onset < 0 || onset >= std::ssize(samples))
        onset = findOnsetPeak(samples, 0, scaled, referenceRate);
    const float level = rmsOfSpan(samples, onset, std::max(1, roundHalfUp(levelSeconds * rate)));
    return level > 0.0f ? level : fallback;
}

} // namespace bt6::dsp

int bt6::detect::findOnsetStart(std::span<const float> samples) noexcept
{
    const float peak = dsp::peakAbs(samples);
    if (peak <= 0.0f)
        return -1;
    return dsp::footOfRise(samples, dsp::firstReaching(samples, dsp::crossingLevel * peak), 0, peak);
}
