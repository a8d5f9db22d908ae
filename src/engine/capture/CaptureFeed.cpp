/*
 * Shares each segment out to the captures of the lanes and keeps the matcher that compares the
 * main input with the track. Matching comes before writing within a segment, as the write hands
 * the lanes the matcher's current run. Both pass over a segment that has no frames or whose
 * position is negative.
 */
#include "engine/capture/CaptureFeed.h"

namespace bt6::engine {
namespace {

/// Gives every slot of a ring its room for samples, by going round it once.
template <typename Ring>
void sizeSlots(Ring& ring, int samples)
{
    // Emptied so that the pushes reach every slot; the loop ends when the full ring has no slot to
    // give, and the last clear takes the blanks out again.
    ring.clear();
    while (auto* slot = ring.beginPush()) {
        slot->samples.assign(static_cast<std::size_t>(samples), 0.0f);
        ring.commitPush();
    }
    ring.clear();
}

} // namespace

void CaptureFeed::prepare(const CaptureConfig& newConfig)
{
    // Set before the rings are sized, as their slot lengths are worked out from it.
    current = newConfig;
    for (auto& capture : laneCaptures)
        capture.prepare(current);
    matcher.reset();
    sizeSlots(snippets, WindowCapture::snippetLength(current));
    sizeSlots(contexts, ContextCapture::contextFrames(current));
}

void CaptureFeed::reset() noexcept
{
    for (auto& capture : laneCaptures)
        capture.reset();
    matcher.reset();
}

void CaptureFeed::clearLaneMarks() noexcept
{
    for (auto& capture : laneCaptures)
        capture.clearContexts();
}

void CaptureFeed::seekAndMeasure(std::optional<std::int64_t> position, const LaneInputSet& inputs) noexcept
{
    for (std::size_t lane = 0; lane < laneCaptures.size(); ++lane)
        laneCaptures[lane].seek(position, inputs.laneIn[lane]);
}

void CaptureFeed::wrap(std::int64_t position) noexcept
{
    for (auto& capture : laneCaptures)
        capture.wrap(position);
}

void CaptureFeed::trimSpans(std::int64_t position) noexcept
{
    for (auto& capture : laneCaptures)
        capture.trimSpan(position);
}

void CaptureFeed::match(const LaneInputSet& inputs, std::int64_t position, const map::TriggerPlan* plan) noexcept
{
    if (inputs.frames > 0 && position >= 0 && !inputs.mainIn.empty())
        matcher.write(inputs.mainIn, position, current.sampleRate, plan, inputs.mainSilent);
}

void CaptureFeed::write(const core::PerLane<const LaneAnalysis*>& analyses, const LaneInputSet& inputs,
                        std::int64_t position, std::int64_t renderClock,
                        const core::PerLane<const CaptureTargets*>& targets) noexcept
{
    if (inputs.frames <= 0 || position < 0)
        return;

    for (std::size_t lane = 0; lane < laneCaptures.size(); ++lane) {
        auto& capture = laneCaptures[lane];
        const bool heard = inputs.laneFed[lane] && !inputs.captureOff;
        if (heard && analyses[lane] != nullptr) {
            // The fourth value leads from the lanes' clock to the host's: a segment at 96000 that
            // renders at 36000 gives 60000 to add.
            const LaneSegment segment{*analyses[lane],
                                      inputs.laneIn[lane],
                                      {position, position + inputs.frames},
                                      position - renderClock,
                                      targets[lane],
                                      inputs.laneSilent[lane],
                                      matcher.currentRun(),
                                      matcher.currentRunStart()};
            inputs.rangeMode ? capture.writeRange(segment) : capture.writeTrack(segment);
        } else {
            // Told rather than passed over, so the capture learns of the gap.
            capture.pause();
        }
        // Needs no analysis, so a lane that is fed but was not listening is still summarised in
        // range mode.
        if (heard && inputs.rangeMode)
            capture.summarise(inputs.laneIn[lane], position);
    }
}

} // namespace bt6::engine
