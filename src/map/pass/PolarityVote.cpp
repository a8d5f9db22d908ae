#include "map/pass/PolarityVote.h"

#include "dsp/detect/TrackerRecords.h"
#include "engine/scan/ModelCandidate.h"
#include "sources/instrument/Instrument.h"

#include <algorithm>
#include <functional>

namespace bt6::map {
namespace {

constexpr int leastVoters = 4;

/// By how much one polarity must match better to get the hit's vote.
constexpr float winningMargin = 0.1f;

/// By how the waveforms correlate near the onsets (see `detect::HitMeasure::correlation`), not by the quality: where
/// warping rates a match it goes by the samples' levels, so a quiet hit rates high against a louder sample either way
/// up.
bool beats(const MeasureResult& a, const MeasureResult& b) noexcept
{
    return !a.fallback && (b.fallback || a.correlation >= b.correlation + winningMargin);
}

} // namespace

void prepareMeasuringDetector(detect::Al6& detector, const detect::DetectorSettings& settings,
                              const Instrument& instrument, bool detectorFlag)
{
    instrument.reconfigureDetector(detector, settings);
    detector.resetHitState();
    detector.setQuickAlign(detectorFlag);
}

MeasureResult measureWindow(detect::Al6& detector, std::span<const float> window, int sample, std::int64_t position,
                            bool negated, int trackedOnset, bool kitStem) noexcept
{
    std::array<float, dsp::captureLength> upsideDown;
    window = window.first(std::min(window.size(), upsideDown.size()));
    // Judged the way up it was recorded, as the live judge reads it.
    const auto searched = kitStem ? engine::kitStrokeSearch(window, detector.analysisRate()) : dsp::SearchedOnset{};
    if (negated) {
        std::ranges::transform(window, upsideDown.begin(), std::negate());
        window = std::span(upsideDown).first(window.size());
    }
    const auto result = detector.measureHit(window, sample - 1, position, negated ? searched.negated() : searched, {},
                                            trackedOnset);
    detector.acceptLastHit();
    return result;
}

void PolarityTally::voteOnHit(const PolarityProbe& probe) noexcept
{
    if (probe.normal.fallback && probe.flipped.fallback)
        return;
    ++measured;
    if (beats(probe.flipped, probe.normal))
        ++flipVotes;
    else if (beats(probe.normal, probe.flipped))
        ++keepVotes;
}

std::optional<bool> PolarityTally::decide() const noexcept
{
    if (measured < leastVoters)
        return std::nullopt;
    return flipVotes > keepVotes && 2 * flipVotes >= measured;
}

PolarityVote::PolarityVote(const detect::DetectorSettings& settings, const Instrument& instrument, bool detectorFlag)
{
    prepareMeasuringDetector(normalDetector, settings, instrument, detectorFlag);
    prepareMeasuringDetector(flippedDetector, settings, instrument, detectorFlag);
}

PolarityProbe PolarityVote::measure(std::span<const float> window, int sample, std::int64_t position,
                                    int trackedOnset) noexcept
{
    const PolarityProbe probe{measureWindow(normalDetector, window, sample, position, false, trackedOnset),
                              measureWindow(flippedDetector, window, sample, position, true, trackedOnset)};
    votes.voteOnHit(probe);
    return probe;
}

} // namespace bt6::map
