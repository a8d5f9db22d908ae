#include "dsp/detect/LaneLevel.h"

#include "dsp/math/Decibels.h"

#include <algorithm>

namespace bt6::dsp {

namespace {

constexpr double holdSeconds = 2.0;
constexpr double releaseDbPerSecond = 0.1;
constexpr double playingReleaseDbPerSecond = 1.0;
constexpr double playingGapSeconds = 1.5;
/// 4.5 dB
constexpr float quieterPassage = 0.595662f;

} // namespace

void LaneLevel::hear(std::int64_t position, float peak) noexcept
{
    if (firstHeard == notHeard)
        firstHeard = position;
    if (peak >= at(position)) {
        loudest = {peak, position};
        kept.following = false;
    }
}

void LaneLevel::keep(std::int64_t position, float peak) noexcept
{
    const std::int64_t previous = kept.last;
    const float loudestOfLane = std::max(loudestKept(position), peak);
    kept.newer = std::max(kept.newer, peak);
    kept.last = position;
    const std::int64_t released = loudest.position + samplesOf(holdSeconds);
    if (previous == notHeard || position - previous > samplesOf(playingGapSeconds)) {
        kept.following = false;
        return;
    }
    if (position <= released)
        return;

    // The level follows a passage only once all of its strokes lie well under it, not while they come and go within
    // the take's dynamics: that would hand the pauses to another drum's bleed.
    const float level = at(position);
    kept.following = kept.following || loudestOfLane < quieterPassage * level;
    if (!kept.following)
        return;
    // The span since the last stroke was let go at the slow rate; a lane that plays on lets go the faster one.
    const double playedSeconds = static_cast<double>(position - std::max(previous, released)) / sampleRate;
    const double furtherDb = (playingReleaseDbPerSecond - releaseDbPerSecond) * playedSeconds;
    const float followed = std::max(level * static_cast<float>(dbToGain(-furtherDb)), loudestOfLane);
    loudest = {followed, position - samplesOf(holdSeconds)};
    kept.following = followed > loudestOfLane;
}

float LaneLevel::loudestKept(std::int64_t position) noexcept
{
    const std::int64_t span = samplesOf(keptSpanSeconds);
    if (position - kept.spanStart >= 2 * span) {
        kept.newer = kept.older = 0.0f;
        kept.spanStart = position;
    } else if (position - kept.spanStart >= span) {
        kept.older = kept.newer;
        kept.newer = 0.0f;
        kept.spanStart += span;
    }
    return std::max(kept.newer, kept.older);
}

std::int64_t LaneLevel::samplesOf(double seconds) const noexcept
{
    return static_cast<std::int64_t>(seconds * sampleRate);
}

float LaneLevel::at(std::int64_t position, float peak) const noexcept
{
    const double age = sampleRate > 0.0f ? static_cast<double>(position - loudest.position) / sampleRate : 0.0;
    if (age <= holdSeconds)
        return std::max(peak, loudest.peak);
    const double releaseDb = releaseDbPerSecond * (age - holdSeconds);
    return std::max(peak, loudest.peak * static_cast<float>(dbToGain(-releaseDb)));
}

float LaneLevel::keptUpBy(float peak, double ageSeconds) noexcept
{
    return peak * static_cast<float>(dbToGain(-releaseDbPerSecond * ageSeconds));
}

double LaneLevel::secondsHeard(std::int64_t position) const noexcept
{
    if (firstHeard == notHeard || sampleRate <= 0.0f || position <= firstHeard)
        return 0.0;
    return static_cast<double>(position - firstHeard) / sampleRate;
}

} // namespace bt6::dsp
