/*
 * Turns a hit's position in a buffer into a rating or a pitch, by a method that depends on the
 * lane. `alignToAttack` looks for the attack, cuts out a stretch around it and passes that to
 * `analyze`, which rates a hi-hat by the models or its decay and sends a tom to the pitch
 * measurement. `prepare` has to come first: until then the envelope's rate is 0 and no decay is
 * rated.
 */
#include "dsp/articulation/HitAnalyzer.h"

#include "core/Lane.h"
#include "dsp/articulation/TomPitch.h"
#include "dsp/detect/OnsetSearch.h"
#include "dsp/detect/TrackerRecords.h"
#include "dsp/math/Levels.h"
#include "dsp/math/Rounding.h"

#include <algorithm>
#include <array>

namespace bt6::dsp {

namespace {

constexpr double shortestTomSeconds = 0.053;
constexpr double fullTomSeconds = 0.082;

std::int64_t tomStretch(double rate, double seconds) noexcept
{
    // The floor matters at low rates: at 16000 Hz, 53 ms would be 848 samples and becomes 1024.
    constexpr int leastSamples = 1024;
    return std::max(leastSamples, roundHalfUp(seconds * rate));
}

std::int64_t tomLength(double rate, double seconds) noexcept
{
    return tomStretch(rate, seconds) + tomPitchDelay(rate);
}

} // namespace

void HitAnalyzer::prepare(double sampleRate) noexcept
{
    analysisRate = sampleRate > 0.0 ? sampleRate : referenceRate;
    envelope.configure(analysisRate);
    features.prepare(analysisRate);
}

void HitAnalyzer::prepareTomPitchTables()
{
    // A measurement at another rate than the tables' ignores them and works out the same weights
    // on the way, so outdated tables cost time, not accuracy.
    const int longest = static_cast<int>(tomStretch(analysisRate, fullTomSeconds));
    const std::array lengths{static_cast<int>(tomStretch(analysisRate, shortestTomSeconds)), longest};
    tomTables.prepare(analysisRate, lengths, longest);
}

void HitAnalyzer::setSensitivity(float sensitivity) noexcept
{
    envelope.sensitivity = std::clamp(sensitivity, 0.01f, 0.99f);
}

std::int64_t HitAnalyzer::windowFor(int lane) const noexcept
{
    // A hop that was rounded up can make 24 hops longer than 60 ms: at 11025 Hz it has 28 samples,
    // and 24 need 672. With the 60 ms alone, `decayRating` could refuse a hit that this window
    // lets through.
    if (lane == core::Lane::Hat)
        return std::max(roundHalfUp(ArticulationFeatures::shortSeconds * analysisRate),
                        HopEnvelope::leastHops * envelope.hop);
    return lane == core::Lane::Toms ? tomLength(analysisRate, shortestTomSeconds) : 0;
}

std::int64_t HitAnalyzer::lengthFor(double rate, int lane) noexcept
{
    if (lane == core::Lane::Hat)
        return roundHalfUp(ArticulationFeatures::fullSeconds * rate);
    return lane == core::Lane::Toms ? tomLength(rate, fullTomSeconds) : 0;
}

std::int64_t HitAnalyzer::ringFor(double rate, int lane) noexcept
{
    // Without the pitch delay, since the ring is compared over at most as long a stretch as the
    // one measured.
    return lane == core::Lane::Toms ? tomStretch(rate, fullTomSeconds) : 0;
}

float HitAnalyzer::analyze(int lane, std::span<const float> samples, std::int64_t position) noexcept
{
    const std::int64_t available = std::ssize(samples) - position;
    if (position < 0 || available < windowFor(lane))
        return notMeasurable;

    if (lane == core::Lane::Toms) {
        // `measureTomPitch` skips the delay itself, so it is taken off here; otherwise the stretch
        // could reach past the end. At 44100 Hz the length lies between 2337 and 3616 samples.
        const auto length = std::min(available, lengthFor(analysisRate, lane)) - tomPitchDelay(analysisRate);
        return measureTomPitch(samples, position, analysisRate, static_cast<int>(length), tomTables);
    }
    if (lane == core::Lane::Hat)
        return model != nullptr ? rateWithModel(samples, position) : envelope.decayRating(samples, position);
    return notMeasurable;
}

float HitAnalyzer::alignToAttack(int lane, std::span<const float> samples, std::int64_t position) noexcept
{
    constexpr double searchBackSeconds = 0.01;
    constexpr float attackShareOfPeak = 0.5f;

    position -= roundHalfUp(searchBackSeconds * analysisRate);
    if (position < 0 || std::ssize(samples) < position + captureLength)
        return notMeasurable;
    const auto searched = samples.subspan(position, captureLength);
    // A tom struck while it still rings is measured from its own rise, not from the ring before it.
    position += lane == core::Lane::Toms ? firstReachingOnRise(searched, attackShareOfPeak, tomRingStretch(analysisRate))
                                         : firstReaching(searched, attackShareOfPeak * peakAbs(searched));

    // A hi-hat needs its whole lookback as background and is refused without it, while a tom makes
    // do with whatever ring precedes it.
    const std::int64_t before =
        lane == core::Lane::Hat ? envelope.lookback : std::min(position, ringFor(analysisRate, lane));
    const std::int64_t after = lengthFor(analysisRate, core::Lane::Toms);
    if (position < before || std::ssize(samples) < position + after)
        return notMeasurable;
    return analyze(lane, samples.subspan(position - before, before + after), before);
}

float HitAnalyzer::rateWithModel(std::span<const float> samples, std::int64_t position) noexcept
{
    ArticulationFeatures::Vector vector;
    const int count = features.extract(samples, position, vector);
    if (count == 0)
        return notMeasurable;

    ++evaluations;
    const float rating = model[count == ArticulationFeatures::fullCount ? 1 : 0].rating(std::span(vector).first(count));
    if (envelope.sensitivity == HopEnvelope::defaultSensitivity)
        return rating;
    // Scales the distance from 1, as `decayRating` does: 0.4 at a sensitivity of 0.3 becomes 1 -
    // 0.6 * 0.15 / 0.3 = 0.7.
    return std::clamp(1.0f - (1.0f - rating) * HopEnvelope::defaultSensitivity / envelope.sensitivity, 0.0f, 1.0f);
}

} // namespace bt6::dsp
