/*
 * Keeps a lane's recent analysis signal in a ring and finds attacks in windows cut from it.
 * `append` feeds the ring and takes over the segment's grid, by which later calls turn positions
 * into samples and back. Both searches fill one buffer through `historyWindow`, so each replaces
 * the window before.
 */
#include "engine/scan/DetectHistory.h"

#include "dsp/math/Levels.h"
#include "engine/scan/ModelCandidate.h"

#include <cmath>

namespace bt6::engine {
namespace {

constexpr int slackSamples = 2 * dsp::captureLength + dsp::hopLength;

} // namespace

void DetectHistory::prepare(const DetectorConfig& config, int trail)
{
    trailFrames = trail;
    analysisGrid = {config.decimation()};
    // Block and lookahead are divided into analysis samples; the slack is counted in these
    // already.
    ring.setCapacity((config.blockSize + config.lookahead) / config.decimation() + slackSamples);
}

bool DetectHistory::append(const LaneAnalysis& analysis) noexcept
{
    // Asked before the append, which moves the ring's end.
    const bool continues = analysis.firstIndex == ring.end();
    analysisGrid = analysis.grid;
    if (analysis.signalSilent)
        ring.appendSilence(analysis.firstIndex, std::ssize(analysis.signal));
    else
        ring.append(analysis.firstIndex, analysis.signal);
    return continues;
}

std::span<const float> DetectHistory::historyWindow(std::int64_t end) noexcept
{
    read(end, dsp::captureLength - 1, window);
    return window;
}

int DetectHistory::attackIndex(std::span<const float> samples) const noexcept
{
    constexpr float attackShareOfPeak = 0.5f;
    // Without a stretch, the first sample to reach the level counts: 0.4 for a peak of 0.8.
    return ringStretch > 0 ? dsp::firstReachingOnRise(samples, attackShareOfPeak, ringStretch)
                           : dsp::firstReaching(samples, attackShareOfPeak * dsp::peakAbs(samples));
}

std::int64_t DetectHistory::findAttack(std::int64_t end) noexcept
{
    return analysisGrid.positionInWindow(analysisGrid.snapped(end), attackIndex(historyWindow(end)));
}

std::int64_t DetectHistory::findOwnAttack(std::int64_t end, float analysisRate) noexcept
{
    const auto samples = historyWindow(end);
    const auto search = kitStrokeSearch(samples, analysisRate);
    // Either way an index into `samples`, which the grid then turns into a position.
    const int own = search.byModelTime ? search.onset : attackIndex(samples);
    return analysisGrid.positionInWindow(analysisGrid.snapped(end), own);
}

} // namespace bt6::engine
