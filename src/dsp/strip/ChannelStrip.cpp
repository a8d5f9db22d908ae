/*
 * Runs a lane's audio in place through gate, EQ and shaper, then through a second EQ and shaper
 * and a pair of output gains. `processFull` does it in one go, while `processPreChain` and
 * `processPost` split it so that meters, scopes and a tap can watch the steps between. Both ways
 * share the same stages and ramps, so whatever one call leaves in them carries into the next.
 * `setSampleRate` has to come first, as it sets the ramp lengths.
 */
#include "dsp/strip/ChannelStrip.h"

#include "dsp/math/SeriesMath.h"
#include "dsp/strip/BlockLevel.h"
#include "dsp/strip/MeterHistory.h"

#include <numbers>

namespace bt6::dsp {
namespace {

constexpr float maxPan = 50.0f;
constexpr float silentLevelDb = -60.0f, maxLevelDb = 12.0f;
constexpr double outputRampMs = 5.0;

double levelGain(float levelDb) noexcept
{
    // The bottom of the range is true silence; -60 dB taken literally would still give 0.001.
    // Exactly 0 dB skips the series, so that its rounding cannot disturb a neutral strip.
    if (levelDb <= silentLevelDb)
        return 0.0;
    return levelDb == 0.0f ? 1.0 : seriesDbToGain(levelDb);
}

/// Constant power: unity in the centre and +3 dB at either side.
std::array<double, 2> panGains(float pan) noexcept
{
    if (pan == 0.0f)
        return {1.0, 1.0};
    constexpr double centreGain = 0.7071067811865475;
    // Maps -50..50 to a quarter circle: a pan of 25 gives 3/8 pi, so about 0.54 on the left and
    // 1.31 on the right.
    const double angle = (pan / maxPan + 1.0) * std::numbers::pi / 4.0;
    return {seriesCos(angle) / centreGain, seriesSin(angle) / centreGain};
}

/// The first `samples` of `gains`, or nothing when it is too short.
std::span<float> wholeBlock(std::span<float> gains, std::size_t samples) noexcept
{
    // All or nothing, so later code never meets gains for only part of a block.
    return gains.first(gains.size() >= samples ? samples : 0);
}

template <std::size_t N>
void traceShaper(ColumnMeter<N>& meter, std::span<const float> gains) noexcept
{
    meter.traceExcess(gains, 1.0f);
    meter.traceShortfall(gains, 1.0f);
}

} // namespace

void ChannelStrip::setSampleRate(double rate) noexcept
{
    gate.setSampleRate(rate);
    preEq.setSampleRate(rate);
    preShaper.setSampleRate(rate);
    postEq.setSampleRate(rate);
    postShaper.setSampleRate(rate);
    // The length is truncated to whole samples: 5 ms at 44100 Hz is 220.5, so 220.
    for (LinearRamp* ramp : {&leftOut, &rightOut})
        ramp->setLength(static_cast<int>(rate * outputRampMs * 0.001));
    updateOutputGains(true);
}

void ChannelStrip::configure(ChannelStripSettings& wanted) noexcept
{
    wanted.pan = std::clamp(wanted.pan, -maxPan, maxPan);
    wanted.levelDb = std::clamp(wanted.levelDb, silentLevelDb, maxLevelDb);
    // Compared after clamping, so a level of 20 dB sent repeatedly becomes 12 each time and does
    // not start the ramps anew.
    const bool outputMoved = wanted.pan != current.pan || wanted.levelDb != current.levelDb;
    current = wanted;

    // The stages clamp what they are given, so they get a copy; `wanted` and `current` keep the
    // stage settings as the caller wrote them.
    ChannelStripSettings clampable = wanted;
    gate.configure(clampable.gate);
    preEq.configure(clampable.preEq);
    preShaper.configure(clampable.preShaper);
    postEq.configure(clampable.postEq);
    postShaper.configure(clampable.shaper);
    if (outputMoved)
        updateOutputGains(false);
}

void ChannelStrip::updateOutputGains(bool jump) noexcept
{
    // Pan and level are multiplied into one target per side, so a change to both is a single ramp.
    const auto move = [jump, level = levelGain(current.levelDb)](LinearRamp& ramp, double panGain) {
        const auto gain = static_cast<float>(panGain * level);
        if (jump)
            ramp.snapTo(gain);
        else
            ramp.setTarget(gain);
    };
    const auto [left, right] = panGains(current.pan);
    move(leftOut, left);
    move(rightOut, right);
}

void ChannelStrip::applyOutputGains(std::span<float> left, std::span<float> right) noexcept
{
    // Taken before the ramps write over the block, which keeps the peak independent of pan and
    // level.
    lastPeak = stereoPeak(left, right);
    leftOut.apply(left);
    rightOut.apply(right);
}

void ChannelStrip::processFull(std::span<float> left, std::span<float> right, std::span<float> gateEnvelope) noexcept
{
    gate.process(left, right, gateEnvelope);
    preEq.process(left, right);
    preShaper.process(left, right);
    postEq.process(left, right);
    postShaper.process(left, right);
    applyOutputGains(left, right);
}

void ChannelStrip::processPreChain(std::span<float> left, std::span<float> right, std::span<float> gateEnvelope,
                                   std::span<float> shaperGains, TapPoint tapPoint, std::span<float> tapLeft,
                                   std::span<float> tapRight) noexcept
{
    const bool tapFits = tapLeft.size() >= left.size() && tapRight.size() >= right.size();
    // Called after each stage, before the next one overwrites the block in place. `TapPoint::None`
    // matches none of the three calls, so nothing is copied then.
    const auto observe = [&](TapPoint point, MeterHistory::PreChannel channel) {
        if (analysis != nullptr)
            analysis->first.accumulatePeak(channel, left, right);
        if (point == tapPoint && tapFits) {
            std::ranges::copy(left, tapLeft.begin());
            std::ranges::copy(right, tapRight.begin());
        }
    };

    gate.process(left, right, gateEnvelope);
    observe(TapPoint::AfterGate, MeterHistory::PreGated);

    preEq.process(left, right);
    observe(TapPoint::AfterEq, MeterHistory::PreEqualised);
    if (analysis != nullptr)
        analysis->scopeA.push(left, right);

    // Cut to the block's length, so the trace below reads no stale gains from the tail of a longer
    // buffer.
    shaperGains = wholeBlock(shaperGains, left.size());
    preShaper.process(left, right, shaperGains);
    observe(TapPoint::AfterShaper, MeterHistory::PreShaped);
    if (analysis != nullptr)
        traceShaper(analysis->first, shaperGains);
}

void ChannelStrip::processPost(std::span<float> left, std::span<float> right, std::span<float> shaperGains) noexcept
{
    postEq.process(left, right);
    // The scope and this peak see the equalised signal ahead of the shaper; the second peak below
    // follows the shaper but still precedes pan and level.
    if (analysis != nullptr) {
        analysis->scopeB.push(left, right);
        analysis->second.accumulatePeak(MeterHistory::PostEqualised, left, right);
    }

    shaperGains = wholeBlock(shaperGains, left.size());
    postShaper.process(left, right, shaperGains);
    if (analysis != nullptr) {
        analysis->second.accumulatePeak(MeterHistory::PostShaped, left, right);
        traceShaper(analysis->second, shaperGains);
    }

    applyOutputGains(left, right);
}

ChannelStrip::State ChannelStrip::runningState() const noexcept
{
    // The order follows the members of `State`, with both EQs ahead of the shapers. The two EQs
    // have the same type, as do the shapers and the ramps, so a swap would still compile.
    return {gate.runningState(),
            preEq.runningState(),
            postEq.runningState(),
            preShaper.runningState(),
            postShaper.runningState(),
            leftOut,
            rightOut};
}

ChannelStrip::PreChainState ChannelStrip::preChainState() const noexcept
{
    return {gate.runningState(), preEq.runningState(), preShaper.runningState()};
}

ChannelStrip::PostChainState ChannelStrip::postChainState() const noexcept
{
    // `lastPeak` is included here but not in `runningState`, so two post states can differ by the
    // peak alone.
    return {postEq.runningState(), postShaper.runningState(), leftOut, rightOut, lastPeak};
}

} // namespace bt6::dsp
