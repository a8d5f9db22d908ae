/*
 * Passes each segment to the kit model, as full stems or as the spare pair alone, and turns the
 * model's events into candidates for a lane. Feeding, or hearing a run out, sets the flags and the
 * segment end that taking the results then reads, so one of them comes first.
 */
#include "engine/bank/KitIntake.h"

namespace bt6::engine {

void KitIntake::feed(const LaneInputSet& inputs, const ScanBlock& segment, bool kitMode) noexcept
{
    // Cleared first, so that a segment the model does not judge cannot leave the results of the
    // one before standing.
    hasResults = heardOut = false;
    segmentEnd = segment.end();
    // The condition itself feeds the model; where a signal is missing, nothing is fed and the next
    // source gets its turn.
    if (kitMode && inputs.modelFeed && feedStems(inputs, inputs.laneIn, segment))
        hasResults = model.hasResultsFor(segment.start);
    else if (kitMode && inputs.extraPairs && feedStems(inputs, *inputs.extraPairs, segment))
        model.consumeBlock(segment.start, segmentEnd);
    else if (!inputs.sparePair.empty())
        model.feedSide(inputs.sparePair.left.data(), inputs.sparePair.right.data(), inputs.frames);
}

void KitIntake::hearRunOut() noexcept
{
    const auto runEnd = model.finishRun();
    hasResults = heardOut = runEnd.has_value();
    segmentEnd = runEnd.value_or(segmentEnd);
}

/// False when a signal is missing.
bool KitIntake::feedStems(const LaneInputSet& inputs, const core::PerLane<ConstStereoSpan>& stems,
                          const ScanBlock& segment) noexcept
{
    if (inputs.mainIn.empty() || inputs.kitBus.empty() || std::ranges::any_of(stems, &ConstStereoSpan::empty))
        return false;

    std::array<const float*, kitsense::separatedCount> left;
    std::array<const float*, kitsense::separatedCount> right;
    for (std::size_t stem = 0; stem < left.size(); ++stem) {
        // Slots past the last lane take the kit bus.
        const auto& pair = stem < stems.size() ? stems[stem] : inputs.kitBus;
        left[stem] = pair.left.data();
        right[stem] = pair.right.data();
    }
    const auto main = restingMain.process(inputs.mainIn);
    model.processBlock(main.left.data(), main.right.data(), left.data(), right.data(), inputs.frames,
                       segment.start, inputs.sparePair.left.data(), inputs.sparePair.right.data(), segment.trackPos);
    return true;
}

std::span<const ModelCandidate> KitIntake::takeResults(int lane) noexcept
{
    candidates.clear();
    // A run heard out that ended at 5000 keeps an event at 4999 and drops one at 5000.
    for (const auto& event : model.takeEvents(lane, segmentEnd))
        if (!heardOut || event.position < segmentEnd)
            candidates.push({event.position, event.probability, event.threshold(model.laneThreshold(lane)),
                             event.velocity, event.decided});
    return candidates;
}

} // namespace bt6::engine
