#pragma once

#include "engine/LaneInputSet.h"
#include "engine/capture/LaneCapture.h"
#include "engine/capture/TrackMatcher.h"

namespace bt6::engine {

/// Tells the track map what the lanes hear while the host plays: the hits and their audio, the overview, which
/// stretches were heard, and whether the input is still the analysed track.
///
/// The audio thread writes; another may reset or seek while that is held out. The map drains the rings.
class CaptureFeed : public CaptureRings {
public:
    /// Neither side may be at work. Drops the snippets and contexts that were not drained.
    void prepare(const CaptureConfig& newConfig);
    const CaptureConfig& config() const noexcept { return current; }

    /// For a break in playback: hands over what has been begun and forgets the rest.
    void reset() noexcept;
    /// Drops the contexts that are waiting for their end.
    void clearLaneMarks() noexcept;

    /// Playback goes on from `position`. Unless that is in silence, the hits of the next 0.8 s are not trusted.
    void seek(std::optional<std::int64_t> position) noexcept { seekAndMeasure(position, {}); }
    /// The same, judging silence by these inputs and not by the next that are written.
    void seekAndMeasure(std::optional<std::int64_t> position, const LaneInputSet& inputs) noexcept;
    /// Playback steps back to `position`, as at a loop's wrap, and the lanes hear on. Where that lands in a sound, a
    /// hit on its edge that goes on as a ring does is not mapped.
    void wrap(std::int64_t position) noexcept;

    /// Whether the input has been other audio than the analysed track for long enough to tell, and still is. Audio
    /// thread.
    bool hearsOtherAudio() const noexcept { return matcher.hearsOtherAudio(); }
    /// Audio thread. See `TrackMatcher::differsFromTrack`.
    bool differsFromTrack() const noexcept { return matcher.differsFromTrack(); }
    /// Audio thread. See `TrackMatcher::takeTrackHeardAgain`.
    bool takeTrackHeardAgain() noexcept { return matcher.takeTrackHeardAgain(); }
    /// Audio thread. See `TrackMatcher::heardTrackFirst`.
    bool heardTrackFirst() const noexcept { return matcher.heardTrackFirst(); }

    /// Disowns what the lanes heard from `position` on.
    void trimSpans(std::int64_t position) noexcept;

    /// Audio thread. Checks the main input of a segment that starts at `position` on the host's timeline against
    /// `plan`'s fingerprint, before the lanes play it.
    void match(const LaneInputSet& inputs, std::int64_t position, const map::TriggerPlan* plan) noexcept;

    /// One segment, which starts at `position` on the host's timeline and at `renderClock` on the lanes' own.
    /// A lane that was not listening has no analysis.
    void write(const core::PerLane<const LaneAnalysis*>& analyses, const LaneInputSet& inputs, std::int64_t position,
               std::int64_t renderClock, const core::PerLane<const CaptureTargets*>& targets) noexcept;

private:
    LaneCapture laneCapture(std::uint8_t lane) noexcept { return {*this, lane, lastRangeId}; }

    CaptureConfig current;
    std::int64_t lastRangeId = 0;
    core::PerLane<LaneCapture> laneCaptures{laneCapture(0), laneCapture(1), laneCapture(2),
                                            laneCapture(3), laneCapture(4), laneCapture(5)};
    TrackMatcher matcher{*this};
};

} // namespace bt6::engine
