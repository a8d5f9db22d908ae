#include "engine/lane/LaneEffects.h"

#include "dsp/math/Levels.h"
#include "dsp/strip/BlockLevel.h"
#include "engine/Ramps.h"

#include <cmath>
#include <utility>

namespace bt6::engine {
namespace {

using History = dsp::MeterHistory;

constexpr double longestReverbSeconds = 12.0;
constexpr float gateOpenFrom = 0.5f;

/// Spreads the long partitions of the twelve convolvers over their cycle, so that no block has to run two.
int convolverPhase(int convolver) noexcept
{
    constexpr int cycle = 8192;
    constexpr int grain = 64;
    return convolver * (cycle / 2) / (2 * core::laneCount) / grain * grain;
}

} // namespace

void LaneEffects::prepare(const DetectorConfig& config, int laneIndex)
{
    sampleRate = config.sampleRate;
    reverb.prepare(sampleRate, longestReverbSeconds, convolverPhase(2 * laneIndex));
    morph.prepare(sampleRate, convolverPhase(2 * laneIndex + 1));
    stealth.prepare(sampleRate);
    strip.setSampleRate(sampleRate);
    history.prepare(sampleRate, config.blockSize);

    for (auto* buffer : {&work, &dry, &audition})
        buffer->resize(config.blockSize);
    workZeroFrames = 0;
    dryZeroFrames = 0;
    auditionZeroFrames = 0;
    gateKey.resize(static_cast<std::size_t>(config.blockSize));
    shaperGains.resize(gateKey.size());
    dryDelay.setCapacity(config.lookahead, config.lookahead);
    auditionDelay.setCapacity(config.lookahead, config.lookahead);
    auditionShare = restingRamp(0.0f, sampleRate);
    auditionSnaps = true;
    blendGlide = restingRamp(blendGlide.target(), sampleRate);
    blendSnaps = true;
    preChainRest.forget();
    postChainRest.forget();
    wake();
}

void LaneEffects::setLookahead(std::int64_t frames)
{
    dryDelay.setDelayGrowing(frames);
    auditionDelay.setDelayGrowing(frames);
    wake();
}

void LaneEffects::configure(const LaneParams& params) noexcept
{
    blendGlide.setTarget(std::clamp(params.blend, 0.0f, 1.0f));
    // The first settings after a prepare are where the lane starts, not a move.
    if (std::exchange(blendSnaps, false))
        blendGlide.snapTo(blendGlide.target());
    morph.setOn(params.synth.sound.morphOn);
    morph.setTone(params.synth.sound.morphHue, params.synth.morph);
    reverb.setEnabled(params.reverbOn);
    reverb.setMix(std::clamp(params.reverbMix, 0.0f, 1.0f));
    reverb.setPreDelay(params.reverbPredelayMs);
    reverbHeard = params.reverbOn && params.reverbMix > 0.0f;

    dsp::HitGateSettings stealthSettings{params.stealthOn, params.stealthLevel, params.stealthFadeMs};
    stealth.configure(stealthSettings);
    auto stripSettings = params.strip;
    strip.configure(stripSettings);
    preChainRest.forget();
    postChainRest.forget();
    lastSilentState.reset();
    atRest = false;
}

void LaneEffects::reset() noexcept
{
    preChainRest.forget();
    postChainRest.forget();
    dryDelay.clear();
    auditionDelay.clear();
    blendGlide.snapTo(blendGlide.target());
    clearTails();
    // A lane at rest on its idle path has silence in its delay lines already and a strip that silence leaves as it
    // is, and that path reads nothing else that a reset changes: waking it would only run the strip again until it
    // came to rest where it is.
    if (!atRest)
        wake();
}

void LaneEffects::clearTails() noexcept
{
    morph.reset();
    reverb.reset();
    stealth.reset();
}

void LaneEffects::wake() noexcept
{
    silentFrames = 0;
    lastSilentState.reset();
    atRest = false;
}

ConstStereoSpan LaneEffects::processInput(ConstStereoSpan input, dsp::TapPoint tap, bool knownSilent) noexcept
{
    const auto processed = work.first(input.frames());
    const auto tapped = audition.first(input.frames());
    const auto key = std::span(gateKey).first(input.size());
    watchHistory();
    const bool quiet = tap == dsp::TapPoint::None && isQuiet(input, knownSilent);
    if (!quiet)
        preChainRest.forget();
    // A repeat at rest leaves the +0 that is already there, so silence is not copied over it.
    if (!quiet || !preChainRest.holds(input.frames()) || workZeroFrames < input.frames())
        processed.copyFrom(input);
    // A block that repeats the last one from the same state gives the same +0 and the same gate key, which is still
    // in place; the shaper's gains are read only by the history, which is not fed while this holds.
    if (!quiet || !preChainRest.holds(input.frames())) {
        if (watched) {
            history.first.beginBlock(input.frames());
            history.first.accumulatePeak(History::PreInput, input.left, input.right);
        }
        strip.processPreChain(processed.left, processed.right, key, shaperGains, tap, tapped.left, tapped.right);
        auditionZeroFrames = 0;
        if (watched) {
            history.first.accumulatePeak(History::PreGateEnvelope, key, key);
            history.first.commit();
        }
        if (quiet)
            preChainRest.note(strip.preChainState(), processed);
    }

    const bool auditioning = tap != dsp::TapPoint::None;
    // A quiet block is not auditioned, and the pre-chain turned it into +0 if it is at rest.
    processedSilent = quiet && preChainRest.leftSilence();
    workZeroFrames = processedSilent ? input.frames() : 0;
    delayOriginal(processed, auditioning ? tapped : processed, processedSilent);
    auditionShare.setTarget(auditioning ? 1.0f : 0.0f);
    if (std::exchange(auditionSnaps, false))
        auditionShare.snapTo(auditionShare.target());

    measure(meters.input, input);
    if (meters.detailed) {
        const auto open = std::ranges::count_if(key, [](float gain) { return gain >= gateOpenFrom; });
        meters.keyOpen = static_cast<float>(open) / static_cast<float>(key.size());
    }
    wake();
    return processed;
}

bool LaneEffects::isQuiet(ConstStereoSpan input, bool knownSilent) const noexcept
{
    return !watched && (knownSilent || (dsp::isPositiveZero(input.left) && dsp::isPositiveZero(input.right)));
}

void LaneEffects::delayOriginal(ConstStereoSpan original, ConstStereoSpan auditioned, bool silent) noexcept
{
    const auto delayed = dry.first(original.frames());
    const auto delayedAudition = audition.first(original.frames());
    originalSilent = silent && dryDelay.processSilence(delayed.left, delayed.right, dryZeroFrames);
    if (silent) {
        auditionDelay.processSilence(delayedAudition.left, delayedAudition.right, auditionZeroFrames);
    } else {
        dryDelay.process(original.left, original.right, delayed.left, delayed.right);
        auditionDelay.process(auditioned.left, auditioned.right, delayedAudition.left, delayedAudition.right);
        dryZeroFrames = 0;
        auditionZeroFrames = 0;
    }
    measure(meters.dry, delayed);
}

bool LaneEffects::processOutput(StereoSpan signal, std::span<const HitRecord> hits, bool voicesAlone,
                                bool voicesSilent) noexcept
{
    // Whether the signal is known to be +0 so far. Each stage below mixes +0 with +0 through gains that are never
    // negative, or leaves the signal as it is, or else says that it cannot be known.
    bool silent = voicesSilent;
    const auto original = dry.first(signal.frames());
    // Unless the voices are heard alone, the stealth stage writes over them in place.
    const auto gated = voicesAlone ? work.first(signal.frames()) : signal;
    if (voicesAlone)
        workZeroFrames = 0;
    stealth.process(original.left, original.right, signal.left, signal.right, gated.left, gated.right);
    measure(meters.replace, signal);
    if (!voicesAlone) {
        // A blend that is not a number would turn +0 into NaN.
        silent = silent && ((originalSilent && blendGlide.current() >= 0.0f && blendGlide.target() >= 0.0f) ||
                            (!stealth.isOn() && blendGlide.restsAt(1.0f)));
        blender.mix(blendGlide, original.left, original.right, signal.left, signal.right);
    }
    measure(meters.blend, signal);

    if (morph.isOn())
        for (const auto& hit : hits)
            morph.trackVelocity(hit.velocity);
    silent = morph.process(signal.left, signal.right) && silent;

    if (watched)
        history.second.beginBlock(signal.frames());
    silent = addReverb(signal) && silent;
    measure(meters.strip, signal);
    if (watched)
        history.second.accumulatePeak(History::PostInput, signal.left, signal.right);
    silent = processPost(signal, silent);
    if (watched)
        history.second.commit();
    followLevel(strip.peak());

    silent = silent && auditionShare.restsAt(0.0f);
    crossfade(auditionShare, signal, audition.first(signal.frames()));
    measure(meters.out, signal);
    return silent;
}

/// Like the pre-chain, the post-chain repeats a block of +0 once it has come to rest; its shaper's gains are then
/// read by nothing, and its peak is the 0 of the block before.
bool LaneEffects::processPost(StereoSpan signal, bool silent) noexcept
{
    const bool quiet = isQuiet(signal, silent);
    if (quiet && postChainRest.holds(signal.frames()))
        return true;
    strip.processPost(signal.left, signal.right, shaperGains);
    if (quiet)
        postChainRest.note(strip.postChainState(), signal);
    else
        postChainRest.forget();
    return quiet && postChainRest.leftSilence();
}

bool LaneEffects::addReverb(StereoSpan signal) noexcept
{
    // What the reverb added is only measured, so it is worked out only while something reads it.
    const bool measured = reverbHeard && (watched || meters.detailed.load(std::memory_order_relaxed));
    const auto difference = work.first(measured ? signal.frames() : 0);
    if (measured)
        workZeroFrames = 0;
    difference.copyFrom(signal);
    const bool untouched = reverb.renderWet(signal.left, signal.right);

    std::ranges::transform(difference.left, signal.left, difference.left.begin(), std::minus{});
    std::ranges::transform(difference.right, signal.right, difference.right.begin(), std::minus{});
    if (watched)
        history.second.accumulatePeak(History::PostReverb, difference.left, difference.right);
    measure(meters.reverbDelta, difference);
    return untouched;
}

void LaneEffects::idleFully(ConstStereoSpan input, bool knownSilent) noexcept
{
    preChainRest.forget();
    postChainRest.forget();
    if (!knownSilent && (!dsp::isSilent(input.left) || !dsp::isSilent(input.right)))
        wake();
    // A level at 0 stays there.
    if (meters.level.load(std::memory_order_relaxed) != 0.0f)
        followLevel(0.0f);
    watchHistory();
    if (atRest) {
        if (watched)
            dsp::feedIdleAnalysis(history, input.left, input.right);
        return;
    }

    delayOriginal(input, input, knownSilent);
    auditionShare.snapTo(0.0f);
    const auto delayed = dry.first(input.frames());
    if (watched)
        dsp::feedIdleAnalysis(history, delayed.left, delayed.right);
    strip.processFull(delayed.left, delayed.right);
    dryZeroFrames = 0;
    measure(meters.input, input);

    // The first block counted may be the last one with a sound in it.
    silentFrames += input.frames();
    if (silentFrames > dryDelay.capacity() + std::ssize(gateKey)) {
        const auto state = strip.runningState();
        atRest = std::exchange(lastSilentState, state) == state;
    }
}

void LaneEffects::watchHistory() noexcept
{
    watched = history.isRead();
    strip.setAnalysis(watched ? &history : nullptr);
}

void LaneEffects::measure(std::atomic<float>& meter, ConstStereoSpan signal) noexcept
{
    if (meters.detailed.load(std::memory_order_relaxed))
        meter.store(dsp::stereoPeak(signal.left, signal.right), std::memory_order_relaxed);
}

void LaneEffects::followLevel(float peak) noexcept
{
    float level = meters.level.load(std::memory_order_relaxed);
    if (level == 0.0f && peak == 0.0f)
        return;
    dsp::decayPeak(level, {&peak, 1});
    meters.level.store(level, std::memory_order_relaxed);
}

} // namespace bt6::engine
