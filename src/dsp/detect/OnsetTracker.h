#pragma once

#include "core/FixedList.h"
#include "dsp/detect/LaneAttacks.h"
#include "dsp/detect/OnsetSearch.h"
#include "dsp/detect/RingedOnset.h"
#include "dsp/detect/SlidingMedian.h"
#include "dsp/detect/SpectralFlux.h"
#include "dsp/detect/spectral/CandidateJudge.h"
#include "dsp/detect/spectral/RelativeRise.h"
#include "dsp/detect/stream/AnalysisStream.h"
#include "dsp/detect/stream/BlockList.h"
#include "dsp/detect/stream/SampleHistory.h"

namespace bt6::dsp {

/// Finds drum hits from the changes in a lane's spectrum: the accurate tracker, for use with look-ahead.
///
/// Every hop gets an onset strength. A peak of that curve becomes a candidate, which is judged two hops later on the
/// window that ends there. A hit whose window holds less than `levelReach` samples after its onset is handed on once
/// that many have been heard, with the window that was judged and its level read over them. The results do not depend
/// on how the input is cut into blocks.
///
/// One thread at a time. After `prepare` nothing allocates, unless a block is longer than announced.
class OnsetTracker {
public:
    /// Valid until the next `scan`. Positions count input samples since `reset` or `reprime`.
    struct Result {
        std::span<const HopRecord> hops;
        std::span<const CaptureRecord> captures;
    };

    static constexpr std::int64_t unknownPosition = -1;

    void prepare(const OnsetTrackerSettings& newSettings, std::int64_t maxBlock);
    void reset() noexcept;
    /// `reset` where playback jumps while it goes on: what the lane's strokes were like before tells another drum's
    /// bleed at the new place (see `CandidateJudge::jump`).
    void jump() noexcept;
    /// Hears on as if from the start of the lane's hearing, as where playback comes back to where it began: what the
    /// lane learned of its strokes and their level is forgotten, while the sound and its rings go on.
    void hearAnew() noexcept;

    /// Changes what the user can adjust, without losing the tracker's state.
    void setDetection(float threshold, float retriggerMs, float peakRatio) noexcept;

    /// Before each block: where its first sample lies in the lane's own stream and on the host's timeline.
    void advance(std::int64_t streamPosition, std::int64_t hostPosition = unknownPosition) noexcept;

    /// `inputSilent`: both channels are known to be +0 throughout. Deep in such a silence a block costs little more
    /// than the hops it reports.
    Result scan(std::span<const float> left, std::span<const float> right, bool inputSilent = false);

    /// Restarts the count of positions and the hop grid at the next block, and catches up on the audio just before.
    void reprime() noexcept;

    /// Before the first block: this many analysis samples of digital silence precede it, and whether nothing else does.
    void startAfterSilence(std::int64_t samples, bool opensStream) noexcept
    {
        judge.startAfterSilence(samples, opensStream);
    }

    const OnsetTrackerSettings& settings() const noexcept { return config; }

    /// The analysis signal of the last block.
    AnalysisStream::Block analysisBlock() const noexcept { return stream.lastBlock(); }
    /// Whether that signal is known to be +0 throughout.
    bool analysisBlockSilent() const noexcept { return stream.lastBlockSilent(); }

    /// Analysis sample a lies at stream position a * factor + gridOffset().
    std::int64_t gridOffset() const noexcept { return gridShift; }

    /// Input samples by which the analysis signal trails the input.
    int filterDelay() const noexcept { return stream.filterDelay(); }

    /// The level tests run only while their owner sets both.
    bool levelHistoryOn = false;
    bool levelTestsOn = false;

private:
    /// One of the three kinds of hit, with the analysis indices that keep the next one at a distance.
    struct Path {
        std::int64_t nextAllowed = 0;
        std::optional<std::int64_t> lastOnset;
    };

    /// Everything that `reset` simply forgets.
    struct Progress {
        core::FixedList<OnsetCandidate, 2> pending; ///< in the order in which they fall due
        core::FixedList<OnsetCandidate, 4> queue;
        Path normal;
        Path strict;
        Path queued;
        std::array<float, 3> strengths{};
        /// How far the same hops rose over the ring of the last stroke, where that is known.
        std::array<float, 3> risesDb{RelativeRise::unknown, RelativeRise::unknown, RelativeRise::unknown};
        /// The picker's last two results: a peak that it finds is the earlier one's.
        SlidingMedian::Result latestPick;
        SlidingMedian::Result peakPick;
        /// A hit whose window ended too soon after its onset to hold the stroke's loudest part, with the analysis
        /// indices of that onset and of the window's last sample: it is handed on once the history holds `levelReach`
        /// samples from the onset, with its level read again over them.
        std::optional<CaptureRecord> held;
        std::int64_t heldOnset = 0;
        std::int64_t heldEnd = 0;
        std::int64_t origin = 0; ///< the analysis index from which positions count
        std::int64_t hopCount = 0;
        int hopFill = 0;
    };

    /// Makes room for a block this long and empties the block's records.
    void reserveFor(std::int64_t blockLength);
    /// What both `reset` and `jump` forget, save the judge.
    void forgetPlace() noexcept;
    void alignHopGrid(std::int64_t hostLead) noexcept;

    /// Samples up to and including the next at which a hop ends or a candidate falls due.
    std::int64_t samplesToNextEvent() const noexcept;
    void analyseHop() noexcept;
    /// `frameSilent`: the frame is known to be +0.
    SlidingMedian::Result pickPeak(std::span<const float> frame, bool frameSilent = false) noexcept;
    /// Of the frame just analysed; unknown where no ring of the lane's last stroke lies before it.
    float riseOverRing() noexcept;
    bool qualifies(const SlidingMedian::Result& pick) const noexcept;
    /// Whether a hop on the last stroke's ring that the picker passes over holds a softer stroke.
    bool risesOnRing(const SlidingMedian::Result& pick) const noexcept;
    /// Whether such a hop rises so far over the ring that a peak further under the threshold may be a stick's stroke.
    bool risesFarOnRing(const SlidingMedian::Result& pick) const noexcept;
    bool offerCandidate(const SlidingMedian::Result& pick) noexcept;

    /// A ruling, and where the stroke that it accepts began: in the window, or as far as `strokeReach` before it.
    struct Examined {
        CandidateJudge::Ruling ruling;
        int onset = -1;
    };

    void resolvePending(const OnsetCandidate& candidate) noexcept;
    /// Hands a capture on, after the one held; or holds an accepted hit until its window has heard enough of the
    /// stroke.
    void handOn(const CaptureRecord& capture) noexcept;
    /// Hands on the held capture with its level read again from its onset over `levelReach` samples.
    void releaseHeld() noexcept;
    void resolveQueued(const OnsetCandidate& candidate) noexcept;
    Examined examine(const OnsetCandidate& candidate, std::optional<std::int64_t> lastOnset) noexcept;
    /// Where the stroke that `ruling` accepts began; its search is the level search's where that placed it.
    int strokeStart(CandidateJudge::Ruling& ruling, std::optional<std::int64_t> searchStart) noexcept;
    /// The same, as the level search, the reach-back and the ring place it.
    int searchedStrokeStart(CandidateJudge::Ruling& ruling, std::optional<std::int64_t> searchStart) noexcept;
    /// `reached` holds the window after `strokeReach` samples before it; `onset` is the level search's, in the window.
    int attackPastRing(std::span<const float> reached, int onset, std::optional<std::int64_t> searchStart,
                       int ringFrom) noexcept;
    /// A stroke that began before the window's searched part is captured in an earlier window, which it begins.
    CaptureRecord captureOf(const OnsetCandidate& candidate, const Examined& examined) const noexcept;

    CandidateJudge::LevelTests levelTests() const noexcept;
    bool hasStrictPath() const noexcept { return config.strictPeaks && config.dualCandidates; }
    bool hasQueue() const noexcept { return config.queueMode && config.dualCandidates; }
    std::int64_t now() const noexcept { return history.newestIndex(); }
    std::int64_t windowStart() const noexcept { return now() + 1 - captureLength; }
    std::int64_t position() const noexcept { return stream.countAfter(now() - progress.origin); }

    OnsetTrackerSettings config;
    int deadTime = 0; ///< analysis samples after a hit in which neither the normal nor the strict path takes another
    int onsetGuard = 0;
    /// How far before the window's searched part, or before an attack found ahead of it, a stroke may begin, in
    /// analysis samples
    int strokeReach = 0;
    int ringRiseFrom = 0; ///< analysis samples after a stroke's onset from which the rise over its ring is measured
    int levelReach = 0;   ///< analysis samples from a hit's onset that its capture holds at least
    float searchRate = 0.0f;
    int searchHead = onsetSearchHead; ///< analysis samples at the start of a window that the onset search leaves out
    std::int64_t gridShift = 0;
    std::optional<std::int64_t> alignedLead; ///< the host's position less the stream's, where the hops were last laid

    AnalysisStream stream;
    SampleHistory history;
    std::int64_t silentTail = 0; ///< the newest samples of the history that are known to be +0
    SpectralFlux spectrum;
    SlidingMedian picker;
    RelativeRise rise;
    CandidateJudge judge;
    RingedOnset ringedOnset;
    LaneAttacks attacks; ///< of the lane's strokes out of quiet, where the lane is not struck with a stick
    Progress progress;
    BlockList<HopRecord> hops;
    CaptureList captures;
    std::int64_t reservedBlock = -1; ///< the longest block that the records have room for
};

} // namespace bt6::dsp
