#pragma once

#include "dsp/detect/TriggerDetector.h"

#include <optional>

namespace bt6 {
class Instrument;
}

// Aligning capture windows, and finding out whether a drum was recorded upside down against its samples.
// Any thread. Each object is used by one at a time.

namespace bt6::map {

using MeasureResult = detect::HitMeasure;

/// Sets a detector up for an instrument, with no memory of earlier hits.
void prepareMeasuringDetector(detect::Al6& detector, const detect::DetectorSettings& settings,
                              const Instrument& instrument, bool detectorFlag);

/// Aligns `sample` (from 1) in the window of the hit at `position`, and takes the hit as the detector's latest.
/// `trackedOnset` is where the tracker placed the stroke in the window, -1 for none (`detect::Al6::measureHit`).
/// `kitStem`: the window is cut from a kit model's stem, whose stroke is placed as the kit's live judge places it.
MeasureResult measureWindow(detect::Al6& detector, std::span<const float> window, int sample, std::int64_t position,
                            bool negated = false, int trackedOnset = -1, bool kitStem = false) noexcept;

/// An alignment holds only under the signature that it was measured with. `instrumentHash` is 0 for no instrument.
constexpr std::uint32_t laneSignature(std::uint32_t instrumentHash, bool effectiveInvert, bool detectorFlag) noexcept
{
    return instrumentHash ^ (effectiveInvert ? 1u << 31 : 0u) ^ (detectorFlag ? 1u << 30 : 0u);
}

/// One hit, measured with the lane's polarity setting and against it.
struct PolarityProbe {
    MeasureResult normal;
    MeasureResult flipped;

    const MeasureResult& resultFor(bool flip) const noexcept { return flip ? flipped : normal; }
};

struct PolarityTally {
    int measured = 0; ///< hits that matched one way or the other
    int flipVotes = 0;
    int keepVotes = 0;

    void voteOnHit(const PolarityProbe& probe) noexcept;

    /// Whether to flip the lane; nothing below four measured hits.
    std::optional<bool> decide() const noexcept;
};

/// The vote of one lane. Give it the hits in order.
class PolarityVote {
public:
    PolarityVote(const detect::DetectorSettings& settings, const Instrument& instrument, bool detectorFlag);

    PolarityProbe measure(std::span<const float> window, int sample, std::int64_t position,
                          int trackedOnset = -1) noexcept;

    const PolarityTally& tally() const noexcept { return votes; }

    /// The detector that measured with this polarity, to go on with.
    detect::Al6& detectorFor(bool flip) noexcept { return flip ? flippedDetector : normalDetector; }

private:
    detect::Al6 normalDetector;
    detect::Al6 flippedDetector;
    PolarityTally votes;
};

} // namespace bt6::map
