/*
 * Packs one tracker hop into a column of the overview, copying its levels and translating its
 * flags into the column's own marks.
 */
#include "engine/scan/LaneAnalysis.h"

namespace bt6::engine {

map::FeatureColumn frameOf(const dsp::HopRecord& hop) noexcept
{
    using Frame = map::FeatureColumn;
    using Hop = dsp::HopRecord;
    // Marks are separate bits joined by OR, so a hop that starts after silence with level tests
    // armed carries both `Forced` and `PrePeak`.
    const auto markIf = [](bool condition, Frame::Mark mark) { return condition ? int{mark} : 0; };
    const int marks = markIf(hop.startsAfterSilence, Frame::Forced) |
                      markIf(hop.flags & Hop::RisesOverRecent, Frame::StrongNeighbour) |
                      markIf(hop.flags & Hop::LevelTestsArmed, Frame::PrePeak) |
                      markIf(hop.flags & Hop::RisesOverHistory, Frame::Quiet) |
                      markIf(hop.flags & Hop::AddsAsAnotherDrum, Frame::OtherDrum);
    return {.novelty = hop.strength, .level = hop.peak, .rms = hop.rms, .marks = static_cast<std::uint8_t>(marks)};
}

} // namespace bt6::engine
