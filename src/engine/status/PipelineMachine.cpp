/*
 * Steps a state machine once a block and describes what the processor has to do in the state it
 * ends up in. Live, the way in fades the output to silence, fills the separator unheard and fades
 * back up; the way out crosses over to the single lane while the music plays, or cuts straight to
 * it when stopped. Offline renders skip the fades and the wait. The machine counts no frames for
 * its states itself: its thresholds work only if the processor advances the two public counts
 * after each block.
 */
#include "engine/status/PipelineMachine.h"

#include "engine/Lookahead.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bt6::engine {
namespace {

constexpr double referenceRate = 44100.0;
constexpr double warmUpFrames = 35840.0;
constexpr double modelLeadFrames = 8820.0;
constexpr double longestFallbackWaitSeconds = 0.5;

} // namespace

KitTiming KitTiming::forRate(double sampleRate) noexcept
{
    const double rate = std::max(sampleRate, 1.0);
    // Windows round to the nearest frame and last at least one; spans round up, so that they never
    // fall short. At 48000 Hz, 5 ms make 240 frames and 35840 reference frames make 39010.
    const auto window = [rate](double seconds) { return std::max(1, static_cast<int>(std::lround(rate * seconds))); };
    const auto span = [rate](double frames) {
        return static_cast<std::int64_t>(std::ceil(rate * frames / referenceRate));
    };
    return {.window5ms = window(0.005),
            .span35840 = span(warmUpFrames),
            .window10ms = window(0.01),
            .span3528 = static_cast<int>(lookaheadForRate(static_cast<float>(sampleRate))),
            .window25ms = window(0.025),
            .rate = rate,
            .span8820 = span(modelLeadFrames)};
}

PipelineStep PipelineMachine::step(const PipelineInputs& in) noexcept
{
    PipelineStep out;
    // Runs before the transition, so it tidies by the state that the block begins in. The
    // description comes after, so that a change of state takes effect in the same block.
    dropLeftovers(out);
    transition(in, out);
    out.state = state;
    wasPlaying = in.playing;
    if (state == PipelineState::WarmingUp)
        describeWarmUp(in, out);
    else if (state == PipelineState::Running)
        describeRunning(in, out);
    else if (state == PipelineState::HandingBack)
        describeHandBack(in, out);
    return out;
}

bool PipelineMachine::restartStems(bool heardAtOnce, bool offline) noexcept
{
    if (state != PipelineState::WarmingUp && state != PipelineState::Running)
        return false;
    fallback = StemFallback::None;
    framesWithStems = 0;
    if (heardAtOnce || offline) {
        enterRunningAtOnce();
        return true;
    }
    // Coming in cold needs the full warm-up, even if the stems were first asked for at the start
    // of play. The output is cut at once, as the stems it carried are gone.
    enter(PipelineState::WarmingUp);
    atPlayStart = false;
    outputRamp.snapTo(0.0f);
    ++counters.warmUps;
    return true;
}

void PipelineMachine::dropLeftovers(PipelineStep& out) noexcept
{
    // A crossfade of the engine must not outlive the state that began it, so one still open is
    // asked to finish here.
    if (state != PipelineState::Running && std::exchange(fallback, StemFallback::None) != StemFallback::None)
        out.finishEngineCrossfade = true;
    if (state != PipelineState::HandingBack) {
        handBackWithoutStems = false;
        out.finishEngineCrossfade |= std::exchange(fadeAwaitsFinish, false);
    }
}

void PipelineMachine::transition(const PipelineInputs& in, PipelineStep& out) noexcept
{
    using enum PipelineState;
    switch (state) {
    case SingleLane:
    case FadingOut:
    case Flushing:
        if (in.kitMode) {
            // The start of play shows for one block. A fade-out can last several, so it keeps the
            // answer found when it began.
            if (state != FadingOut)
                atPlayStart = in.playing && !wasPlaying;
            requestStems(in, out);
        } else if (state == FadingOut || (state == Flushing && framesInState >= timing.span3528)) {
            // A fade-out given up turns back at once from whatever gain it has reached; a flush
            // first waits out the look-ahead.
            enter(SingleLane);
            fadeOutputTo(1.0f);
        }
        break;
    case WarmingUp: continueWarmUp(in, out); break;
    case Running:
        if (!in.kitMode)
            leaveRunning(in, out);
        break;
    case HandingBack: continueHandBack(in, out); break;
    }
}

void PipelineMachine::requestStems(const PipelineInputs& in, PipelineStep& out) noexcept
{
    if (in.offline && in.restart) {
        enterPrimed(out);
    } else if (outputRamp.restsAt(0.0f) || (in.offline && state == PipelineState::SingleLane)) {
        // The lanes may be switched over once the output rests at silence. A flush is usually
        // silent already and needs no second fade.
        enterStems(in, out);
    } else if (state != PipelineState::FadingOut) {
        enter(PipelineState::FadingOut);
        fadeOutputTo(0.0f);
    }
}

void PipelineMachine::continueWarmUp(const PipelineInputs& in, PipelineStep& out) noexcept
{
    if (!in.kitMode) {
        enter(PipelineState::Flushing);
        out.resetLanes = true;
        ++counters.warmUpsAbandoned;
    } else if (in.offline && in.restart && !primed) {
        // One frame of stems is enough when they were asked for as play began; otherwise the whole
        // span has to fill.
        enterPrimed(out);
    } else if (framesWithStems >= (atPlayStart ? 1 : timing.span35840)) {
        // Entering a state clears this flag, so it is read first.
        const bool wasPrimed = primed;
        enter(PipelineState::Running);
        fadeOutputTo(1.0f);
        settled = out.fadeInStems = wasPrimed;
        ++counters.warmUpsCompleted;
    }
}

void PipelineMachine::leaveRunning(const PipelineInputs& in, PipelineStep& out) noexcept
{
    const auto was = std::exchange(fallback, StemFallback::None);
    // Only live playback has music to cross over; otherwise the lanes are simply reset.
    const bool handsBack = in.playing && !in.offline;
    out.finishEngineCrossfade |= was == StemFallback::LanesOff || (was == StemFallback::FadingOut && !handsBack);
    if (!handsBack) {
        enter(PipelineState::SingleLane);
        out.resetLanes = true;
        return;
    }
    enter(PipelineState::HandingBack);
    // If the engine was still fading out, its crossfade is finished later, when that fade is over,
    // and the hand-back runs with the stems cleared.
    handBackWithoutStems = fadeAwaitsFinish = was == StemFallback::FadingOut;
    otherLanesFaded = false;
    out.flushLanes = true;
    ++counters.handBacks;
}

void PipelineMachine::continueHandBack(const PipelineInputs& in, PipelineStep& out) noexcept
{
    // The crossfade, the look-ahead and the fade of the other lanes follow one another; at 48000
    // Hz the first takes 480 frames and the last 1200. Kit mode is not looked at meanwhile, so
    // switching it on again waits for the single lane.
    const bool over = framesInState >= timing.window10ms + timing.span3528 + timing.window25ms;
    // The end of the hand-back is the latest moment for the finish, even if the engine never
    // reports its fade over.
    if (in.holdOn || over)
        out.finishEngineCrossfade |= std::exchange(fadeAwaitsFinish, false);
    if (over) {
        enter(PipelineState::SingleLane);
        handBackWithoutStems = false;
        out.restoreLanes = true;
    }
}

void PipelineMachine::enterPrimed(PipelineStep& out) noexcept
{
    // An entry that comes out of a warm-up was counted when the stems were first brought in.
    if (state != PipelineState::WarmingUp)
        ++counters.entries;
    ++counters.primedEntries;
    framesWithStems = 0;
    enterRunningAtOnce();
    out.resetLanes = out.resetSeparator = true;
}

void PipelineMachine::enterStems(const PipelineInputs& in, PipelineStep& out) noexcept
{
    ++counters.entries;
    framesWithStems = 0;
    out.resetLanes = true;
    if (in.offline) {
        enterRunningAtOnce();
        out.nudgeSeparator = !in.quiet;
    } else {
        enter(PipelineState::WarmingUp);
        out.resetSeparator = true;
        ++counters.warmUps;
    }
}

void PipelineMachine::enterRunningAtOnce() noexcept
{
    enter(PipelineState::Running);
    outputRamp.snapTo(1.0f);
    settled = true;
}

void PipelineMachine::enter(PipelineState next) noexcept
{
    state = next;
    framesInState = 0;
    // Callers that want the stems settled must say so after entering, as this wipes it.
    settled = primed = stemsMissing = false;
}

void PipelineMachine::describeWarmUp(const PipelineInputs& in, PipelineStep& out) const noexcept
{
    out.stemRouting = out.runSeparator = out.engineKitActive = true;
    out.primedStart = out.forceCaptureOff = primed;
    // Looks to the end of the coming block: at 44100 Hz the limit is 27020, so with blocks of 512
    // frames it first holds at 26624 frames, where the block would reach 27136.
    out.holdStems =
        timing.span8820 > 0 && framesWithStems + std::max(in.frames, 0) > timing.span35840 - timing.span8820;
}

void PipelineMachine::describeRunning(const PipelineInputs& in, PipelineStep& out) noexcept
{
    out.stemRouting = out.runSeparator = out.stemsAudible = out.engineKitActive = true;
    // Read before the fallback moves on, so the model goes unfed in the block that ends the fade
    // too.
    out.feedModel = fallback != StemFallback::FadingOut;
    if (fallback == StemFallback::FadingOut) {
        out.forceCaptureOff = true;
        out.muteLaneFlags = in.holdOn;
        out.clearStems = !in.holdOn;
        if (in.holdOn) {
            fallback = StemFallback::LanesOff;
            framesLanesOff = 0;
        }
    } else if (fallback == StemFallback::LanesOff) {
        // The engine's crossfade is waited for no longer than half a second, 22050 frames at 44100
        // Hz, so a report that never comes cannot hold the fallback open.
        const auto longestWait = static_cast<std::int64_t>(std::ceil(timing.rate * longestFallbackWaitSeconds));
        if (in.subDone || framesLanesOff >= longestWait) {
            fallback = StemFallback::None;
            out.finishEngineCrossfade = true;
        }
    }
    if (fallback == StemFallback::LanesOff)
        framesLanesOff += std::max(in.frames, 0);
}

void PipelineMachine::describeHandBack(const PipelineInputs& in, PipelineStep& out) noexcept
{
    out.stemRouting = out.handBack = true;
    out.handBackPosition = framesInState;
    // The separator runs on just for the crossfade, while its stems can still be heard.
    out.runSeparator = out.stemsAudible = framesInState < timing.window10ms;
    out.clearStems = out.forceCaptureOff = handBackWithoutStems;
    // True in the first block that reaches past the crossfade and the look-ahead; the exchange
    // keeps later blocks from starting the fade again.
    if (framesInState + in.frames > timing.window10ms + timing.span3528)
        out.fadeOtherLanes = !std::exchange(otherLanesFaded, true);
}

} // namespace bt6::engine
