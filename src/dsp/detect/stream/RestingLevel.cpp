#include "dsp/detect/stream/RestingLevel.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
/// A later measure as clear as the clearest so far moves the level this share of the way; one with a wider spread
/// moves it as much less as its variance is larger, for a quiet tail's own mean strays in proportion to its spread.
constexpr double measureWeight = 0.1;
/// A spread under the rounding of the level itself counts as that rounding, so that an offset on digital silence
/// weighs no more than the samples can tell.
constexpr double levelRounding = std::numeric_limits<float>::epsilon();

} // namespace

void RestingLevel::Spread::add(float x) noexcept
{
    sum += x;
    squares += static_cast<double>(x) * x;
    ++count;
}

double RestingLevel::Spread::variance() const noexcept
{
    const double n = static_cast<double>(count);
    const double mean = sum / n;
    return std::max(squares / n - mean * mean, 0.0);
}

bool RestingLevel::Spread::standsOff(double level, double ratio) const noexcept
{
    if (count == 0)
        return false;
    const double distance = sum / static_cast<double>(count) - level;
    return distance != 0.0 && distance * distance > ratio * ratio * variance();
}

double RestingLevel::Spread::trust() const noexcept
{
    const double rounding = levelRounding * sum / static_cast<double>(count);
    return 1.0 / std::max(variance(), rounding * rounding);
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
    clearest = 0.0;
}

void RestingLevel::process(std::span<float> signal, bool afterSilence) noexcept
{
    if (afterSilence)
        clearest = 0.0;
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
    clearest = block.trust();
}

void RestingLevel::takeMeasure(const Spread& rest) noexcept
{
    const double trust = rest.trust();
    if (!hasMeasure) {
        clearest = std::max(clearest, trust);
        measured = rest.mean();
        hasMeasure = true;
        return;
    }
    // A stretch that rests many spreads off the level held is no tail's stray mean but another level, as where a
    // take recorded without the offset follows one with it, or one recording was spliced onto another's offset: the
    // clearest stretch is counted from it on, so that it moves the level the full share and the new take's noisier
    // rests are not weighed against the old take's.
    if (rest.standsOff(measured, restingRatio))
        clearest = trust;
    clearest = std::max(clearest, trust);
    const double weight = measureWeight * trust / clearest;
    measured += static_cast<float>(weight * static_cast<double>(rest.mean() - measured));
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
            if (window.standsOff(0.0, restingRatio) || (hasMeasure && window.standsOff(measured, restingRatio)))
                takeMeasure(window);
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
