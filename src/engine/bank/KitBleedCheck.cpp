#include "engine/bank/KitBleedCheck.h"

#include "engine/bank/ArticulationClassifier.h"

#include <cmath>
#include <utility>

namespace bt6::engine {
namespace {

constexpr double keptSeconds = 0.3;
constexpr double peakSeconds = 0.02;
constexpr std::int64_t fewestBins = 8;

bool mayBeBleed(const HitRecord& hit) noexcept
{
    return hit.velocity < CrossLaneState::bleedVelocityLimit && !hit.mapUsesWindow && !hit.windowFlag;
}

} // namespace

void KitBleedCheck::prepare(double sampleRate)
{
    const auto bins = static_cast<std::int64_t>(std::ceil(sampleRate * keptSeconds / CrossLaneState::binLength)) + 2;
    levels.prepare(sampleRate, std::max(fewestBins, bins));
    peakFrames = std::llround(peakSeconds * sampleRate);
    reset();
}

void KitBleedCheck::reset() noexcept
{
    levels.reset();
    held = {};
}

std::int64_t KitBleedCheck::positionOf(int lane, const HitRecord& hit) const noexcept
{
    return measurePosition(hit, allLanes[lane].history().grid()) + laneToKit;
}

void KitBleedCheck::record(const LaneInputSet& inputs, std::int64_t segmentStart) noexcept
{
    levels.beginBlock(inputs.frames);
    laneToKit = levels.blockStart() - segmentStart;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        levels.recordPeaks(lane, inputs.laneIn[lane].left, inputs.laneIn[lane].right);
        // A hit starts a look-ahead after its stroke, or where its own sample's onset lands on it, so a tom may start
        // a block or more after a soft kick under it: it counts from the block it is measured in.
        for (const auto& measured : allLanes[lane].measuredHits())
            levels.recordHit(lane, positionOf(lane, measured.hit));
        for (const auto& hit : allLanes[lane].hits.all())
            levels.recordHit(lane, positionOf(lane, hit));
    }
}

void KitBleedCheck::checkKitBleed() noexcept
{
    // A lane measures its hits well before they are due, so what it may still report lies beyond the audio it has
    // heard, which is the whole segment: a block longer than the look-ahead holds back no hit that a shorter one would
    // play at once, and a shorter one lets through no hit that a longer one would find to be bleed.
    for (int lane = 0; lane < core::laneCount; ++lane)
        levels.raiseLastHit(lane, levels.blockEnd());
    for (int lane = 0; lane < core::laneCount; ++lane)
        checkLane(lane);
}

CrossLaneState::Bleed KitBleedCheck::judge(int lane, const HitRecord& hit) const noexcept
{
    if (!mayBeBleed(hit))
        return CrossLaneState::Bleed::No;
    const auto position = positionOf(lane, hit);
    return levels
        .checkBleed({.lane = lane,
                     .position = position,
                     .level = hit.level,
                     .ownPeak = levels.peakInRange(lane, position, position + peakFrames + 1),
                     .velocity = hit.velocity})
        .bleed;
}

void KitBleedCheck::checkLane(int lane) noexcept
{
    auto& hits = allLanes[lane].hits;
    if (auto hit = std::exchange(held[lane], std::nullopt); hit && allLanes[lane].hasInstrument()) {
        hit->blockOffset = 0;
        hit->heldOnce = true;
        hits.insertHit(*hit);
    }

    hits.cancelIf([&](const HitRecord& hit) {
        const bool isBleed = judge(lane, hit) == CrossLaneState::Bleed::Yes;
        if (isBleed && hit.mapPos >= 0 && hit.origin != HitOrigin::PreMapped)
            suppressed.push(SuppressionMark{hit.mapPos, static_cast<std::uint8_t>(lane)});
        return isBleed;
    });
    hits.holdIf([&](const HitRecord& hit) {
        if (!held[lane] && !hit.heldOnce && judge(lane, hit) == CrossLaneState::Bleed::Undecided) {
            held[lane] = hit;
            return true;
        }
        levels.recordLevel(lane, levels.peakAround(lane, positionOf(lane, hit)));
        return false;
    });
}

} // namespace bt6::engine
