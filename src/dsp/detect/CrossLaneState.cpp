/*
 * Sets a soft candidate's level against what the other lanes sounded like around it, on one
 * running sample count. `beginBlock` moves the current block on and has to precede `recordPeaks`,
 * which folds that block into a ring of bins per lane. The hits, accepted levels and reporting
 * progress go into small per-lane histories. `checkBleed` reads both and changes neither, so an
 * undecided candidate can be asked about again once more has been recorded.
 */
#include "dsp/detect/CrossLaneState.h"

#include <algorithm>
#include <cmath>

namespace bt6::engine {

namespace {

/// The lanes that may bleed into the candidate's, in the order in which they are asked.
std::span<const core::Lane> sourcesOf(const CrossLaneState::Candidate& candidate) noexcept
{
    // Static, because the returned span points into these arrays after the call has ended.
    static constexpr std::array intoKick{core::Lane::Toms};
    static constexpr std::array intoSnare{core::Lane::Crash, core::Lane::Toms, core::Lane::Kick};
    static constexpr std::array intoRide{core::Lane::Hat};
    constexpr float kickGateLimit = 0.55f;

    const bool kickCounts = candidate.kickGate >= 0.0f && candidate.kickGate < kickGateLimit;
    switch (candidate.lane) {
    case core::Lane::Kick: return intoKick;
    // The kick stands last so that shortening the span by one leaves out just that lane.
    case core::Lane::Snare: return std::span(intoSnare).first(intoSnare.size() - (kickCounts ? 0 : 1));
    case core::Lane::Ride: return intoRide;
    default: return {};
    }
}

} // namespace

bool CrossLaneState::LaneHistory::isAboveUsualLevel(float peak) const noexcept
{
    if (levels.empty())
        return false;
    auto sorted = levels;
    std::ranges::partial_sort_copy(levels, sorted);
    // The two middle indices meet for an odd count, so this is the median either way: for 0.2,
    // 0.4, 0.6 and 0.8 it is 0.5 * (0.4 + 0.6) = 0.5.
    return peak > 0.5f * (sorted[(sorted.size() - 1) / 2] + sorted[sorted.size() / 2]);
}

void CrossLaneState::prepare(double sampleRate, std::int64_t binsPerLane)
{
    rate = sampleRate;
    binCount = std::max<std::int64_t>(binsPerLane, 0);
    bins.resize(core::laneCount * binCount);
    reset();
}

void CrossLaneState::reset() noexcept
{
    std::ranges::fill(bins, 0.0f);
    histories = {};
    start = end = 0;
}

void CrossLaneState::beginBlock(int length) noexcept
{
    start = end;
    end += std::max(length, 0);
}

void CrossLaneState::recordPeaks(int lane, std::span<const float> left, std::span<const float> right) noexcept
{
    // Without bins, `slotOf` would divide by zero.
    if (!core::isLane(lane) || binCount == 0)
        return;

    std::int64_t& lastBin = histories[lane].lastBin;
    for (std::int64_t from = start; from < end;) {
        const std::int64_t bin = from / binLength;
        // Clears the slots of bins entered since the last call, skipped ones included, but at most
        // one full ring. With 4 bins, going from bin 2 to bin 9 clears 6 to 9. A bin that the
        // previous block left half filled is not cleared, and its peak carries on below.
        for (std::int64_t stale = std::max(lastBin, bin - binCount) + 1; stale <= bin; ++stale)
            bins[slotOf(lane, stale)] = 0.0f;
        lastBin = bin;

        const std::int64_t to = std::min(end, (bin + 1) * binLength);
        float peak = bins[slotOf(lane, bin)];
        for (std::int64_t i = from - start; i < std::min<std::int64_t>(to - start, std::ssize(left)); ++i)
            peak = std::max(peak, std::abs((left[i] + right[i]) * 0.5f));
        bins[slotOf(lane, bin)] = peak;
        from = to;
    }
}

void CrossLaneState::recordHit(int lane, std::int64_t position) noexcept
{
    // A repeated position would otherwise push an older hit out of the list.
    if (core::isLane(lane) && std::ranges::find(histories[lane].hits, position) == histories[lane].hits.end())
        histories[lane].hits.pushDroppingOldest(position);
}

void CrossLaneState::recordLevel(int lane, float peak) noexcept
{
    if (core::isLane(lane))
        histories[lane].levels.pushDroppingOldest(peak);
}

void CrossLaneState::raiseLastHit(int lane, std::int64_t position) noexcept
{
    if (core::isLane(lane))
        histories[lane].lastHit = std::max(histories[lane].lastHit, position);
}

float CrossLaneState::peakInRange(int lane, std::int64_t from, std::int64_t to) const noexcept
{
    if (!core::isLane(lane) || from >= to || to <= 0)
        return 0.0f;

    const std::int64_t lastBin = histories[lane].lastBin;
    // Bins older than the ring are skipped, as their slots now hold later ones. Whole bins count:
    // from 500 to 513 reads bins 1 and 2, which are samples 256 to 767.
    const std::int64_t first = std::max(std::max<std::int64_t>(from, 0) / binLength, lastBin - binCount + 1);
    float peak = 0.0f;
    for (std::int64_t bin = first; bin <= std::min(lastBin, (to - 1) / binLength); ++bin)
        peak = std::max(peak, bins[slotOf(lane, bin)]);
    return peak;
}

float CrossLaneState::peakAround(int lane, std::int64_t position) const noexcept
{
    return peakInRange(lane, position - samples(0.003), position + samples(0.02) + 1);
}

CrossLaneState::Finding CrossLaneState::checkBleed(const Candidate& candidate) const noexcept
{
    Finding result;
    if (candidate.velocity >= bleedVelocityLimit)
        return result;

    // The first certain source ends the search; an undecided one is kept only while no later
    // source is certain.
    for (const core::Lane source : sourcesOf(candidate)) {
        const Finding finding = checkSource(candidate, source);
        if (finding.bleed == Bleed::Yes)
            return finding;
        if (finding.bleed == Bleed::Undecided)
            result = finding;
    }
    return result;
}

std::int64_t CrossLaneState::samples(double seconds) const noexcept
{
    return std::llround(seconds * rate);
}

CrossLaneState::Finding CrossLaneState::checkSource(const Candidate& candidate, core::Lane source) const noexcept
{
    constexpr float sourceOverCandidate = 3.0f;
    constexpr float ownPeakOverSource = 1.2f;
    constexpr double coincidenceSeconds = 0.006;
    constexpr double kickCoincidenceSeconds = 0.02;

    const float peak = peakAround(source, candidate.position);
    // For a candidate level of 0.1 the source must peak above 0.3; at a source peak of 0.4, an own
    // peak above 0.48 rules bleed out.
    if (peak <= sourceOverCandidate * candidate.level || candidate.ownPeak > ownPeakOverSource * peak)
        return {};

    const LaneHistory& history = histories[source];
    const bool isKick = source == core::Lane::Kick;
    const std::int64_t window = samples(isKick ? kickCoincidenceSeconds : coincidenceSeconds);
    const bool coincides = std::ranges::any_of(
        history.hits, [&](std::int64_t hit) { return std::abs(hit - candidate.position) <= window; });
    // Loudness alone never convicts the kick: it needs a recorded hit within 20 ms.
    if (coincides || (!isKick && history.isAboveUsualLevel(peak)))
        return {Bleed::Yes, peak, source};

    // Once the source has reported up to the end of the window, no hit can still turn up inside
    // it. A lane that has never reported is not waited for.
    const bool mayStillReport = history.lastHit != -1 && history.lastHit < candidate.position + window;
    return {mayStillReport ? Bleed::Undecided : Bleed::No};
}

} // namespace bt6::engine
