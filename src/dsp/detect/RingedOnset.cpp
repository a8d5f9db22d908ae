#include "dsp/detect/RingedOnset.h"

#include "dsp/math/Levels.h"
#include "dsp/math/Rounding.h"
#include "dsp/math/SpanPeaks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bt6::dsp {

namespace {

// What a ring must be for the predictor to judge a stroke on it: at least this share of the attack's peak in RMS,
// and foretold by this prediction gain. A snare's wires or a hat's bleed are noise, which no predictor foretells.
constexpr float ringShare = 0.02f;
constexpr double ringPredictionGainDb = 20.0;
constexpr int ringOrder = 16;
constexpr double shortestRingFitSeconds = 0.01;

/// The error departs from the ring where one sample's is `stepRatio` times the ring's RMS error and the next
/// `holdLength` samples' RMS error stays `holdRatio` times over it.
constexpr double stepRatio = 4.0;
constexpr double holdRatio = 3.0;
constexpr int holdLength = 32;
/// A share of the peak that a stroke reaches in its first sample only where it begins abruptly.
constexpr float abruptShare = 0.2f;
/// An onset this near the level search's is the level search's, so that what does not move stays to the bit.
constexpr int sameOnset = 11;
/// The drum struck again under its ring sounds, with the ring taken out, at this share of the stroke's peak within
/// the look-ahead after it steps out of the ring.
constexpr float strokeStrengthShare = 0.5f;
/// A cycle of the lowest drums.
constexpr int lowestCycle = 400;
/// A stroke's attack has passed this long after the step, and the sound after it is judged over the next span.
constexpr double attackSeconds = 0.005;
constexpr double soundAfterAttackSeconds = 0.01;

/// How far a prediction error lies under the energy it predicts; -inf where nothing sounds.
double gainDb(double energy, double error) noexcept
{
    if (!(energy > 0.0))
        return -std::numeric_limits<double>::infinity();
    return error > 0.0 ? 10.0 * std::log10(energy / error) : std::numeric_limits<double>::infinity();
}

int scaledLength(int referenceLength, float rate) noexcept
{
    return std::max(1, roundHalfUp(static_cast<double>(rate) / referenceRate * referenceLength));
}

/// The span a ring is fitted over, in samples of the window.
struct FitSpan {
    int begin = 0;
    int end = 0;

    bool holdsEnoughRing(float rate) const noexcept
    {
        return end - begin >= roundHalfUp(shortestRingFitSeconds * rate);
    }
};

/// As much of the `RingedOnset::ringFitSeconds` that end at `end` as lies after the last stroke's attack.
FitSpan ringFitEndingAt(int end, int earliest, float rate) noexcept
{
    return {std::max({end - roundHalfUp(RingedOnset::ringFitSeconds * rate), earliest + ringOrder, 0}), end};
}

/// The ring that `RingedOnset::place` fits: it ends `RingedOnset::ringLead` before the level onset.
FitSpan ringFitBefore(int onset, int earliest, float rate) noexcept
{
    return ringFitEndingAt(onset - scaledLength(RingedOnset::ringLead, rate), earliest, rate);
}

} // namespace

/// The fitted ring and the spans around the level onset, in samples of the window.
struct RingedOnset::Spans {
    int fitBegin = 0;
    int fitEnd = 0;
    int end = 0;
    int lookAhead = 0;
    int hold = 0;
    int tolerance = 0;
    int cycle = 0; ///< a cycle of the lowest drums
};

int RingedOnset::place(std::span<const float> samples, int onset, int earliest, float rate) noexcept
{
    return placeOnRing(samples, onset, earliest, rate, false);
}

int RingedOnset::placeReachedBack(std::span<const float> samples, int onset, int earliest, float rate) noexcept
{
    return placeOnRing(samples, onset, earliest, rate, true);
}

int RingedOnset::placeOnRing(std::span<const float> samples, int onset, int earliest, float rate,
                             bool mustSoundOnAfterAttack) noexcept
{
    const int count = static_cast<int>(std::ssize(samples));
    Spans spans;
    const FitSpan fitted = ringFitBefore(onset, earliest, rate);
    spans.fitBegin = fitted.begin;
    spans.fitEnd = fitted.end;
    spans.lookAhead = scaledLength(ringLookAhead, rate);
    spans.end = std::min(onset + spans.lookAhead, count);
    spans.hold = scaledLength(holdLength, rate);
    spans.tolerance = scaledLength(sameOnset, rate);
    spans.cycle = scaledLength(lowestCycle, rate);
    if (!fitted.holdsEnoughRing(rate) || spans.end - onset <= spans.hold + spans.tolerance ||
        spans.end - spans.fitBegin > capacity || spans.lookAhead > capacity)
        return onset;

    const int step = fitAndStep(samples, spans, onset);
    if (step < 0 || std::abs(step - onset) <= spans.tolerance ||
        (step > onset && !ringExplains(samples, onset, step, spans)))
        return abruptStart(samples, onset, earliest, spans, rate);
    if (mustSoundOnAfterAttack && !foretoldAfterAttack(samples, step, spans, rate))
        return onset;
    const int found = footOfStroke(samples, onset, step, spans);
    return std::abs(found - onset) <= spans.tolerance ? onset : found;
}

/// A sample cut at its attack steps from what sounded before it to a fifth of the peak within a sample at
/// `referenceRate`, and its first half-wave goes on smoothly from there: no step of the cycle before comes to half
/// of it, and none of the hold after to three quarters. Noise, a snare's wires and a ring never step like that, and a
/// snare's wideband attack steps again and again right after its first step.
int RingedOnset::abruptStart(std::span<const float> samples, int onset, int earliest, const Spans& spans,
                             float rate) noexcept
{
    constexpr float calmBefore = 0.5f;
    constexpr float smoothAfter = 0.75f;
    const int spacing = scaledLength(1, rate);
    const int reach = scaledLength(ringLead, rate);
    const int count = static_cast<int>(std::ssize(samples));
    const float peak = peakAbsIn(samples, onset, std::min(onset + spans.lookAhead, count));
    if (peak <= 0.0f)
        return onset;
    const int first = std::max(earliest, 0) + spacing;
    const auto jumpAt = [&](int i) { return std::abs(samples[i] - samples[i - spacing]); };
    for (int j = std::max(onset - reach, first); j < onset - spans.tolerance; ++j) {
        const float jump = jumpAt(j);
        if (jump < abruptShare * peak)
            continue;
        float before = 0.0f;
        for (int i = std::max(j - spans.cycle, first); i <= j - spacing; ++i)
            before = std::max(before, jumpAt(i));
        float after = 0.0f;
        for (int i = j + spacing; i <= std::min(j + spans.hold, count - 1); ++i)
            after = std::max(after, jumpAt(i));
        if (before <= calmBefore * jump && after <= smoothAfter * jump)
            return j;
    }
    return onset;
}

bool RingedOnset::readsRing(int onset, int earliest, float rate) noexcept
{
    return ringFitBefore(onset, earliest, rate).holdsEnoughRing(rate);
}

int RingedOnset::reachBack(std::span<const float> samples, int onset, int earliest, int searchStart,
                           float rate) noexcept
{
    const int count = static_cast<int>(std::ssize(samples));
    Spans spans;
    const FitSpan fitted = ringFitEndingAt(std::min(searchStart, onset), earliest, rate);
    spans.fitBegin = fitted.begin;
    spans.fitEnd = fitted.end;
    spans.lookAhead = scaledLength(ringLookAhead, rate);
    spans.end = std::min(onset, count);
    spans.hold = scaledLength(holdLength, rate);
    spans.tolerance = scaledLength(sameOnset, rate);
    if (!fitted.holdsEnoughRing(rate) || spans.end - spans.fitEnd <= spans.hold + spans.tolerance ||
        spans.end - spans.fitBegin > capacity || spans.lookAhead > capacity)
        return onset;

    const int step = fitAndStep(samples, spans, onset);
    if (step < 0 || onset - step <= spans.tolerance || !foretoldAfterAttack(samples, step, spans, rate) ||
        !stepsOutAtStrength(samples, step, spans))
        return onset;
    const int found = footOfStroke(samples, onset, step, spans);
    return onset - found > spans.tolerance ? found : onset;
}

bool RingedOnset::beginsAtLevelOnset(std::span<const float> samples, int onset, int reached, float rate) noexcept
{
    constexpr float clearOfBefore = 3.0f;
    // The samples just before the level onset's foot may still climb into it.
    constexpr int quietGap = 40;
    const int count = static_cast<int>(std::ssize(samples));
    Spans spans;
    const FitSpan fitted = ringFitBefore(onset, reached, rate);
    spans.fitBegin = fitted.begin;
    spans.fitEnd = fitted.end;
    spans.lookAhead = scaledLength(ringLookAhead, rate);
    spans.end = std::min(onset + spans.lookAhead, count);
    spans.hold = scaledLength(holdLength, rate);
    if (!fitted.holdsEnoughRing(rate) || spans.end - onset <= spans.hold || spans.end - spans.fitBegin > capacity)
        return false;
    const float attack = peakAbsIn(samples, onset, std::min(onset + scaledLength(lowestCycle, rate), count));
    const float before = peakAbsIn(samples, onset - scaledLength(ringLead, rate), onset - scaledLength(quietGap, rate));
    return attack >= clearOfBefore * before && fitAndStep(samples, spans, onset) >= 0;
}

/// A ring whose wires fade with it foretells its own crossing as well as it foretells the cycle before, and that
/// crossing carries about that cycle's energy; a new stroke's first half-wave, however near the ring's level and
/// pace, is foretold worse or carries more.
bool RingedOnset::foretellsCrossing(std::span<const float> samples, int onset, int earliest, float rate) noexcept
{
    constexpr double ringEnergyShare = 1.5;
    const int count = static_cast<int>(std::ssize(samples));
    const FitSpan fitted = ringFitEndingAt(onset, earliest, rate);
    if (!fitted.holdsEnoughRing(rate) || onset >= count)
        return false;
    const float peak = peakAbsIn(samples, onset, std::min(onset + scaledLength(ringLookAhead, rate), count));
    int end = onset + firstReaching(samples.subspan(static_cast<std::size_t>(onset)), crossingLevel * peak);
    if (end >= count)
        return false;
    const bool positive = samples[static_cast<std::size_t>(end)] >= 0.0f;
    while (end < count && (samples[static_cast<std::size_t>(end)] >= 0.0f) == positive)
        ++end;
    const auto fitLength = static_cast<std::size_t>(fitted.end - fitted.begin);
    const auto ring = samples.subspan(static_cast<std::size_t>(fitted.begin), fitLength);
    if (!predictor.fit(ring, ringOrder))
        return false;
    const auto from = static_cast<std::size_t>(onset);
    const auto length = static_cast<std::size_t>(end - onset);
    const auto recentLength = static_cast<std::size_t>(std::min(scaledLength(lowestCycle, rate), onset - fitted.begin));
    const auto recent = from - recentLength;
    const double ringEnergy = sumOfSquares(samples.subspan(recent, recentLength)) / static_cast<double>(recentLength);
    const double crossingEnergy = sumOfSquares(samples.subspan(from, length)) / static_cast<double>(length);
    return predictor.residualEnergy(samples, from, length) <= predictor.residualEnergy(samples, recent, recentLength) &&
           crossingEnergy <= ringEnergyShare * ringEnergy;
}

/// Another drum's bleed on the ring, a snare's wires or a hat, stays beyond what the ring foretells, whereas the drum
/// struck again sounds in the ring's own modes once its attack has passed: the predictor foretells it again at least
/// as well as a ring of tone must be foretold, and within half the ring's own prediction gain in decibels.
bool RingedOnset::foretoldAfterAttack(std::span<const float> samples, int step, const Spans& spans,
                                      float rate) noexcept
{
    const auto fitted = static_cast<std::size_t>(spans.fitEnd - spans.fitBegin);
    const auto fitBegin = static_cast<std::size_t>(spans.fitBegin);
    const double ringGainDb = gainDb(sumOfSquares(samples.subspan(fitBegin, fitted)) / static_cast<double>(fitted),
                                     predictor.residualEnergy(samples, fitBegin, fitted));

    const auto from = static_cast<std::size_t>(step + roundHalfUp(attackSeconds * rate));
    const auto count = static_cast<std::size_t>(roundHalfUp(soundAfterAttackSeconds * rate));
    if (from + count > samples.size())
        return false;
    const double afterGainDb = gainDb(sumOfSquares(samples.subspan(from, count)) / static_cast<double>(count),
                                      predictor.residualEnergy(samples, from, count));
    return afterGainDb >= std::max(ringPredictionGainDb, 0.5 * ringGainDb);
}

/// Another drum's bleed on the ring steps out of it as well, and may sound on in the ring's modes where it is far
/// quieter than the ring; but it lies far under the stroke that follows it, whereas the drum struck again sounds at
/// its own strength from where it steps out, however its ring hides that from the level search.
bool RingedOnset::stepsOutAtStrength(std::span<const float> samples, int step, const Spans& spans) noexcept
{
    const auto stroke = std::span(carried).first(
        static_cast<std::size_t>(std::min(spans.lookAhead, static_cast<int>(std::ssize(samples)) - step)));
    carryRing(samples, step, stroke);
    float loudest = 0.0f;
    for (std::size_t i = 0; i < stroke.size(); ++i)
        loudest = std::max(loudest, std::abs(samples[static_cast<std::size_t>(step) + i] - stroke[i]));
    return loudest >= strokeStrengthShare * peakAbsFrom(samples, step);
}

int RingedOnset::fitAndStep(std::span<const float> samples, const Spans& spans, int onset) noexcept
{
    const auto ring = samples.subspan(static_cast<std::size_t>(spans.fitBegin),
                                      static_cast<std::size_t>(spans.fitEnd - spans.fitBegin));
    const float ringRms = rmsOfSpan(ring, 0, static_cast<int>(std::ssize(ring)));
    const int attackEnd = std::min(onset + spans.lookAhead, static_cast<int>(std::ssize(samples)));
    if (ringRms < ringShare * peakAbsIn(samples, onset, attackEnd) || !predictor.fit(ring, ringOrder))
        return -1;
    return stepOutOfRing(samples, spans);
}

/// Where the prediction error first steps out of the ring's own and holds, from the fit's end on; -1 where it
/// never does, or where the ring is more noise than tone.
int RingedOnset::stepOutOfRing(std::span<const float> samples, const Spans& spans) noexcept
{
    const int total = spans.end - spans.fitBegin;
    const int fitted = spans.fitEnd - spans.fitBegin;
    const auto error = std::span(residual).first(static_cast<std::size_t>(total));
    predictor.residual(samples, static_cast<std::size_t>(spans.fitBegin), error);

    const double ringError = sumOfSquares(error.first(static_cast<std::size_t>(fitted))) / fitted;
    const double ringEnergy = sumOfSquares(samples.subspan(static_cast<std::size_t>(spans.fitBegin),
                                                           static_cast<std::size_t>(fitted))) /
                              fitted;
    if (ringEnergy < ringError * std::pow(10.0, ringPredictionGainDb / 10.0))
        return -1;

    const double stepLevel = stepRatio * stepRatio * ringError;
    const double holdLevel = holdRatio * holdRatio * ringError;
    const auto hold = static_cast<std::size_t>(spans.hold);
    for (int i = fitted; i + spans.hold <= total; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (static_cast<double>(error[at]) * error[at] > stepLevel &&
            sumOfSquares(error.subspan(at, hold)) / spans.hold > holdLevel)
            return spans.fitBegin + i;
    }
    return -1;
}

void RingedOnset::carryRing(std::span<const float> samples, int from, std::span<float> out) noexcept
{
    const auto a = predictor.coefficients();
    const int order = predictor.orderFitted();
    for (int k = 0; k < order; ++k)
        history[static_cast<std::size_t>(k)] = samples[static_cast<std::size_t>(from - order + k)];
    for (std::size_t i = 0; i < out.size(); ++i) {
        double predicted = 0.0;
        for (int k = 1; k <= order; ++k)
            predicted -= a[static_cast<std::size_t>(k)] * history[i + static_cast<std::size_t>(order - k)];
        history[i + static_cast<std::size_t>(order)] = predicted;
        out[i] = static_cast<float>(predicted);
    }
}

/// Whether what sounds from the level onset up to the step is the ring going on: it stays within 6 dB of the ring's
/// loudest over the cycle before the onset, or it follows the ring carried on to within a quarter of the peak. A rise
/// there that the ring does not explain, as a kick's smooth first ramp, begins the stroke itself. The level bound is
/// needed because the carried ring of a tom, whose modes beat under other drums' bleed, falls to a third of the sound
/// within a few dozen samples, so that the carry alone would keep the ring's own crossing, milliseconds before the
/// stroke, as its onset.
bool RingedOnset::ringExplains(std::span<const float> samples, int onset, int step, const Spans& spans) noexcept
{
    constexpr float swellOfRing = 2.0f;
    if (peakAbsIn(samples, onset, step) <= swellOfRing * peakAbsIn(samples, onset - spans.cycle, onset))
        return true;
    const auto ring = std::span(carried).first(static_cast<std::size_t>(step - onset));
    carryRing(samples, onset, ring);
    const float limit = crossingLevel * peakAbsFrom(samples, onset);
    for (std::size_t i = 0; i < ring.size(); ++i)
        if (std::abs(samples[static_cast<std::size_t>(onset) + i] - ring[i]) >= limit)
            return false;
    return true;
}

/// The foot of the stroke's first rise to a quarter of the peak, with the ring taken out from the step on; `onset`
/// where no such rise comes before the look-ahead ends.
int RingedOnset::footOfStroke(std::span<const float> samples, int onset, int step, const Spans& spans) noexcept
{
    const auto stroke = std::span(carried).first(
        static_cast<std::size_t>(std::min(spans.lookAhead, static_cast<int>(std::ssize(samples)) - step)));
    carryRing(samples, step, stroke);
    for (std::size_t i = 0; i < stroke.size(); ++i)
        stroke[i] = samples[static_cast<std::size_t>(step) + i] - stroke[i];
    const float peak = peakAbsFrom(samples, std::min(step, onset));
    if (peak <= 0.0f)
        return onset;
    // A stroke whose sound begins at full strength, as a sample cut at its attack does, comes out of the ring at
    // once: with the ring taken out it stands at a fifth of the peak from its first sample, which no ring's error
    // does. Its first half-wave begins it, whether or not what the ring left of it still comes to the quarter.
    if (std::abs(stroke.front()) >= abruptShare * peak)
        return step;
    const int crossing = firstReaching(stroke, crossingLevel * peak);
    if (std::abs(stroke[static_cast<std::size_t>(crossing)]) < crossingLevel * peak)
        return onset;
    return step + footOfRise(stroke, crossing, 0, peak);
}

} // namespace bt6::dsp
