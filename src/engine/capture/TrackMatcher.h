#pragma once

#include "engine/StereoSpan.h"
#include "engine/capture/BlockFingerprint.h"
#include "engine/capture/CaptureRings.h"
#include "engine/plan/TriggerPlan.h"

#include <optional>
#include <utility>

namespace bt6::engine {

/// Fingerprints the input, and notices where it is no longer the track that was analysed. Audio thread.
class TrackMatcher {
public:
    explicit TrackMatcher(CaptureRings& out) noexcept : rings(out) {}

    /// `silent` says that the input is +0 throughout, which spares copying it where the block already holds +0.
    void write(ConstStereoSpan input, std::int64_t position, int sampleRate, const map::TriggerPlan* plan,
               bool silent = false) noexcept;

    /// Ends a mismatch that is going on.
    void reset() noexcept;

    /// Whether a mismatch has gone on for `convincingBlockRun` blocks and not yet ended: it ends once as many blocks in
    /// a row sign alike with the track, at the gain it was last heard at or at any one other, as differed in it, and at
    /// most `settlingSeconds` of them. A block that only cannot be told apart from the track's is still of the other
    /// audio, until `settlingSeconds` of such blocks pass in a row; where playback breaks off first, the other audio
    /// ends with the last such block that signed alike at no gain.
    bool hearsOtherAudio() const noexcept { return span.mismatchingBlocks >= convincingBlockRun; }

    /// Whether a block has differed from the track since it was last heard as itself: other audio may have begun, not
    /// yet convincingly.
    bool differsFromTrack() const noexcept { return span.mismatchingBlocks > 0; }

    /// Whether such a mismatch has ended since the last call because the track was heard again, rather than because
    /// playback broke off.
    bool takeTrackHeardAgain() noexcept { return std::exchange(heardAgain, false); }

    /// Whether the present run heard the track as itself, a block where one of its strokes begins signing alike,
    /// before any other audio in it: other audio heard since is a stretch within the track, as a patch of another take
    /// in it is, and not a take played in its place.
    bool heardTrackFirst() const noexcept { return trackStruckFirst; }

    /// The run of blocks that the input last written belongs to, as `MismatchSpan::run` counts them.
    std::uint32_t currentRun() const noexcept { return run; }
    /// Where on the host's timeline that run began.
    std::int64_t currentRunStart() const noexcept { return runStart; }

private:
    void finishBlock(int sampleRate, const map::TriggerPlan* plan) noexcept;
    /// Where the plan's own fingerprint has no word, measures the input over the blocks of the one heard at the rate
    /// before, each over the frames that cover its time, and judges them against it.
    void measureEarlierGrid(ConstStereoSpan input, std::int64_t position, int sampleRate,
                            const map::TriggerPlan& plan) noexcept;
    void judgeBlock(core::Range block, std::uint32_t live, std::uint32_t expected, int sampleRate) noexcept;
    void noteMismatch(const MismatchSpan::Sample& sample, std::int64_t end, int settlingBlocks) noexcept;
    void noteMatch(int settlingBlocks) noexcept;
    /// `end`: of the block that passed.
    void noteLooseMatch(std::int64_t end, int settlingBlocks, bool alikeAtHeardGain) noexcept;
    /// While other audio is heard: whether the block signs alike with the track at the gain of the blocks before it
    /// that did, or at a gain of its own, which the next blocks are then judged at. `strikes`: it holds a new stroke.
    bool followHeardGain(const Fingerprint& heard, const Fingerprint& track, bool strikes) noexcept;
    /// Ends the mismatch where as many blocks in a row as it takes to end it sign alike with the track at one gain,
    /// where a stroke begins among them: the take heard again after a fader moved while other audio played. That gain
    /// is followed from then on.
    bool settlesAtHeardGain(int settlingBlocks) noexcept;
    /// Where the input stops following on, or playback breaks off.
    void endRun() noexcept;
    void closeMismatch() noexcept;

    CaptureRings& rings;

    std::array<float, fingerprintFrames> left{};
    std::array<float, fingerprintFrames> right{};
    std::int64_t blockStart = 0;
    std::optional<std::int64_t> expectedPosition;
    bool heldZero = true;    ///< every frame of `left` and `right` holds +0
    bool blockSilent = true; ///< all that came into the block being filled was +0

    /// The block of the earlier rate's fingerprint that the input is being measured over.
    struct EarlierBlock {
        std::int64_t index = 0;
        core::Range frames;         ///< at the engine's rate
        std::uint32_t expected = 0; ///< 0 where the block is not checked
        FingerprintSums sums;
        float lastMono = 0.0f;
    };
    std::optional<EarlierBlock> earlierBlock;

    MismatchSpan span; ///< open once it has enough mismatching blocks
    std::uint32_t run = 0;
    std::int64_t runStart = 0; ///< where the input began to follow on
    int matchesInARow = 0;
    int passesInARow = 0;         ///< blocks in a row, since the last that differed, that passed for the track
    std::int64_t mismatchEnd = 0; ///< where the span's last differing block ends
    bool heardAgain = false;
    int gainCodes = 0;                 ///< how many level codes louder the take comes in than the track was analysed at
    std::optional<int> heardGain;      ///< while other audio is heard, the gain the last blocks signed alike at
    int heardGainRun = 0;              ///< blocks in a row that signed alike at `heardGain`
    int strokesAtHeardGain = 0;        ///< of those blocks, the ones that held a new stroke
    std::optional<int> previousLevel;  ///< the level code of the block before, in this run
    bool trackStruckFirst = false;     ///< see `heardTrackFirst`
    bool otherAudioInRun = false;      ///< other audio has been heard in this run
    bool trackStruckSinceSpan = false; ///< see `MismatchSpan::trackStruckBefore`
    /// The first of the blocks in a row, each checked against the track, that did not sign alike with it.
    std::optional<std::int64_t> unalikeSince;
};

} // namespace bt6::engine
