#pragma once

#include "engine/status/PipelineRamp.h"

#include <cstdint>

namespace bt6::engine {

enum class PipelineState : std::uint8_t {
    SingleLane,  ///< the current lane hears the input
    FadingOut,   ///< the output fades before the stems take over
    WarmingUp,   ///< the separator fills, unheard
    Running,     ///< the lanes hear the stems
    HandingBack, ///< the stems cross over to the single lane while the music plays
    Flushing,    ///< the warm-up was given up; the look-ahead empties before the output returns
};

/// What happens in `Running` when the stems stop coming.
enum class StemFallback : std::uint8_t { None, FadingOut, LanesOff };

/// The pipeline's spans in frames at the session rate.
struct KitTiming {
    int window5ms = 1;          ///< fades of the output
    std::int64_t span35840 = 0; ///< stems needed before they are heard
    int window10ms = 1;         ///< the hand-back's crossfade
    int span3528 = 0;           ///< the lanes' look-ahead
    int window25ms = 1;         ///< the fade of the other lanes after a hand-back
    double rate = 44100.0;
    std::int64_t span8820 = 0; ///< the end of the warm-up, in which the drum model listens already

    static KitTiming forRate(double sampleRate) noexcept;
};

struct PipelineInputs {
    bool kitMode = false;
    bool playing = false;
    bool quiet = false; ///< the separator holds no stale audio
    bool offline = false;
    int frames = 0;
    bool holdOn = false;  ///< the engine's output fade is over
    bool subDone = false; ///< the engine has crossed over to its fallback
    bool restart = false; ///< an offline render has primed the separator
};

/// What the processor is to do in one block.
struct PipelineStep {
    PipelineState state = PipelineState::SingleLane;
    std::int64_t handBackPosition = 0; ///< frames since the hand-back began
    bool stemRouting = false;
    bool runSeparator = false;
    bool resetSeparator = false;
    bool nudgeSeparator = false;
    bool stemsAudible = false;
    bool feedModel = false;
    bool engineKitActive = false;
    bool resetLanes = false;
    bool flushLanes = false;
    bool handBack = false;
    bool fadeOtherLanes = false;
    bool restoreLanes = false;
    bool clearStems = false;
    bool muteLaneFlags = false;
    bool startEngineCrossfade = false; ///< only the processor asks for it, when it starts the fallback
    bool finishEngineCrossfade = false;
    bool forceCaptureOff = false;
    bool primedStart = false;
    bool fadeInStems = false;
    bool holdStems = false;
};

/// Decides, block by block, how kit mode's separated stems are brought in and taken out without a click.
/// Audio thread. The processor steps it, and advances its two frame counts after each block.
class PipelineMachine {
public:
    struct Counters {
        std::int64_t entries = 0;
        std::int64_t warmUps = 0;
        std::int64_t warmUpsCompleted = 0;
        std::int64_t handBacks = 0;
        std::int64_t warmUpsAbandoned = 0;
        std::int64_t primedEntries = 0;
    };

    PipelineStep step(const PipelineInputs& in) noexcept;
    /// The separator has been emptied under the stems, as a jump of the play position does: while they are in use,
    /// they come in again as from a cold start, or are heard at full level at once when the separator has just been
    /// given what the new position needs. True when the stems were in use.
    bool restartStems(bool heardAtOnce, bool offline) noexcept;

    KitTiming timing;
    PipelineState state = PipelineState::SingleLane;
    std::int64_t framesInState = 0;
    std::int64_t framesWithStems = 0; ///< of the warm-up
    bool settled = false;             ///< the stems are heard at full level
    bool primed = false;
    bool stemsMissing = false;
    StemFallback fallback = StemFallback::None;
    PipelineRamp outputRamp;
    Counters counters;

private:
    void dropLeftovers(PipelineStep& out) noexcept;
    void transition(const PipelineInputs& in, PipelineStep& out) noexcept;
    void requestStems(const PipelineInputs& in, PipelineStep& out) noexcept;
    void continueWarmUp(const PipelineInputs& in, PipelineStep& out) noexcept;
    void leaveRunning(const PipelineInputs& in, PipelineStep& out) noexcept;
    void continueHandBack(const PipelineInputs& in, PipelineStep& out) noexcept;
    void enterPrimed(PipelineStep& out) noexcept;
    void enterStems(const PipelineInputs& in, PipelineStep& out) noexcept;
    void enterRunningAtOnce() noexcept;
    void enter(PipelineState next) noexcept;
    void fadeOutputTo(float gain) noexcept { outputRamp.retarget(gain, timing.window5ms); }

    void describeWarmUp(const PipelineInputs& in, PipelineStep& out) const noexcept;
    void describeRunning(const PipelineInputs& in, PipelineStep& out) noexcept;
    void describeHandBack(const PipelineInputs& in, PipelineStep& out) noexcept;

    std::int64_t framesLanesOff = 0;
    bool otherLanesFaded = false;
    bool handBackWithoutStems = false;
    bool fadeAwaitsFinish = false;
    bool wasPlaying = false; ///< the transport, at the last step
    /// The stems were asked for in the block that started the transport: the separator heard all that the play
    /// has, as a bounce's primed separator does, so its first stems are heard at once.
    bool atPlayStart = false;
};

} // namespace bt6::engine
