#pragma once

#include "engine/RestingInput.h"
#include "processor/kit/JumpDetector.h"
#include "processor/kit/ParkedInput.h"
#include "processor/kit/StemRouter.h"

namespace bt6 {

struct AudioProbes;

/// Kit mode on the audio thread: it steps the kit pipeline and carries out each step. Whether the stems are in the
/// signal path at all, and so in the latency, is for `KitSupervisor` to say; until then the pipeline is parked.
class KitPath {
public:
    /// Any thread. How the last block left the pipeline.
    struct Status {
        std::atomic<engine::PipelineState> state{engine::PipelineState::SingleLane};
        std::atomic<bool> settled{false};
        std::atomic<bool> outputSilent{false}; ///< parked where a change of latency cannot be heard
        std::atomic<bool> stemsMissing{false};
        std::atomic<bool> waitingOffline{false};
        /// The host bounces at a latency that it was told without the stems' share, so they wait for the bounce's end.
        std::atomic<bool> bouncingWithoutStems{false};
        std::atomic<bool> blockSincePrepare{false}; ///< the host has begun to render since its last prepare

        std::atomic<std::int64_t> blocksWithStems{0};
        std::atomic<std::int64_t> blocksWithoutStems{0};
        std::atomic<std::uint64_t> settledFrames{0}; ///< in real time only
        std::atomic<std::uint64_t> settledFramesWithoutStems{0};
        std::atomic<std::int64_t> fallbacks{0};
        std::atomic<std::int64_t> offlineTimeouts{0};
        std::atomic<std::int64_t> offlineTimeoutsWithStems{0}; ///< of those, the ones that left only the hit model out
    };

    KitPath(ProcessorContext& shared, const LaneOutputs& laneOutputs, AudioProbes& audioProbes)
        : feed(shared.clock), context(shared), probes(audioProbes), router(shared, feed, laneOutputs)
    {}

    /// Not the audio thread. With it held out.
    void prepare();

    /// @name Audio thread.
    /// @{

    /// At the start of each block of the host's, before it waits for anything: the message thread decides on the
    /// stems meanwhile.
    void noteHostBlock(bool playing) noexcept;
    /// Holds a bounce in kit mode up until the models are there. It gives up once their loading has made no step for
    /// ten seconds, and lets go of the callback lock meanwhile.
    void waitForBackgroundWork(int frames) noexcept;

    /// A bounce fills the separator with silence before its first block, and again wherever the transport starts in
    /// it: what the host ran before, however long, is then forgotten, and every render of a song sounds the same.
    /// True when `primingFrames` of silence are to be rendered now, before the block at `transport`.
    bool startBounce(const engine::TransportSnapshot& transport) noexcept;
    std::int64_t primingFrames() const noexcept;

    void render(const Block& block, BlockHits& played) noexcept;
    /// In place of `render`, before the engine gets the block as it is.
    void park(const Block& block) noexcept;

    /// The stem worker has been told to forget everything before a jump of the play position. The stems start over
    /// and their absence meanwhile is no failure; `heardAtOnce` when what was rendered before the new position has
    /// given the worker all that a hit there needs.
    void restartAfterJump(bool heardAtOnce, bool offline) noexcept;
    /// The output is silent, or about to be, while the stems come in.
    bool isHoldingBack() const noexcept;
    void applyOutputRamp(engine::StereoSpan output) noexcept { pipeline.outputRamp.apply(output.left, output.right); }
    /// @}

    /// @name Any thread.
    /// @{
    bool isSeparating() const noexcept { return separating; }
    const Status& status() const noexcept { return mirror; }

    std::atomic<bool> separating{false};
    std::atomic<bool> modelsLoaded{false};
    std::atomic<bool> inputSeen{false}; ///< the standalone program's audio input has carried sound
    std::atomic<bool> stemsInLatency{false}; ///< the latency that the host is told holds the stems' share
    /// @}

    StemFeed feed;

private:
    /// Where the models that a bounce waits for have got to.
    struct LoadingStage {
        kitsense::StemWorkerState worker = kitsense::StemWorkerState::Idle;
        kitsense::StemWorkerPhase workerPhase = kitsense::StemWorkerPhase::None;
        kitsense::LoadState kitSense = kitsense::LoadState::Idle;
        bool modelsLoaded = false;
        bool separating = false;
        bool operator==(const LoadingStage&) const = default;
    };

    bool wantsStems() const noexcept;
    /// Kit mode has been left, and the stems may leave the signal path now without being heard.
    bool isReadyToLeave(const Block& block) const noexcept;
    /// A host compensates the latency that it was told when its play began, until the play ends.
    void followCompensation(const Block& block) noexcept;
    /// Whether the host compensates the stems' share of the latency in a block of its own.
    bool compensatesStems(bool playing) const noexcept;
    bool bouncesWithoutStems(bool playing, bool offline) const noexcept;
    /// Kit mode has been left, and the stems may leave the signal path before the host stops.
    bool mayLeaveNow(const Block& block) const noexcept;
    LoadingStage loadingStage() const noexcept;
    void restartPipeline() noexcept;
    engine::PipelineStep stepPipeline(const Block& block) noexcept;
    bool separate(const Block& block, const engine::PipelineStep& step) noexcept;
    /// Right after the separator was told to start afresh: it is to hear what the parked blocks played first, so that
    /// the stems of the block come the latency after its input still, and the lanes hear it at once.
    void startHearingParkedInput() noexcept;
    void stopHearingParkedInput() noexcept;
    /// After a prepare that kept the parked input: a play that does not go on where it was parked forgets it.
    void forgetParkedUnlessPlayGoesOn(const Block& block) noexcept;
    /// The separator hears the parked input a share at a time, so that no block costs much more than the others; the
    /// block's own input waits behind it. True when it does.
    bool hearParkedInput(engine::ConstStereoSpan input) noexcept;
    void fallBackIfStemsStopped(engine::PipelineStep& step, bool stemsOk, const Block& block) noexcept;
    void instructEngine(const engine::PipelineStep& step) noexcept;
    void countFrames(const Block& block, bool stemsOk) noexcept;
    void publishStatus(bool outputSilent) noexcept;

    ProcessorContext& context;
    AudioProbes& probes;
    StemRouter router;
    engine::RestingInput separatorInput; ///< the separator hears the input without its DC offset
    engine::PipelineMachine pipeline;
    JumpDetector jumps;
    diag::TransportDelayLine transportDelay;
    ParkedInput parked;
    bool hearingParked = false; ///< the separator is still to hear some of what was parked
    bool parkedUntilPrepare = false; ///< a prepare kept the parked input, and no block of the host's has come since
    std::int64_t parkedUpTo = 0;     ///< the transport position that follows the last parked block
    bool hadStems = true;
    bool awaitingFirstStems = false; ///< the separator started afresh, and no stems of the new stream have come yet
    bool wasPlaying = false;
    bool stemsCompensated = false; ///< the host's play began with the stems' share in the latency
    bool gaveUpWaiting = false;
    Status mirror;
};

} // namespace bt6
