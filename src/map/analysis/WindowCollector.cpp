#include "map/analysis/WindowCollector.h"

namespace bt6::map {
namespace {

/// Until then the picker may disagree with one that has seen the track before, so every hop counts as a peak.
constexpr std::int64_t settlingHops = 24;

/// A peak's window ends this many hops after the one in which it is reported.
constexpr std::int64_t hopsToWindowEnd = 2;

} // namespace

WindowCollector::WindowCollector(const AnalysisInput& settings, int laneIndex, core::SerialRing* captureRing,
                                 bool wantsPeaks, LaneResults& out)
    : input(settings), lane(laneIndex), ring(captureRing), collectsPeaks(wantsPeaks), results(out)
{
    if (ring)
        listed = input.captureAt;
    if (!collectsPeaks)
        return;
    // The windows of the last peaks before the source end inside it.
    for (auto column = results.firstColumn - hopsToWindowEnd; column < results.firstColumn; ++column)
        if (column >= 0)
            peaks.push_back(hitPositionOfPeak(column, input.detect.decimationFactor()));
}

void WindowCollector::observe(const dsp::HopRecord& hop)
{
    if (collectsPeaks && (picker.push(hop.strength).isPeak || hop.index < settlingHops))
        peaks.push_back(input.start + hop.position + hopsToWindowEnd * columnFrames(input.detect.decimationFactor()));
}

void WindowCollector::collectDue(DetectionSignal& signal)
{
    for (; !listed.empty() && signal.hasReached(listed.front() - input.start); listed = listed.subspan(1)) {
        const auto position = listed.front();
        auto& refs = results.windowRefs;
        if (position >= input.start && (refs.empty() || position > refs.back().position))
            refs.push_back({position, ring->push(lane, position, signal.windowAt(position - input.start))});
    }

    for (; !peaks.empty() && signal.hasReached(peaks.front() - input.start); peaks.pop_front()) {
        if (results.peakPositions.size() >= input.maxPeakWindows)
            continue;
        const auto window = signal.windowAt(peaks.front() - input.start);
        results.peakPositions.push_back(peaks.front());
        results.peakWindows.insert(results.peakWindows.end(), window.begin(), window.end());
    }
}

} // namespace bt6::map
