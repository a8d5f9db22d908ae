#include "engine/scan/ModelCandidate.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/detect/TrackerRecords.h"
#include "dsp/math/Levels.h"
#include "engine/capture/FeatureColumn.h"

#include <cmath>
#include <optional>

namespace bt6::engine {
namespace {

constexpr int hitIndex = dsp::captureLength - 1 - ModelCandidate::samplesAfterHit;
constexpr float searchSeconds = 0.012f;
constexpr float certain = 0.999f;
constexpr float unlikely = 0.001f;

/// The kit model's frame is 10 ms; its time for a hit lies within half of it.
constexpr float frameReachSeconds = 0.005f;
/// An attack found this much before the model's time may be another sound's.
constexpr float earlierThanModelSeconds = 0.001f;
/// How long an attack is judged for its level, and the steps in which its level is followed.
constexpr float attackSeconds = 0.009f;
constexpr float levelStepSeconds = 0.0009f;
/// A sound that falls under this share of its attack's level has died away.
constexpr float diedAway = 0.35f;
/// An attack stands out of what sounded before it in the window where that stayed under this share of its level.
constexpr float clearOfBefore = 0.6f;

int samplesAt(float rate, float seconds) noexcept
{
    return std::max(1, static_cast<int>(std::lround(rate * seconds)));
}

float logit(float probability) noexcept
{
    const float bounded = std::clamp(probability, unlikely, certain);
    return std::log(bounded / (1.0f - bounded));
}

/// The length of the half-wave that holds sample `at`, which is not 0. Silence ends a half-wave.
int halfWaveLength(std::span<const float> samples, int at) noexcept
{
    const bool positive = samples[static_cast<std::size_t>(at)] > 0.0f;
    const auto sameSign = [&](int i) {
        const float sample = samples[static_cast<std::size_t>(i)];
        return positive ? sample > 0.0f : sample < 0.0f;
    };
    int begin = at, end = at + 1;
    while (begin > 0 && sameSign(begin - 1))
        --begin;
    while (end < std::ssize(samples) && sameSign(end))
        ++end;
    return end - begin;
}

/// The stroke that follows the attack at `onset` where that attack dies away first and the rise after it, within the
/// model's frame of its time, is the louder: the foot of that rise.
std::optional<int> riseAfterDiedAway(std::span<const float> window, int onset, float analysisRate) noexcept
{
    const auto size = static_cast<int>(std::ssize(window));
    const int attack = samplesAt(analysisRate, attackSeconds);
    const int latestRise = std::min(hitIndex + samplesAt(analysisRate, frameReachSeconds), size - 1);
    const auto attackSpan = window.subspan(static_cast<std::size_t>(onset), static_cast<std::size_t>(attack));
    const float attackPeak = dsp::peakAbs(attackSpan);
    // A low drum's level dips at each zero crossing, so it is followed in steps no shorter than its loudest half-wave.
    const int step =
        std::max(samplesAt(analysisRate, levelStepSeconds), halfWaveLength(window, onset + dsp::peakIndex(attackSpan)));
    int fall = onset + step;
    while (fall < latestRise && dsp::peakAbsIn(window, fall, fall + step) >= diedAway * attackPeak)
        fall += step;
    if (fall >= latestRise)
        return std::nullopt;

    const auto after = window.subspan(static_cast<std::size_t>(fall),
                                      static_cast<std::size_t>(std::min(latestRise + attack, size) - fall));
    const float peak = dsp::peakAbs(after);
    const int rise = fall + dsp::firstReaching(after, dsp::crossingLevel * peak);
    // What follows a sound that died away is a stroke of its own only where it is the louder: else it is that
    // sound's own decay, whose level dips.
    if (peak < dsp::peakAbsIn(window, onset, fall) || rise > latestRise)
        return std::nullopt;
    return dsp::footOfRise(window, rise, fall, peak);
}

/// Whether the attack at `onset` stands no clearer of what sounded as the window began: a crossing of the ring of a
/// louder stroke before the window, which a soft stroke struck on that ring hardly rises out of.
bool onRingBefore(std::span<const float> window, int onset, float analysisRate) noexcept
{
    const int attack = samplesAt(analysisRate, attackSeconds);
    return dsp::peakAbsIn(window, 0, attack) >= clearOfBefore * dsp::peakAbsIn(window, onset, onset + attack);
}

/// Where a kit model's stroke begins in its window.
struct KitStroke {
    int onset = 0;
    bool hiddenByRing = false; ///< `onset` is the model's time
};

KitStroke placeKitStroke(std::span<const float> window, int onset, float analysisRate) noexcept
{
    if (onset > hitIndex - samplesAt(analysisRate, earlierThanModelSeconds) ||
        onset + samplesAt(analysisRate, attackSeconds) > std::ssize(window))
        return {onset};
    if (const auto own = riseAfterDiedAway(window, onset, analysisRate))
        return {*own};
    // The model hears a stroke that the level does not tell from the ring it was struck on: the level search took a
    // crossing of that ring, further before the model's time than the model errs, for it.
    if (onset < hitIndex - samplesAt(analysisRate, frameReachSeconds) && onRingBefore(window, onset, analysisRate))
        return {hitIndex, true};
    return {onset};
}

} // namespace

std::uint16_t ModelCandidate::confidence() const noexcept
{
    const float base = logit(threshold);
    const float range = logit(certain) - base;
    return map::quantizeUnit(range > 0.0f ? (logit(probability) - base) / range : 1.0f);
}

bool ModelCandidate::passesDetail(float detail) const noexcept
{
    if (detail <= 0.0f)
        return true;
    const float needed = std::lerp(logit(threshold), logit(certain), std::min(detail, 1.0f));
    return probability >= 1.0f / (1.0f + std::exp(-needed));
}

int findCandidateOnset(std::span<const float> window, float analysisRate, bool scaled, float searchRate,
                       bool onStem) noexcept
{
    const int reach = static_cast<int>(analysisRate * searchSeconds);
    const int length = std::min(hitIndex + reach + dsp::onsetSearchTail, dsp::captureLength);
    const int start = std::max(hitIndex - reach, dsp::onsetSearchHead);
    const auto searched = window.first(static_cast<std::size_t>(length));
    const int onset = onStem ? dsp::findStemOnsetPeak(searched, start, scaled, searchRate)
                             : dsp::findOnsetPeak(searched, start, scaled, searchRate);
    return std::clamp(onset, 0, dsp::captureLength - 1);
}

int kitStrokeOnset(std::span<const float> window, int onset, float analysisRate) noexcept
{
    return placeKitStroke(window, onset, analysisRate).onset;
}

dsp::SearchedOnset kitStrokeSearch(std::span<const float> window, float analysisRate) noexcept
{
    const int found = findCandidateOnset(window, analysisRate, true, analysisRate, true);
    const auto stroke = placeKitStroke(window, found, analysisRate);
    // Where the judge's onset lies about the model's time, a level search of the whole window that finds one further
    // before it than the model errs has taken an earlier sound for the stroke, and one later than the model errs has
    // taken a later stroke for it.
    const int frameReach = samplesAt(analysisRate, frameReachSeconds);
    const int earliestOfModel = hitIndex - frameReach, latestOfModel = hitIndex + frameReach;
    if (stroke.onset == found) {
        if (found < earliestOfModel)
            return {};
        const int whole = dsp::findStemOnsetPeak(window, 0, true, analysisRate);
        if (whole >= earliestOfModel && (found > latestOfModel || whole <= latestOfModel))
            return {};
    }
    return {.length = window.size(),
            .start = -1,
            .scaled = true,
            .rate = analysisRate,
            .onset = stroke.onset,
            .byModelTime = true,
            .latestOfModel = std::max(latestOfModel, stroke.onset),
            .hiddenByRing = stroke.hiddenByRing};
}

} // namespace bt6::engine
