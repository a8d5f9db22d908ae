#pragma once

#include "core/FixedList.h"
#include "core/threads/SpscRing.h"
#include "dsp/detect/TrackerRecords.h"
#include "engine/capture/FeatureColumn.h"

#include <atomic>
#include <vector>

// What the capture feed hands to the track map. Positions are frames on the host's timeline; a hit's position is the
// last sample of its analysis window. In range mode the lanes hear stems, and the records are for the kit map.

namespace bt6::engine {

using HitWindow = std::array<float, dsp::captureLength>;

/// One column of a lane's overview, or a drum model's candidate in it.
struct FeatureEvent {
    std::int64_t column = 0;
    map::FeatureColumn frame;
    map::FinePeaks finePeaks{};
    std::uint8_t lane = 0;
    bool rangeMode = false;
    bool onsetMark = false; ///< only the frame's `candidate...` fields count
};

/// A hit that a lane detected, or in range mode a stretch that it listened to.
struct CaptureJob {
    std::int64_t position = 0; ///< of the hit; of a stretch, its first frame
    float level = 0.0f;
    float velocity = 0.0f;
    float onsetRms = 0.0f;
    int onsetIndex = -1;
    std::uint8_t lane = 0;
    bool windowQueued = false; ///< its `CapturedWindow` is on the way
    bool rangeMode = false;
    std::int64_t rangeId = 0;     ///< names a run of unbroken listening; 0 outside range mode
    std::int64_t end = -1;        ///< of a stretch; -1 for a hit
    std::int64_t rangeStart = -1; ///< of the run that a stretch or a range-mode hit belongs to
    bool secondary = false;
    bool suppressed = false; ///< too soon after a seek into the middle of a sound to be trusted
    bool flagged = false;    ///< of no use for judging polarity
    bool clearOfRing = false; ///< judged against the deeper floor of a stroke clear of its ring
    bool takenBack = false;   ///< names the hit at `position`, sent before, that is not played after all
    std::uint32_t run = 0;    ///< of a track hit: the run of blocks it was heard in, as `MismatchSpan::run` counts

    bool isHit() const noexcept { return end < 0; }
};

/// A stretch of the track that a lane has listened to.
struct HeardSpan {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint8_t lane = 0;
    std::uint32_t run = 0; ///< the run of blocks it was heard in, as `MismatchSpan::run` counts
};

struct SignatureBlock {
    std::int64_t block = 0; ///< the position divided by `fingerprintFrames`
    std::uint32_t fingerprint = 0;
};

/// A stretch in which the input was not the audio that the map was made from.
struct MismatchSpan {
    struct Sample {
        std::int64_t position = 0;
        std::uint32_t expected = 0;
        std::uint32_t live = 0;
    };

    std::int64_t start = 0;
    std::int64_t end = 0;
    int blocks = 0;
    int mismatchingBlocks = 0;
    core::FixedList<Sample, 3> samples; ///< the first blocks that differed
    /// Counts the runs of blocks that follow on one another: spans of one run were heard with all between them.
    std::uint32_t run = 0;
    /// A block of the run where a stroke begins signed alike with the track since the span before this one ended.
    bool trackStruckBefore = true;
};

/// The analysis window of a hit.
struct CapturedWindow {
    std::uint8_t lane = 0;
    bool rangeMode = false;
    bool incomplete = false; ///< it reaches back to before the lane began to listen
    std::int64_t position = 0;
    HitWindow samples{};
};

/// The analysis window of a hit and about as much again of what followed, at the analysis rate.
struct HitSnippet {
    std::uint8_t lane = 0;
    bool rangeMode = false;
    std::int64_t position = 0;
    std::vector<float> samples;
};

/// The lane's raw input around an onset, in mono at the session rate.
struct HitContext {
    std::uint8_t lane = 0;
    std::int64_t hitPosition = 0;
    std::int64_t onsetPosition = 0;
    int onsetOffset = 0; ///< of the onset in `samples`
    std::vector<float> samples;
};

/// The window at a peak of the onset strength, whether or not it became a hit.
struct OnsetWindow {
    std::int64_t column = 0;
    std::int64_t groupStart = 0; ///< the first column that the peak picker could judge since it last lost track
    int groupId = 0;             ///< changes whenever it does
    std::uint8_t lane = 0;
    bool complete = false; ///< `samples` is set
    HitWindow samples{};
};

/// The audio thread fills them and one other thread drains them. A full ring drops the newcomer.
struct CaptureRings {
    core::SpscRing<FeatureEvent, 8192> marks;
    core::SpscRing<CaptureJob, 2048> jobs;
    core::SpscRing<HeardSpan, 512> spans;
    core::SpscRing<SignatureBlock, 1024> fingerprints;
    core::SpscRing<MismatchSpan, 16> mismatches;
    core::SpscRing<CapturedWindow, 64> windows;
    core::SpscRing<HitSnippet, 32> snippets;
    core::SpscRing<HitContext, 32> contexts;
    core::SpscRing<OnsetWindow, 32> onsets;

    struct Counters {
        std::atomic<std::int64_t> droppedMarks, droppedJobs, droppedWindows, droppedMismatches;
        std::atomic<std::int64_t> droppedContexts, droppedOnsets;
        std::atomic<std::int64_t> targetsQueued, targetsTooEarly, targetsNotQueued;
    } counters;
    /// Every window handed over in `windows` so far. Written by the audio thread after the push.
    std::atomic<std::uint64_t> windowsPushed{0};

    void pushMark(const FeatureEvent& mark) noexcept { counters.droppedMarks += marks.push(mark) ? 0 : 1; }

    bool pushJob(const CaptureJob& job) noexcept
    {
        const bool pushed = jobs.push(job);
        counters.droppedJobs += pushed ? 0 : 1;
        return pushed;
    }
};

/// Hits of the map that lack their audio, for one lane to capture when playback passes them.
struct CaptureTargets {
    struct Target {
        std::int64_t hitPosition = 0;
        std::int64_t onsetPosition = 0;

        bool operator==(const Target&) const = default;
    };

    std::vector<Target> targets; ///< by hit position
    bool rangeMode = false;

    std::span<const Target> between(std::int64_t start, std::int64_t end) const noexcept
    {
        return {std::ranges::lower_bound(targets, start, {}, &Target::hitPosition),
                std::ranges::lower_bound(targets, end, {}, &Target::hitPosition)};
    }

    bool operator==(const CaptureTargets&) const = default;
};

} // namespace bt6::engine
