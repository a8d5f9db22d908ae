#pragma once

#include "engine/SignalRing.h"
#include "engine/capture/CaptureRings.h"
#include "engine/chain/DetectorConfig.h"
#include "engine/scan/LaneAnalysis.h"

namespace bt6::engine {

/// A lane's analysis signal, from about a window before the hits that are starting now up to the present.
/// Positions are on the lane's clock, lengths in analysis samples. Audio thread, but for `prepare`.
class DetectHistory {
public:
    /// `trailFrames`: how long after its place on the lane's clock a sample arrives.
    void prepare(const DetectorConfig& config, int trailFrames = 0);

    /// False when the segment does not continue the last one.
    bool append(const LaneAnalysis& analysis) noexcept;

    const AnalysisGrid& grid() const noexcept { return analysisGrid; }
    /// The frames by which the signal arrives after the lane's position of its samples.
    int trail() const noexcept { return trailFrames; }

    /// How many samples from the one at `position` on have arrived; negative when it lies ahead.
    std::int64_t samplesFrom(std::int64_t position) const noexcept
    {
        return ring.end() - analysisGrid.toAnalysis(position);
    }
    /// How many samples before the one at `position` are still held; negative when that itself is lost.
    std::int64_t samplesBefore(std::int64_t position) const noexcept
    {
        return analysisGrid.toAnalysis(position) - ring.horizon();
    }

    bool holdsWindow(std::int64_t end) const noexcept { return samplesFrom(end) > 0 && holdsWindowStart(end); }
    /// The window that ends at `end` has not been lost, whether or not all of it has arrived.
    bool holdsWindowStart(std::int64_t end) const noexcept { return samplesBefore(end) >= dsp::captureLength - 1; }

    /// From `lead` samples before `position` on; silence for what is not held.
    void read(std::int64_t position, std::int64_t lead, std::span<float> out) const noexcept
    {
        ring.read(analysisGrid.toAnalysis(position) - lead, out);
    }

    /// The analysis window whose last sample lies at `end`. Valid until the next call.
    std::span<const float> historyWindow(std::int64_t end) noexcept;

    /// Where the window that ends at `end` first reaches half its peak; with `passRingsOf` above 0, on the rise to
    /// that peak (`dsp::firstReachingOnRise` with stretches of that many samples).
    std::int64_t findAttack(std::int64_t end) noexcept;

    /// `findAttack` in a window cut from a kit model's stem, moved past another drum's attack that the stem carries
    /// onto the stroke's own (`kitStrokeSearch`), where the kit map and the live judge place it.
    std::int64_t findOwnAttack(std::int64_t end, float analysisRate) noexcept;

    /// Not the audio thread. For a lane whose drums are struck again while they ring.
    void passRings(int stretchSamples) noexcept { ringStretch = stretchSamples; }

private:
    int attackIndex(std::span<const float> samples) const noexcept;

    int ringStretch = 0;
    int trailFrames = 0;
    SignalRing ring;
    AnalysisGrid analysisGrid;
    HitWindow window{};
};

} // namespace bt6::engine
