#include "dsp/detect/stream/RestingLevel.h"

#include <algorithm>
#include <cmath>

namespace bt6::dsp {

namespace {

/// Long enough to hold two cycles of a kick's lowest partial, so that a tail's swing does not sit to one side.
constexpr double windowSeconds = 0.046;
/// A resting stretch's mean stands this far from zero against its spread; a stroke's or its tail's does not.
constexpr double restingRatio = 4.0;
/// The glide's time constant: a measure's change reaches the detectors as a sway well under any drum's pitch.
constexpr double glideSeconds = 0.02;
/// Of a block that follows silence, the least that is judged on its own, and how far its mean must stand from zero
/// against its spread to be taken at once: over so few samples a stroke that opens abruptly sits to one side of zero
/// by more than `restingRatio`, where an offset over a converter's noise stands clear by far more.
constexpr std::size_t leastSettlingLength = 32;
constexpr double settlingRatio = 50.0;
/// Each later measure moves the level this share of the way, so that a quiet tail's own small mean only sways it.
constexpr float measureWeight = 0.1f;

} // namespace

void RestingLevel::Spread::add(float x) noexcept
{
    sum += x;
    squares += static_cast<double>(x) * x;
    ++count;
}

bool RestingLevel::Spread::standsOff(double level, double ratio) const noexcept
{
    if (count == 0)
        return false;
    const double n = static_cast<double>(count);
    const double mean = sum / n;
    const double variance = std::max(squares / n - mean * mean, 0.0);
    const double distance = mean - level;
    return distance != 0.0 && distance * distance > ratio * ratio * variance;
}

void RestingLevel::prepare(float analysisRate)
{
    windowLength = std::max<std::int64_t>(std::llround(windowSeconds * analysisRate), 1);
    glide = static_cast<float>(1.0 - std::exp(-1.0 / (glideSeconds * analysisRate)));
    reset();
}

void RestingLevel::reset() noexcept
{
    window = {};
    measured = applied = 0.0f;
    hasMeasure = false;
}

void RestingLevel::process(std::span<float> signal, bool afterSilence) noexcept
{
    if (afterSilence && !hasMeasure)
        settleOn(signal);
    takeOut(signal);
}

void RestingLevel::settleOn(std::span<const float> signal) noexcept
{
    const auto start = std::ranges::find_if(signal, [](float x) { return x != 0.0f; });
    const auto opening = signal.subspan(static_cast<std::size_t>(start - signal.begin()));
    if (opening.size() < leastSettlingLength)
        return;
    Spread block;
    for (const float x : opening)
        block.add(x);
    if (!block.standsOff(0.0, settlingRatio))
        return;
    measured = applied = block.mean();
    hasMeasure = true;
}

void RestingLevel::takeOut(std::span<float> signal) noexcept
{
    for (float& x : signal) {
        const float heard = x;
        if (heard != 0.0f)
            window.add(heard);
        if (window.count == windowLength) {
            // A stretch that rests off the level held moves it as well: the offset a take came in with may go, as
            // where a take recorded without it follows, or may have been an opening that only looked like one.
            if (window.standsOff(0.0, restingRatio) || (hasMeasure && window.standsOff(measured, restingRatio))) {
                measured = hasMeasure ? measured + measureWeight * (window.mean() - measured) : window.mean();
                hasMeasure = true;
            }
            window = {};
        }
        if (!hasMeasure)
            continue;
        applied += glide * (measured - applied);
        if (heard != 0.0f)
            x = heard - applied;
    }
}

} // namespace bt6::dsp
