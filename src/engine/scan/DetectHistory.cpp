#include "engine/scan/DetectHistory.h"

#include "dsp/math/Levels.h"

#include <cmath>

namespace bt6::engine {
namespace {

constexpr int slackSamples = 2 * dsp::captureLength + dsp::hopLength;

} // namespace

void DetectHistory::prepare(const DetectorConfig& config)
{
    analysisGrid = {config.decimation()};
    ring.setCapacity((config.blockSize + config.lookahead) / config.decimation() + slackSamples);
}

bool DetectHistory::append(const LaneAnalysis& analysis) noexcept
{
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

std::int64_t DetectHistory::findAttack(std::int64_t end) noexcept
{
    const auto samples = historyWindow(end);
    constexpr float attackShareOfPeak = 0.5f;
    const int attack = ringStretch > 0 ? dsp::firstReachingOnRise(samples, attackShareOfPeak, ringStretch)
                                       : dsp::firstReaching(samples, attackShareOfPeak * dsp::peakAbs(samples));
    return analysisGrid.positionInWindow(analysisGrid.snapped(end), attack);
}

} // namespace bt6::engine
