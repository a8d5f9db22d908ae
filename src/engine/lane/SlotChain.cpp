/*
 * Gives one stack slot its own settings, sample choice and start times for hits that the lane has
 * found. Both confirm methods set a start and submit the hit to the chain's scheduler; collectDue
 * later moves what starts in the segment into `due`, and render plays that list through the slot's
 * level ramp. A hit that merely follows the lane's own may leave a probe behind, which runProbes
 * uses to settle the polarity once a window is at hand. Probes and remembered picks hold sample
 * ids, so they are dropped with the instrument and at a jump.
 */
#include "engine/lane/SlotChain.h"

#include "engine/Ramps.h"

#include <cmath>
#include <ranges>
#include <utility>

namespace bt6::engine {
namespace {

/// The lanes' own chains draw from the streams 0 to 5.
constexpr std::uint64_t firstSlotStream = 101;

// A slot bound to a class keeps the lane's settings apart from its articulation, which is at least
// 1, so class index 0 also gives 1. A slot that is not present gets the lane's settings unchanged.
DetectParams settingsOf(const SlotParams& slot, DetectParams params) noexcept
{
    if (slot.classKind != SlotClass::None) {
        params.splitRecord = {};
        params.articulation = std::max<int>(1, slot.classIndex);
        return params;
    }
    if (!slot.present)
        return params;

    // Without a table of its own, the slot resets only the first instrument gain to 1; the others
    // stay as the lane has them.
    params.noLayerTable = !slot.hasLayerTable;
    if (slot.hasLayerTable)
        params.instrumentLayerGains = slot.instrumentLayerGains;
    else
        params.instrumentLayerGains.front() = 1.0f;
    std::ranges::copy(slot.layerGain, params.layerGain.begin());
    params.envAttackMs = params.envHoldMs = params.envReleaseMs = -1.0f;
    params.layerCurve = slot.layerCurve;
    params.velocityCurve = slot.layerCurve.front();
    params.layerEnvAttackMs = slot.envAttackMs;
    params.layerEnvHoldMs = slot.envHoldMs;
    params.layerEnvReleaseMs = slot.envReleaseMs;
    params.dynWindowLo = slot.dynWindowLo;
    params.dynWindowHi = slot.dynWindowHi;
    params.dynInputLo = slot.dynInputLo;
    params.dynInputHi = slot.dynInputHi;
    // With pitch off, the lane's pitch and speed ratios stay in force.
    if (slot.pitchOn) {
        params.pitchRatio = slot.pitchRatio;
        params.speedRatio = slot.speedRatio;
    }
    return params;
}

} // namespace

void SlotChain::prepare(const DetectorConfig& config, std::uint64_t laneSeed, int slotIndex, SampleStreamer* streamer)
{
    this->slotIndex = slotIndex;
    // Slot 0 draws from stream 101 and slot 3 from 104, so no slot repeats the random choices of a
    // lane's own chain.
    chain.prepare(config, seededPicker(laneSeed, firstSlotStream + static_cast<std::uint64_t>(slotIndex)), streamer);
    level = restingRamp(1.0f, config.sampleRate);
    levelSnaps = true;
    reset();
}

void SlotChain::setInstrument(const Instrument* instrument, detect::Al6& learned) noexcept
{
    // Must be read before the chain takes the new instrument. A slot that was empty starts at its
    // set level instead of gliding there from an old one, and a snap still pending is kept.
    levelSnaps = levelSnaps || chain.instrument() == nullptr;
    chain.setInstrument(instrument, learned);
    probes.clear();
    recentPicks.clear();
}

void SlotChain::applySettings(const DetectParams& lane, const SlotParams& slot) noexcept
{
    slotParams = slot;
    if (std::exchange(levelSnaps, false))
        level.snapTo(slot.level);
    level.setTarget(slot.level);
    chain.applySettings(settingsOf(slot, lane));
}

void SlotChain::reset() noexcept
{
    chain.scheduler.clear();
    jump();
}

void SlotChain::jump() noexcept
{
    chain.jump();
    probes.clear();
    recentPicks.clear();
}

bool SlotChain::admitsVelocity(float velocity) const noexcept
{
    // Rounds to the nearest step before comparing, and both limits are included: if the maximum is
    // 127, a velocity of 0.5 gives 63.5 and counts as 64.
    const auto midiVelocity = std::lround(std::clamp(velocity, 0.0f, 1.0f) * maxMidiVelocity);
    return midiVelocity >= slotParams.velLo && midiVelocity <= slotParams.velHi;
}

// A route of 0 means no restriction, so such a slot also takes hits that have no zone.
bool SlotChain::admitsZone(int zone) const noexcept
{
    return slotParams.route == 0 || (slotParams.route & zoneBit(zone)) != 0;
}

void SlotChain::confirmMeasured(HitRecord hit, std::span<const float> window, std::int64_t startFloor,
                                bool fullLookahead, std::span<const float> reach, int trackedOnset) noexcept
{
    chain.align(hit, window, {}, reach, trackedOnset);
    if (fullLookahead)
        hit.playPos = chain.scheduler.startWithBudget(hit);
    // Comes last, so that the floor also holds for the start worked out from the full look-ahead.
    startNoEarlierThan(hit, startFloor);
    chain.scheduler.submit(hit);
}

void SlotChain::confirmFollowing(HitRecord hit, const HitRecord& lead, std::int64_t start,
                                 std::int64_t probePos) noexcept
{
    // The lead's transient sounds at its start, less what is trimmed, plus its onset. With start
    // 1000, trim 20 and onset 100 that is 1080, so a sample with its onset at 60 starts at 1020.
    // One with a later onset than the lead leaves room for would begin before `start`, which the
    // next line prevents.
    hit.playPos = start - std::max(lead.startTrim, 0) + lead.sampleOnset - chain.sampleOnset(hit.pick.sampleId);
    startNoEarlierThan(hit, start);
    hit.alignedPos = hit.playPos;
    hit.match.fraction = lead.match.fraction;
    if (chain.probePending() && !hit.noProbe)
        probes.pushDroppingOldest({hit.hitPos, probePos, hit.pick.sampleId});
    chain.scheduler.submit(hit);
}

void SlotChain::runProbes(std::span<const OnsetRecord> onsets, DetectHistory& history) noexcept
{
    if (!chain.probePending())
        return;
    // A probe whose window decided nothing is dropped, so that it is not asked again.
    const auto& grid = history.grid();
    // Settles at most one probe in a call, as erasing it ends the walk over the list. Onsets of
    // this segment that fall close enough to a probe's hit come first.
    for (const auto& onset : onsets)
        for (const auto& probe : probes)
            if (std::abs(probe.hitPos - grid.positionInWindow(onset.position, onset.onsetIndex)) <=
                grid.onsetTolerance()) {
                chain.probePolarity(onset.window, probe.sampleId, onset.position);
                return probes.erase(&probe);
            }
    // Otherwise a probe waits here until the history holds its window. One with position -1 has no
    // such window and can be settled only by an onset above.
    for (const auto& probe : probes)
        if (probe.probePos >= 0 && history.holdsWindow(probe.probePos)) {
            chain.probePolarity(history.historyWindow(probe.probePos), probe.sampleId, probe.probePos);
            return probes.erase(&probe);
        }
}

void SlotChain::collectDue(const ScanBlock& block) noexcept
{
    // Starts the list afresh, so playNow has to come after this in a segment or its hits are lost.
    due.clear();
    for (const auto& hit : chain.collectDue(block.start, block.frames))
        due.push(hit);
}

void SlotChain::render(std::int64_t blockStart, StereoSpan scratch, StereoSpan out) noexcept
{
    chain.renderVoices(due, blockStart, scratch);
    // Applied in `scratch`, so that the ramp touches this slot's voices alone and not what `out`
    // already holds.
    applyRamp(level, scratch);
    out.add(scratch);
}

// Newest first, and both positions must agree. A remembered pick without a sample also gives 0.
int SlotChain::pickFor(const HitRecord& hit) const noexcept
{
    for (const auto& pick : recentPicks | std::views::reverse)
        if (pick.hitPos == hit.hitPos && pick.mapPos == hit.mapPos)
            return pick.sampleId;
    return 0;
}

} // namespace bt6::engine
