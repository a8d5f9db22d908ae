/*
 * Numbers the hops of a lane's analysis as history frames, puts accepted onsets on the same count
 * of frames, and queues both under the current generation, counting what the full queue turns
 * away.
 */
#include "engine/status/HitHistoryRing.h"

namespace bt6::engine {

void HitHistoryRing::prepare(int sampleRate, int decimation) noexcept
{
    if (sampleRate == rate && decimation * dsp::hopLength == framesPerCell)
        return;
    rate = sampleRate;
    framesPerCell = decimation * dsp::hopLength;
    clear();
}

void HitHistoryRing::clear() noexcept
{
    framesRecorded = 0;
    laneToHistory = 0;
    ++currentGeneration;
}

void HitHistoryRing::record(const LaneAnalysis& analysis) noexcept
{
    if (!enabled)
        return;
    for (const auto& hop : analysis.hops) {
        push(HistoryFrame{framesRecorded, frameOf(hop), map::quantizeBands(hop.slicePeaks), blockTimeUs});
        // The hop's end is laid on the end of its cell: with cells of 512 frames, a first hop
        // ending at 10000 gives an offset of -9488. The onsets below need it, so the hops go
        // first.
        laneToHistory = ++framesRecorded * framesPerCell - (analysis.hopOrigin + hop.position);
    }
    for (const auto& onset : analysis.onsets)
        if (const auto position = onset.position + laneToHistory; onset.accepted && position >= 0)
            push(HistoryHit{position, std::min(onset.level, 1.0f), onset.onsetIndex});
}

void HitHistoryRing::push(const std::variant<HistoryFrame, HistoryHit>& content) noexcept
{
    if (!records.push(HitHistoryRecord{content, currentGeneration}))
        ++dropped;
}

} // namespace bt6::engine
