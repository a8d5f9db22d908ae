#pragma once

#include "core/RangeSet.h"
#include "engine/capture/ColumnSummary.h"
#include "engine/capture/ContextCapture.h"
#include "engine/capture/OnsetCapture.h"
#include "engine/scan/LaneAnalysis.h"

namespace bt6::engine {

/// One segment of one lane, as the capture feed sees it.
struct LaneSegment {
    const LaneAnalysis& analysis;
    ConstStereoSpan input;
    core::Range range;       ///< on the host's timeline
    std::int64_t laneToHost; ///< added to a position on the lane's clock
    const CaptureTargets* targets;
    bool inputSilent = false;  ///< `input` is known to be +0 throughout
    std::uint32_t run = 0;     ///< the track check's run of blocks that the segment belongs to
    std::int64_t runStart = 0; ///< where that run began, on the host's timeline
};

/// One lane's share of the capture feed. Audio thread, but for `prepare`.
class LaneCapture {
public:
    LaneCapture(CaptureRings& out, std::uint8_t laneIndex, std::int64_t& rangeIdCounter) noexcept
        : rings(out), lane(laneIndex), lastRangeId(rangeIdCounter), windows(out, laneIndex), summary(out, laneIndex)
    {}

    void prepare(const CaptureConfig& newConfig);

    /// Hands over what has been begun and forgets the rest.
    void reset() noexcept;
    /// The same for a segment in which the lane is not listened to. Most such lanes were paused the block before, so
    /// that returns in line.
    void pause() noexcept
    {
        if (!paused)
            stopListening();
    }
    void clearContexts() noexcept { contexts.clear(); }

    /// Playback goes on from `position`, if that is known. `firstFrames` may be absent.
    void seek(std::optional<std::int64_t> position, ConstStereoSpan firstFrames) noexcept;
    /// Playback steps back to `position` and the lanes hear on, as at a loop's wrap.
    void wrap(std::int64_t position) noexcept { pendingWrap = position; }
    /// Disowns what was heard from `position` on.
    void trimSpan(std::int64_t position) noexcept { openSpan.end = std::min(openSpan.end, position); }

    void writeTrack(const LaneSegment& segment) noexcept;
    void writeRange(const LaneSegment& segment) noexcept;
    void summarise(ConstStereoSpan input, std::int64_t position) noexcept
    {
        summary.feed(input, position, config.columnFrames());
    }

private:
    struct Seek {
        std::optional<std::int64_t> position;
        std::optional<float> level;
    };

    /// Unbroken listening in range mode.
    struct Run {
        core::Range range{-1, -1};
        std::int64_t id = 0;
        core::Range unreported;
    };

    std::int64_t windowFrames() const noexcept { return dsp::captureLength * config.decimation; }
    void stopListening() noexcept;
    void rearm(const LaneSegment& segment) noexcept;
    void rearmAtWrap(const LaneSegment& segment) noexcept;
    /// Whether an onset heard in `segment`, its window ending at `position`, may be the edge of a sound that a wrap
    /// landed in while it sounded, as far as the lane can tell.
    bool mayRingOnAtWrap(const LaneSegment& segment, const OnsetRecord& onset, std::int64_t position) const noexcept;
    /// Leaves what the run `inRun` heard before `position` out of the map's reach.
    void disownUntil(std::int64_t position, std::uint32_t inRun) noexcept;
    void feedSignal(const LaneSegment& segment, bool rangeMode) noexcept;
    void writeColumns(const LaneSegment& segment) noexcept;
    void writeOnsetMark(const OnsetRecord& onset, std::int64_t position) noexcept;
    void writeTrackHit(const LaneSegment& segment, const OnsetRecord& onset, std::int64_t position) noexcept;
    /// Whether the stroke of an onset heard in `segment`, its window ending at `position`, began before the run, and
    /// the run hears it only well under its peak.
    static bool beganBeforeRun(const LaneSegment& segment, const OnsetRecord& onset, std::int64_t position) noexcept;
    CaptureJob captureHit(const LaneAnalysis& analysis, const OnsetRecord& onset, std::int64_t position) noexcept;
    void extendSpan(core::Range heard, std::uint32_t inRun) noexcept;
    void closeSpan() noexcept;
    void reportRun() noexcept;
    void endRun() noexcept;

    CaptureRings& rings;
    std::uint8_t lane;
    std::int64_t& lastRangeId;
    CaptureConfig config;

    WindowCapture windows;
    ContextCapture contexts;
    OnsetCapture onsets;
    ColumnSummary summary;

    std::optional<Seek> pendingSeek;
    std::optional<std::int64_t> pendingWrap;
    std::optional<std::int64_t> wrapIntoSound; ///< where the last wrap of `rearmedRun` landed in a sound
    std::int64_t suppressUntil = -1;
    std::uint32_t rearmedRun = 0; ///< the run of blocks that `suppressUntil` was set in
    core::Range openSpan;
    std::uint32_t openSpanRun = 0;
    Run run;
    bool paused = false; ///< nothing was written since the last pause, which a lane not listened to repeats
};

} // namespace bt6::engine
