#include "engine/mix/BusMixer.h"

#include "dsp/strip/BlockLevel.h"

#include <cmath>

namespace bt6::engine {
namespace {

constexpr double duckingHoldSeconds = 0.3;

void followPeak(std::atomic<float>& meter, std::span<const float> block) noexcept
{
    float level = meter.load(std::memory_order_relaxed);
    // Silence keeps a meter at 0 where it is.
    if (level == 0.0f && block.empty())
        return;
    dsp::decayPeak(level, block);
    meter.store(level, std::memory_order_relaxed);
}

} // namespace

void BusMixer::prepare(double rate, int blockSize)
{
    sampleRate = rate;
    for (auto& channel : channels)
        channel.prepare(rate);
    inputDelay = {};
    delayedInput.resize(blockSize);
    delayedInputZeroFrames = 0;
    scratch.resize(blockSize);
    frameGains.resize(static_cast<std::size_t>(blockSize));
    mainDuck.reset();
    dryFadeLength = framesIn(switchSeconds, rate);
    dryFadePosition.reset();
    fallback.prepare(rate);
    fade = {};
    masterRamp = dsp::LinearRamp(1.0f);
    comparison.prepare(rate);
    history.prepare(rate, blockSize);
    duckingHold = 0;
    silentDirect = {};
    silentMain = {};
    silentRender = {};
}

void BusMixer::setLatency(std::int64_t frames)
{
    inputDelay.setDelayGrowing(frames);
}

void BusMixer::configure(const GlobalParams& params) noexcept
{
    globals = params;
    for (auto& channel : channels)
        channel.duck.configure(params.duck, sampleRate);
    mainDuck.configure(params.duck, sampleRate);
    masterRamp.setTarget(params.masterGain);
    retargetMuteRamps();
    comparison.setOn(params.original);
}

void BusMixer::setAuditionLane(std::optional<std::size_t> lane) noexcept
{
    if (lane == auditionLane)
        return;
    auditionLane = lane;
    retargetMuteRamps();
}

void BusMixer::retargetMuteRamps() noexcept
{
    for (std::size_t lane = 0; lane < channels.size(); ++lane) {
        const bool heard = auditionLane ? lane == auditionLane : globals.isAudible(lane);
        channels[lane].muteRamp.setTarget(heard ? 1.0f : 0.0f);
    }
}

void BusMixer::duck(int offset, float level) noexcept
{
    duckingHold = std::llround(duckingHoldSeconds * sampleRate);
    if (globals.duck.threshold > level)
        return;
    for (auto& channel : channels)
        channel.duck.arm(offset);
    mainDuck.arm(offset);
}

void BusMixer::settle() noexcept
{
    for (auto& channel : channels) {
        channel.duck.reset();
        channel.muteRamp.snapTo(channel.muteRamp.target());
        channel.outRamp.snapTo(1.0f);
    }
    inputDelay.clear();
    mainDuck.reset();
    dryFadePosition.reset();
    fallback.prepare(sampleRate);
    fade = {};
    masterRamp.snapTo(masterRamp.target());
}

void BusMixer::mix(const core::PerLane<LaneFeed>& feeds, MixInput input, bool kitMode, const BusSet& out) noexcept
{
    const int frames = out.mainOut.frames();
    const bool anyLaneActive =
        std::ranges::any_of(feeds, [](const auto& feed) { return feed.hasInstrument && feed.fed; });
    const auto dryShares = kitMode ? std::span<const float>{} : advanceDryFade(anyLaneActive, frames);
    // Whether the main output is known to be +0 so far: the stages below ask it of the same block.
    bool silent = mixLanes(feeds, dryShares, out);

    const auto dry = delayedInput.first(frames);
    const bool drySilent = delayInput(input, dry);
    if (!kitMode && (!anyLaneActive || !dryShares.empty())) {
        // The dry signal's gains are never below 0, so +0 stays +0.
        addDry(dry, dryShares, out.mainOut);
        silent = silent && drySilent;
    } else {
        mainDuck.advance(frames);
    }

    if (kitMode)
        applyKitFallback(feeds, dry, input.awaitsAudio, out);
    if (fade.isActive())
        applyOutputFade(out);
    silent = silent && !kitMode && !fade.isActive() && (masterRamp.restsAt(1.0f) || masterRamp.restsAt(0.0f));
    applyRamp(masterRamp, out.mainOut);
    // Asked before the block: a fade that ends within it has still let the original in.
    const bool passed = comparison.passesOutput();
    comparison.process(dry, out.mainOut, drySilent, silent);
    meter(out.mainOut, silent && passed);
    silentMain = silent && passed ? out.mainOut : StereoSpan{};
    noteDucking(frames);
}

/// Whether the delayed input is known to be +0.
bool BusMixer::delayInput(MixInput input, StereoSpan dry) noexcept
{
    if (input.silent)
        return inputDelay.processSilence(dry.left, dry.right, delayedInputZeroFrames);
    inputDelay.process(input.signal.left, input.signal.right, dry.left, dry.right);
    delayedInputZeroFrames = 0;
    return false;
}

/// The dry signal's share of each frame while it takes over from the lanes or gives way to them; else empty.
std::span<const float> BusMixer::advanceDryFade(bool anyLaneActive, int frames) noexcept
{
    const int goal = anyLaneActive ? 0 : dryFadeLength;
    int& position = dryFadePosition ? *dryFadePosition : dryFadePosition.emplace(goal);
    if (position == goal)
        return {};

    const auto shares = std::span(frameGains).first(static_cast<std::size_t>(frames));
    for (float& share : shares) {
        share = static_cast<float>(position) / static_cast<float>(dryFadeLength);
        position += std::clamp(goal - position, -1, 1);
    }
    return shares;
}

/// True when the main output is left +0.
bool BusMixer::mixLanes(const core::PerLane<LaneFeed>& feeds, std::span<const float> dryShares,
                        const BusSet& out) noexcept
{
    // The lanes add to +0, which the last block may have left in place.
    if (!leftSilence(out.mainOut))
        out.mainOut.clear();
    bool silent = true;
    for (std::size_t lane = 0; lane < channels.size(); ++lane) {
        const auto& feed = feeds[lane];
        const auto share = channels[lane].process(feed.rendered, feed.hasInstrument, feed.fed, lane == auditionLane,
                                                  dryShares, feed.silent);
        if (share != LaneChannel::Share::None) {
            const auto direct = out.laneDirect[lane];
            if (share == LaneChannel::Share::Silence ||
                (dsp::isPositiveZero(feed.rendered.left) && dsp::isPositiveZero(feed.rendered.right))) {
                silentRender[lane] = feed.rendered;
                // A sum that begins at +0 is never -0, so adding +0 leaves it as it is; a direct output already
                // left at +0 is left so.
                if (!stayedSilent(lane, direct)) {
                    direct.copyFrom(feed.rendered);
                    silentDirect[lane] = direct;
                }
                continue;
            }
            direct.copyFrom(feed.rendered);
            out.mainOut.add(feed.rendered);
            silent = false;
            silentDirect[lane] = {};
            silentRender[lane] = {};
        } else {
            // The block is left as the lane rendered it.
            if (feed.silent)
                silentRender[lane] = feed.rendered;
            else if (!silentRender[lane].empty())
                silentRender[lane] = {};
            if (!stayedSilent(lane, out.laneDirect[lane])) {
                out.laneDirect[lane].clear();
                silentDirect[lane] = out.laneDirect[lane];
            }
        }
    }
    return silent;
}

void BusMixer::scaleDirectOutputs(const BusSet& out, std::span<const float> gains) noexcept
{
    for (const auto& direct : out.laneDirect)
        direct.scale([gains](std::size_t i) { return gains[i]; });
    silentDirect = {};
}

void BusMixer::addDry(ConstStereoSpan dry, std::span<const float> dryShares, StereoSpan out) noexcept
{
    const auto ducked = scratch.first(out.frames());
    ducked.copyFrom(dry);
    mainDuck.apply(ducked);
    if (!dryShares.empty())
        ducked.scale([dryShares](std::size_t i) { return dryShares[i]; });
    out.add(ducked);
}

void BusMixer::applyKitFallback(const core::PerLane<LaneFeed>& feeds, ConstStereoSpan dry, bool awaitsAudio,
                                const BusSet& out) noexcept
{
    // Silence before the track starves the lanes while every stem is there. Taken for a miss, it would hold the lanes
    // out for their look-ahead once the track begins, and with them the first hit's attack, placed ahead of its onset.
    if (std::ranges::any_of(feeds, &LaneFeed::fed)) {
        double originalEnergy = 0.0;
        for (std::size_t lane = 0; lane < channels.size(); ++lane) {
            const double share = (1.0f - feeds[lane].blend) * channels[lane].muteRamp.current();
            if (feeds[lane].fed && feeds[lane].hasInstrument && share != 0.0)
                originalEnergy += meanSquare(feeds[lane].input) * share * share;
        }
        fallback.stemsArrived(originalEnergy, dry);
    } else if (!awaitsAudio) {
        fallback.stemsMissing(inputDelay.delay());
    }

    if (!fallback.isBypassed()) {
        fallback.process(dry, out.mainOut, frameGains);
        scaleDirectOutputs(out, frameGains);
    }
}

void BusMixer::applyOutputFade(const BusSet& out) noexcept
{
    fade.render(std::span(frameGains).first(out.mainOut.size()));
    out.mainOut.scale([this](std::size_t i) { return frameGains[i]; });
    scaleDirectOutputs(out, frameGains);
}

void BusMixer::meter(ConstStereoSpan out, bool knownSilent) noexcept
{
    // Silence, asked about once, raises neither the meters nor the history's columns.
    const bool silent = knownSilent || (dsp::isSilent(out.left) && dsp::isSilent(out.right));
    followPeak(peaks[0], silent ? std::span<const float>{} : out.left);
    followPeak(peaks[1], silent ? std::span<const float>{} : out.right);
    history.beginBlock(out.frames());
    if (!silent)
        history.accumulatePeak(0, out.left, out.right);
    history.commit();
}

void BusMixer::noteDucking(int frames) noexcept
{
    bool busy = mainDuck.isBusy();
    for (const auto& channel : channels)
        busy = busy || channel.duck.isBusy();
    ducking.store(busy || duckingHold > frames, std::memory_order_relaxed);
    duckingHold = std::max<std::int64_t>(0, duckingHold - frames);
}

} // namespace bt6::engine
