/*
 * Checks when a hit on one lane is judged to be the sound of another lane. The shared helper
 * records one block with a single peak, and the tests then add hits or levels to that state and
 * ask again about a candidate. Call order matters, because later verdicts build on what was
 * recorded before them.
 */
#include "dsp/detect/CrossLaneState.h"

#include <gtest/gtest.h>

namespace bt6::engine {
namespace {

using Bleed = CrossLaneState::Bleed;

constexpr std::int64_t moment = 2000;

/// One block of 4096 samples at 48 kHz in which `lane` peaks at 0.5.
CrossLaneState withPeakOn(core::Lane lane)
{
    CrossLaneState state;
    state.prepare(48000.0, 32);
    std::vector<float> block(4096);
    // The sample is negative while a source peak of +0.5 is expected, so magnitude is what counts.
    // It lies about 2 ms after the candidate.
    block[moment + 100] = -0.5f;
    state.beginBlock(4096);
    state.recordPeaks(lane, block, block);
    return state;
}

TEST(CrossLaneState, SoftKickAtATomHitIsBleed)
{
    CrossLaneState::Candidate kick{.lane = core::Lane::Kick, .position = moment, .level = 0.1f, .ownPeak = 0.1f};
    auto state = withPeakOn(core::Lane::Toms);
    // At 48 kHz 6 ms are 288 samples: this hit is one sample too far away, while the one recorded
    // at +288 below counts.
    state.recordHit(core::Lane::Toms, moment - 289);
    EXPECT_EQ(state.checkBleed(kick).bleed, Bleed::No);
    state.raiseLastHit(core::Lane::Toms, moment + 287);
    EXPECT_EQ(state.checkBleed(kick).bleed, Bleed::Undecided);

    state.recordHit(core::Lane::Toms, moment + 288);
    const auto finding = state.checkBleed(kick);
    EXPECT_EQ(finding.bleed, Bleed::Yes);
    EXPECT_EQ(finding.sourceLane, core::Lane::Toms);
    EXPECT_EQ(finding.sourcePeak, 0.5f);

    for (const auto& [field, value] : {std::pair{&CrossLaneState::Candidate::level, 0.17f},
                                       {&CrossLaneState::Candidate::ownPeak, 0.61f},
                                       {&CrossLaneState::Candidate::velocity, 0.45f}}) {
        auto louder = kick;
        louder.*field = value;
        EXPECT_EQ(state.checkBleed(louder).bleed, Bleed::No) << value;
    }
}

TEST(CrossLaneState, SourceAboveItsMedianNeedsNoHit)
{
    const CrossLaneState::Candidate ride{.lane = core::Lane::Ride, .position = moment, .level = 0.1f};
    auto state = withPeakOn(core::Lane::Hat);
    state.recordLevel(core::Lane::Hat, 0.9f);
    state.recordLevel(core::Lane::Hat, 0.2f);
    EXPECT_EQ(state.checkBleed(ride).bleed, Bleed::No);
    // The median of 0.9, 0.2 and 0.4 is 0.4, which the 0.5 peak exceeds; the midpoint of the first
    // two, 0.55, was above it.
    state.recordLevel(core::Lane::Hat, 0.4f);
    EXPECT_EQ(state.checkBleed(ride).bleed, Bleed::Yes);
}

TEST(CrossLaneState, KickCountsForTheSnareOnlyThroughItsGate)
{
    auto state = withPeakOn(core::Lane::Kick);
    state.recordHit(core::Lane::Kick, moment - 900);
    // The 0.5 peak clears a gate of 0.3 but not one of 0.55, and with a negative gate the kick
    // does not count.
    for (const auto& [gate, expected] : {std::pair{-1.0f, Bleed::No}, {0.3f, Bleed::Yes}, {0.55f, Bleed::No}})
        EXPECT_EQ(state.checkBleed({core::Lane::Snare, moment, 0.1f, 0.1f, gate}).bleed, expected) << gate;
}

TEST(CrossLaneState, OldPeaksDoNotReappearWhenTheRingWraps)
{
    auto state = withPeakOn(core::Lane::Hat);
    state.beginBlock(100000);
    state.beginBlock(10);
    state.recordPeaks(core::Lane::Hat, {}, {});
    EXPECT_EQ(state.peakInRange(core::Lane::Hat, 0, state.blockEnd()), 0.0f);
}

} // namespace
} // namespace bt6::engine
