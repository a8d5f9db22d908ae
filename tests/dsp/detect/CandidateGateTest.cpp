#include "dsp/detect/spectral/CandidateGate.h"

#include <gtest/gtest.h>

#include <optional>

namespace bt6::dsp {
namespace {

using enum CandidateClass;

struct Case {
    const char* what;
    CandidateGate::Evidence evidence;
    CandidateClass expected;
};

/// A gate that counts in milliseconds and has accepted a hit of level 0.5 at 0 ms, in a lane that reaches full scale.
CandidateGate gateAfterOneHit(bool learning)
{
    CandidateGate gate;
    gate.floor = 0.01f;
    gate.prepare(1000.0f);
    gate.learning = learning;
    gate.hear(0, 1.0f);
    gate.learn(0, 0.5f, 250000.0f, 2500000.0f);
    return gate;
}

TEST(CandidateGate, WithoutLearningGoesByFixedLimits)
{
    const Case cases[]{
        {"under the threshold", {0.005f, 1e6f, 900}, BelowFloor},
        {"soft and sharp", {0.05f, 20000, 900}, QuietButStrong},
        {"no onset to speak of", {0.05f, 800, 900}, TooWeak},
        {"early in the tail", {0.4f, 99000, 50}, Retrigger},
        {"strong enough later on", {0.4f, 51000, 200}, Accepted},
        {"weak later on", {0.4f, 49000, 200}, Retrigger},
        {"after the tail", {0.4f, 2000, 900}, Accepted},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gateAfterOneHit(false).judge(evidence).reason, expected) << what;
}

TEST(CandidateGate, AFloorThatFollowsTheLaneReachesDeeperForWhatStandsOutOfTheRingBeforeIt)
{
    // The lane's loudest reached full scale, in its first stroke and again 0.9 s before the candidate: its floor lies
    // at 0.126 (18 dB under), 0.112 (19 dB) out of a ring once the lane has been heard for 3 s. Out of a ring means
    // 6 dB over its peak, 5 dB where the lane's rings are noise (3,000 zero crossings a second; a tom's make 400).
    constexpr std::int64_t heardMs = 3900;
    constexpr float noisyRings = 3000.0f;
    constexpr float tonalRings = 400.0f;
    const auto judged = [](float floor, float peak, float ringBefore, std::int64_t atMs, float laneRingCrossings) {
        CandidateGate gate;
        gate.floor = floor;
        gate.prepare(1000.0f);
        gate.hear(0, 1.0f);
        gate.hear(atMs - 900, 1.0f);
        return gate
            .judge({.peak = peak,
                    .strength = 1e6f,
                    .position = atMs,
                    .ringBefore = ringBefore,
                    .laneRingCrossings = laneRingCrossings})
            .reason;
    };
    const struct {
        const char* what;
        float floor, peak, ringBefore;
        std::int64_t atMs;
        float laneRingCrossings;
        CandidateClass expected;
    } cases[]{
        {"6 dB out of the ring before it", defaultThreshold, 0.118f, 0.059f, heardMs, tonalRings, Accepted},
        {"out of the ring, the lane heard for 0.9 s", defaultThreshold, 0.118f, 0.059f, 900, tonalRings, BelowFloor},
        {"on a ring it hardly rises over", defaultThreshold, 0.118f, 0.1f, heardMs, tonalRings, BelowFloor},
        {"with no ring known", defaultThreshold, 0.118f, -1.0f, heardMs, tonalRings, BelowFloor},
        {"out of the ring but under 19 dB", defaultThreshold, 0.11f, 0.01f, heardMs, tonalRings, BelowFloor},
        {"5.2 dB out of a ring of tone", defaultThreshold, 0.118f, 0.065f, heardMs, tonalRings, BelowFloor},
        {"5.2 dB out of a ring of noise", defaultThreshold, 0.118f, 0.065f, heardMs, noisyRings, Accepted},
        {"5.2 dB out of the ring, the lane's rings not known", defaultThreshold, 0.118f, 0.065f, heardMs,
         CandidateGate::notKept, BelowFloor},
        {"4.8 dB out of a ring of noise", defaultThreshold, 0.118f, 0.068f, heardMs, noisyRings, BelowFloor},
        {"5.2 dB out of a ring of noise, the lane heard for 0.9 s", defaultThreshold, 0.118f, 0.065f, 900, noisyRings,
         BelowFloor},
        {"under a floor that the user set", 0.12f, 0.118f, 0.01f, heardMs, noisyRings, BelowFloor},
        {"over the user's floor", 0.11f, 0.118f, 0.1f, heardMs, tonalRings, Accepted},
        {"over the user's floor, the lane heard for 0.9 s", 0.11f, 0.118f, 0.1f, 900, tonalRings, Accepted},
    };
    for (const auto& [what, floor, peak, ringBefore, atMs, laneRingCrossings, expected] : cases)
        EXPECT_EQ(judged(floor, peak, ringBefore, atMs, laneRingCrossings), expected) << what;
}

TEST(CandidateGate, InATomsLanesPausesAFloorThatFollowsItLies12DbUnderItsLevel)
{
    // The lane's loudest reached full scale at 0 ms, a stroke that the lane played; its floor lies at 0.126 (18 dB
    // under), at 0.25 (12 dB) from 2.5 s after its last loud stroke (over 0.3 of its level) on.
    const auto judged = [](float floor, float peak, std::int64_t atMs, std::optional<float> laterLevel,
                           bool playsToms) {
        CandidateGate gate;
        gate.floor = floor;
        gate.prepare(1000.0f);
        gate.hear(0, 1.0f);
        gate.learn(0, 1.0f, 1e6f, 1e6f);
        if (laterLevel) {
            gate.hear(atMs - 1000, *laterLevel);
            gate.learn(atMs - 1000, *laterLevel, 1e6f, 1e6f);
        }
        return gate.judge({.peak = peak, .strength = 1e6f, .position = atMs, .playsToms = playsToms}).reason;
    };
    const struct {
        const char* what;
        float floor, peak;
        std::int64_t atMs;
        std::optional<float> laterLevel;
        CandidateClass expected;
        bool playsToms = true;
    } cases[]{
        {"14 dB under, 2.4 s after the loud stroke", defaultThreshold, 0.2f, 2400, {}, Accepted},
        {"14 dB under, 2.6 s after it", defaultThreshold, 0.2f, 2600, {}, BelowFloor},
        {"11 dB under, 2.6 s after it", defaultThreshold, 0.28f, 2600, {}, Accepted},
        {"14 dB under, 1 s after a stroke 10 dB under", defaultThreshold, 0.2f, 2600, 0.316f, Accepted},
        {"14 dB under, 1 s after a stroke 11 dB under", defaultThreshold, 0.2f, 2600, 0.28f, BelowFloor},
        {"over a floor that the user set, 2.6 s after it", 0.15f, 0.2f, 2600, {}, Accepted},
        {"14 dB under, 2.6 s after it, on a lane that plays no toms", defaultThreshold, 0.2f, 2600, {}, Accepted, false},
    };
    for (const auto& [what, floor, peak, atMs, laterLevel, expected, playsToms] : cases)
        EXPECT_EQ(judged(floor, peak, atMs, laterLevel, playsToms), expected) << what;
}

TEST(CandidateGate, ASoftBrushedStrokeRisingOutOfASnaresWiresReachesTheDeeperFloor)
{
    // Measured on a held-out kit's softest brushed snare take, 18.1 and 18.7 dB under the lane and 380 ms after a
    // louder stroke: it stands only 4.6 to 4.8 dB out of the wires before it, for it comes to its loudest past the
    // window its peak is read from, but rises 7.7 to 11 dB in the lane's own band, 12 to 14 dB over the last stroke's
    // decay, and brings from 2.5 kHz up 1.3 to 1.6 times the lane's strokes' share. Another drum's bleed on the wires
    // 18 to 19 dB down brings a fifth of it or less there; a wire's ripple does not rise so.
    CandidateGate::Evidence stroke{.peak = 0.118f, .strength = 1e6f, .position = 3900, .ringBefore = 0.068f};
    stroke.ringCrest = 3.0f;
    stroke.ringCrossingsPerSecond = 4000.0f;
    stroke.laneRingCrossings = 3000.0f;
    stroke.laneUpperShare = 0.6f;
    stroke.ownBandRise = 2.4f;
    stroke.riseOverRingDb = 12.0f;
    stroke.stickShare = 1.3f;
    const auto with = [&](auto change) {
        CandidateGate::Evidence evidence = stroke;
        change(evidence);
        return evidence;
    };
    const struct {
        const char* what;
        CandidateGate::Evidence evidence;
        std::int64_t heardMs;
        float floor;
        CandidateClass expected;
    } cases[]{
        {"the brushed stroke", stroke, 3900, defaultThreshold, Accepted},
        {"the lane heard for 0.9 s", stroke, 900, defaultThreshold, BelowFloor},
        {"under a floor that the user set", stroke, 3900, 0.12f, BelowFloor},
        {"bleed that brings little from 2.5 kHz up", with([](auto& e) { e.stickShare = 0.2f; }), 3900,
         defaultThreshold, BelowFloor},
        {"5 dB up in the lane's own band", with([](auto& e) { e.ownBandRise = 1.78f; }), 3900, defaultThreshold,
         BelowFloor},
        {"3 dB over the last stroke's decay", with([](auto& e) { e.riseOverRingDb = 3.0f; }), 3900, defaultThreshold,
         BelowFloor},
        {"on a ring of tone", with([](auto& e) { e.ringCrossingsPerSecond = 400.0f; }), 3900, defaultThreshold,
         BelowFloor},
        {"in a tom's lane", with([](auto& e) { e.laneUpperShare = 0.3f; }), 3900, defaultThreshold, BelowFloor},
    };
    for (const auto& [what, evidence, heardMs, floor, expected] : cases) {
        // The lane's loudest reached full scale in its first stroke and again 0.9 s before the candidate.
        CandidateGate gate;
        gate.floor = floor;
        gate.prepare(1000.0f);
        gate.hear(3900 - heardMs, 1.0f);
        gate.hear(3000, 1.0f);
        EXPECT_EQ(gate.judge(evidence).reason, expected) << what;
    }
}

TEST(CandidateGate, UntilTheLaneAcceptsAStrokeAnotherDrumsSpreadNeitherPlaysNorSetsItsLevel)
{
    // Counted in milliseconds; the candidate comes at 900 ms, what the lane heard before it 100 ms or 1.1 s before, at
    // a take's level (a tenth of full scale) or as bleed 40 dB under full scale.
    enum class Before { Nothing, Candidate, LongBefore, LongBeforeBleed, Stroke };
    const auto judged = [](float floor, float peak, bool addsAsLaneDrum, Before before) {
        CandidateGate gate;
        gate.floor = floor;
        gate.prepare(1000.0f);
        if (before == Before::Candidate)
            gate.hear(800, 0.0f);
        if (before == Before::LongBefore)
            gate.hear(-200, 0.1f, false);
        if (before == Before::LongBeforeBleed)
            gate.hear(-200, 0.01f, false);
        if (before == Before::Stroke) {
            gate.hear(0, 1.0f);
            gate.learn(0, 1.0f, 1e6f, 1e6f);
        }
        return gate.judge({.peak = peak, .strength = 1e6f, .position = 900, .addsAsLaneDrum = addsAsLaneDrum});
    };
    constexpr float bleed = 0.2f;
    const struct {
        const char* what;
        float floor;
        float peak;
        bool addsAsLaneDrum;
        Before before;
        CandidateClass expected;
        bool anotherDrumFirst;
    } cases[]{
        {"another drum's, heard first", defaultThreshold, bleed, false, Before::Nothing, BelowFloor, true},
        {"another drum's, 0.1 s after the lane's first", defaultThreshold, bleed, false, Before::Candidate, BelowFloor,
         true},
        {"the lane's drum's, heard first", defaultThreshold, bleed, true, Before::Nothing, Accepted, false},
        {"another drum's, heard first, a quarter of full scale: a take of that drum", defaultThreshold, 0.25f, false,
         Before::Nothing, Accepted, false},
        {"another drum's, after a stroke of the lane", defaultThreshold, bleed, false, Before::Stroke, Accepted, false},
        {"another drum's, 1.1 s after the lane's first, no stroke of its own since", defaultThreshold, bleed, false,
         Before::LongBefore, Accepted, false},
        {"another drum's, 1.1 s after the lane's first, which was bleed", defaultThreshold, bleed, false,
         Before::LongBeforeBleed, BelowFloor, true},
        {"the lane's drum's, 1.1 s after the lane's first, which was bleed", defaultThreshold, bleed, true,
         Before::LongBeforeBleed, Accepted, false},
        {"another drum's, heard first, over a floor that the user set", 0.1f, bleed, false, Before::Nothing, Accepted,
         false},
    };
    for (const auto& [what, floor, peak, addsAsLaneDrum, before, expected, anotherDrumFirst] : cases) {
        const CandidateGate::Verdict verdict = judged(floor, peak, addsAsLaneDrum, before);
        EXPECT_EQ(verdict.reason, expected) << what;
        EXPECT_EQ(verdict.anotherDrumFirst, anotherDrumFirst) << what;
    }
}

TEST(CandidateGate, WithLearningComparesSofterCandidatesWithEarlierHits)
{
    // At level 0.2, 15 % of the learned ratios are a strength of 6000 and a recent value of 60000.
    const Case cases[]{
        {"as sharp as the drum", {0.2f, 6100, 100, 6100}, Accepted},
        {"a ripple", {0.2f, 5900, 100, 5900}, Retrigger},
        {"the same once the hit is forgotten", {0.2f, 5900, 800, 5900}, Accepted},
        {"nearly as loud, so its later strength counts", {0.48f, 10, 100, 1000}, Accepted},
        {"nearly as loud but never strong", {0.48f, 10, 100, 999}, TooWeak},
        {"vouched for by its neighbours", {0.2f, 500, 100, 1000, 61000, true}, Accepted},
        {"neighbours not sharp enough", {0.2f, 500, 100, 1000, 59000, true}, Retrigger},
        {"neighbours, but no rise", {0.2f, 500, 100, 1000, 61000, false}, TooWeak},
        {"quiet", {0.047f, 70, 900, 70}, TooWeak},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gateAfterOneHit(true).judge(evidence).reason, expected) << what;

    const auto quietAndRising = gateAfterOneHit(true).judge({0.047f, 70, 900, 70, -1, false, true});
    EXPECT_TRUE(quietAndRising.accepted() && quietAndRising.retested);
}

TEST(CandidateGate, WithLearningHearsWhatRisesOverTheRingBeforeIt)
{
    // Positional: peak, strength, position, second, recent, the two level tests, ring before, strength at the peak.
    const Case cases[]{
        {"bleed on the tail, as sharp as it may be", {0.2f, 1e6f, 100, 1e6f, -1, false, false, 0.25f}, Retrigger},
        {"the same once the hit is forgotten", {0.2f, 1e6f, 900, 1e6f, -1, false, false, 0.25f}, Accepted},
        {"a ripple 6 dB over the ring", {0.2f, 5900, 100, 5900, -1, false, false, 0.1f}, Accepted},
        {"a ripple less than 6 dB over it", {0.2f, 5900, 100, 5900, -1, false, false, 0.11f}, Retrigger},
        {"as sharp as the drum, over the ring", {0.2f, 6100, 100, 6100, -1, false, false, 0.11f}, Accepted},
        {"as sharp as the drum at its peak", {0.2f, 5900, 100, 5900, -1, false, false, -1, 6100}, Accepted},
        {"a ripple at its peak", {0.2f, 6100, 100, 6100, -1, false, false, -1, 5900}, Retrigger},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gateAfterOneHit(true).judge(evidence).reason, expected) << what;

    // Without learning only the fixed limits count.
    EXPECT_EQ(gateAfterOneHit(false).judge({0.2f, 1e6f, 100, 1e6f, -1, false, false, 0.25f}).reason, Accepted);
}

TEST(CandidateGate, HearsAStrokeThatARingOfNoiseHidesUnderItsPeaks)
{
    // At level 0.2 the drum's own hits have a strength of 40000; a sixth of that or six times it is another drum's.
    const auto onRing = [](float strength, float crest, float crossingsPerSecond, float energyRise) {
        return CandidateGate::Evidence{.peak = 0.2f,
                                       .strength = strength,
                                       .position = 100,
                                       .second = strength,
                                       .ringBefore = 0.25f,
                                       .peakStrength = strength,
                                       .ringCrest = crest,
                                       .ringCrossingsPerSecond = crossingsPerSecond,
                                       .energyRise = energyRise};
    };
    const Case cases[]{
        {"a stroke on a hi-hat's ring", onRing(40000, 3.5f, 8000, 1.5f), Accepted},
        {"the same on a drum's tone", onRing(40000, 1.5f, 8000, 1.5f), Retrigger},
        {"the same on a low ring", onRing(40000, 3.5f, 300, 1.5f), Retrigger},
        {"noise that gains no energy", onRing(40000, 3.5f, 8000, 1.1f), Retrigger},
        {"a sharper drum's bleed", onRing(300000, 3.5f, 8000, 1.5f), Retrigger},
        {"a duller drum's bleed", onRing(5000, 3.5f, 8000, 1.5f), Retrigger},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gateAfterOneHit(true).judge(evidence).reason, expected) << what;
}

TEST(CandidateGate, TakesTheSwellOfADullDrumsRingForNoStroke)
{
    // A kick whose strokes are dull (a strength of 650 at level 0.9), rung 200 ms ago; its ring stands at 0.046 and
    // swells to 0.05 with a strength of 2239, as a real kick with a 2 s ring does 25 dB under its peak.
    CandidateGate gate;
    gate.floor = 0.01f;
    gate.prepare(1000.0f);
    gate.learning = true;
    gate.hear(0, 0.9f);
    gate.learn(0, 0.9f, 650.0f, CandidateGate::notKept);
    const auto swell = [](float ringBefore, float crest, float crossingsPerSecond) {
        return CandidateGate::Evidence{.peak = 0.05f,
                                       .strength = 1133,
                                       .position = 200,
                                       .second = 2395,
                                       .ringBefore = ringBefore,
                                       .peakStrength = 2239,
                                       .ringCrest = crest,
                                       .ringCrossingsPerSecond = crossingsPerSecond,
                                       .energyRise = 1.0f};
    };
    const Case cases[]{
        {"a swell less than 1 dB over the ring", swell(0.046f, 1.5f, 150), Retrigger},
        {"the same sound 1.2 dB over the ring", swell(0.0435f, 1.5f, 150), Accepted},
        {"the same on a ring of noise", swell(0.046f, 3.5f, 8000), Accepted},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gate.judge(evidence).reason, expected) << what;
}

TEST(CandidateGate, TakesASwellInsideAStrokeThatStillSoundsForNoStroke)
{
    // The hit of level 0.5 rang 60 ms ago and its ring still holds near its level, as a brushed snare's take does
    // before it swells again; the lane's strokes are known to sound on at 0.4 then.
    const auto swell = [](float peak, float ringBefore, float strokeGoesOnTo) {
        return CandidateGate::Evidence{.peak = peak,
                                       .strength = 1e6f * peak * peak,
                                       .position = 60,
                                       .second = 1e6f * peak * peak,
                                       .ringBefore = ringBefore,
                                       .strokeGoesOnTo = strokeGoesOnTo};
    };
    const Case cases[]{
        {"a swell of the stroke itself", swell(0.55f, 0.45f, 0.4f), Retrigger},
        {"the same where strokes fade", swell(0.55f, 0.45f, 0.1f), Accepted},
        {"the same before the lane's strokes are known", swell(0.55f, 0.45f, CandidateGate::notKept), Accepted},
        {"the same once the ring has faded", swell(0.55f, 0.35f, 0.4f), Accepted},
        {"a louder stroke on the held ring", swell(0.8f, 0.45f, 0.4f), Accepted},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gateAfterOneHit(true).judge(evidence).reason, expected) << what;
}

TEST(CandidateGate, TakesWhatAddsToARingOnlyLowDownForNoStroke)
{
    // A candidate at level 0.2, as sharp as the hit of level 0.5 that rang 100 ms ago, on a ring that comes near it.
    // `upperShare` is what it adds from 400 Hz up, as a share of what the lane's strokes add there.
    const auto onRing = [](float ringBefore, float upperShare) {
        return CandidateGate::Evidence{.peak = 0.2f,
                                       .strength = 40000,
                                       .position = 100,
                                       .second = 40000,
                                       .ringBefore = ringBefore,
                                       .upperShare = upperShare};
    };
    const Case cases[]{
        {"a kick's bleed on the ring", onRing(0.18f, 0.1f), Retrigger},
        {"the same 2.5 dB over the ring", onRing(0.15f, 0.1f), Retrigger},
        {"2.5 dB over the ring, adding a third of the lane's share up high", onRing(0.15f, 0.33f), Accepted},
        {"the kick's bleed 6 dB over the ring", onRing(0.1f, 0.1f), Accepted},
        {"a stroke on the ring", onRing(0.18f, 0.6f), Accepted},
        {"before the lane's bands are known", onRing(0.18f, CandidateGate::notKept), Accepted},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gateAfterOneHit(true).judge(evidence).reason, expected) << what;
}

TEST(CandidateGate, AStrokeHeardOnlyForItsFarRiseOverARingMustRiseAsAStickStrokeDoes)
{
    // As sharp as the drum's own strokes, 100 ms after the hit and well up in its own band: accepted unless only its
    // rise over the ring made it a candidate and it brings no stick's attack, nor stands 3.5 dB over where the hit,
    // a stick's, would itself sound by then.
    const auto candidate = [](bool mustRiseAsStroke, bool risesAsStroke,
                              float strokeGoesOnTo = CandidateGate::notKept) {
        return CandidateGate::Evidence{.peak = 0.2f,
                                       .strength = 6100,
                                       .position = 100,
                                       .second = 6100,
                                       .ownBandRise = 3.0f,
                                       .risesAsStroke = risesAsStroke,
                                       .upperShare = 0.8f,
                                       .mustRiseAsStroke = mustRiseAsStroke,
                                       .strokeGoesOnTo = strokeGoesOnTo,
                                       .struckWithStick = true};
    };
    const Case cases[]{
        {"a peak that the picker took", candidate(false, false), Accepted},
        {"a far rise with a stick's attack", candidate(true, true), Accepted},
        {"a far rise without one", candidate(true, false), Retrigger},
        {"the same 6 dB over where the hit sounds on", candidate(true, false, 0.1f), Accepted},
        {"the same 2 dB over it", candidate(true, false, 0.16f), Retrigger},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gateAfterOneHit(true).judge(evidence).reason, expected) << what;
}

TEST(CandidateGate, AStickStrokeUnderTheRingOfALouderOneIsAStrokeWhereTheLanesRingsAreNoise)
{
    // 100 ms after the hit, peaking under the ring before it but as sharp as the drum's own strokes; it rises 8 dB over
    // the ring's decay, 9.5 dB in its own band, 1.6 times in energy, and its attack steps 9 dB over the ring.
    const auto candidate = [](float ownBandRise, float attackStepDb, float laneRingCrossings) {
        return CandidateGate::Evidence{.peak = 0.2f,
                                       .strength = 6100,
                                       .position = 100,
                                       .second = 6100,
                                       .ringBefore = 0.25f,
                                       .energyRise = 1.6f,
                                       .ownBandRise = ownBandRise,
                                       .riseOverRingDb = 8.0f,
                                       .attackStepDb = attackStepDb,
                                       .laneRingCrossings = laneRingCrossings};
    };
    const Case cases[]{
        {"a stick's stroke on a snare's wires", candidate(3.0f, 9.0f, 3000.0f), Accepted},
        {"the same rise on a ring of tone", candidate(3.0f, 9.0f, 500.0f), Retrigger},
        {"a rise without an attack", candidate(3.0f, 3.0f, 3000.0f), Retrigger},
        {"an attack that the lane's own band hardly shows", candidate(1.5f, 9.0f, 3000.0f), Retrigger},
        {"nothing known of the attack", candidate(3.0f, CandidateGate::notKept, 3000.0f), Retrigger},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gateAfterOneHit(true).judge(evidence).reason, expected) << what;
}

TEST(CandidateGate, ATomStruckAgainOnItsRingIsVouchedForByItsPeakButTheRingsBeatIsNot)
{
    // 100 ms after the hit, barely over the ring before it, and 4.6 dB over the ring's decay; two hops after its peak
    // its strength has fallen under the least. At level 0.2 the drum's own strokes have a strength of 40000, and 6000
    // is 15 % of that.
    const auto onRing = [](float peakStrength, float second, float attackStepDb, float ringBefore = 0.19f) {
        return CandidateGate::Evidence{.peak = 0.2f,
                                       .strength = 500,
                                       .position = 100,
                                       .second = second,
                                       .ringBefore = ringBefore,
                                       .peakStrength = peakStrength,
                                       .riseOverRingDb = 4.6f,
                                       .attackStepDb = attackStepDb};
    };
    const Case cases[]{
        {"the drum struck again, as sharp at its peak as its strokes", onRing(40000, 1500, 1.0f), Accepted},
        {"two tones of the ring beating", onRing(3000, 2000, 1.0f), TooWeak},
        {"the same swell with a stick's attack", onRing(3000, 2000, 8.0f), Accepted},
        {"a stroke whose strength peaks after the hop taken for its peak", onRing(3000, 40000, 1.0f), Accepted},
        {"the dull swell 6 dB out of the ring", onRing(3000, 2000, 1.0f, 0.09f), Accepted},
        {"a peak too weak to vouch", onRing(900, 2000, 8.0f), TooWeak},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gateAfterOneHit(true).judge(evidence).reason, expected) << what;
}

TEST(CandidateGate, ASoftStrokeOverWhereTheLastOnesRingHasFallenToIsAStrokeInASticksOrASnaresLane)
{
    // 100 ms after the hit, peaking under the ring before it but as sharp as the drum's own strokes; the hit itself
    // would sound at 0.1 by now. `laneUpperShare` is the share of what the lane's strokes add from 400 Hz up. A ring of
    // noise, a snare's wires, crosses zero 3000 times a second, as the lane's rings do; a ring of tone 500 times.
    const auto candidate = [](float strokeGoesOnTo, float upperShare, bool struckWithStick, float laneUpperShare,
                              float ringCrossings = CandidateGate::notKept,
                              float ownBandRise = CandidateGate::notKept) {
        return CandidateGate::Evidence{.peak = 0.2f,
                                       .strength = 6100,
                                       .position = 100,
                                       .second = 6100,
                                       .ringBefore = 0.25f,
                                       .ringCrossingsPerSecond = ringCrossings,
                                       .ownBandRise = ownBandRise,
                                       .upperShare = upperShare,
                                       .laneRingCrossings = ringCrossings,
                                       .strokeGoesOnTo = strokeGoesOnTo,
                                       .struckWithStick = struckWithStick,
                                       .laneUpperShare = laneUpperShare};
    };
    const Case cases[]{
        {"a stick's stroke", candidate(0.1f, 0.8f, true, 0.5f), Accepted},
        {"a brushed snare's stroke", candidate(0.1f, 0.8f, false, 0.29f), Accepted},
        {"the sticks' bleed in a kick's lane", candidate(0.1f, 0.8f, false, 0.19f), Retrigger},
        {"too little over where the ring has fallen to", candidate(0.15f, 0.8f, true, 0.5f), Retrigger},
        {"3.1 dB over it on a snare's wires, 7 dB up in its own band",
         candidate(0.14f, 0.8f, true, 0.5f, 3000.0f, 2.2f), Accepted},
        {"the same on a ring of tone", candidate(0.14f, 0.8f, true, 0.5f, 500.0f, 2.2f), Retrigger},
        {"the same, 2 dB up in its own band", candidate(0.14f, 0.8f, true, 0.5f, 3000.0f, 1.25f), Retrigger},
        {"2.5 dB over it on a snare's wires", candidate(0.15f, 0.8f, true, 0.5f, 3000.0f, 2.2f), Retrigger},
        {"what adds mostly low down", candidate(0.1f, 0.4f, true, 0.5f), Retrigger},
        {"nothing known of the lane's strokes", candidate(0.1f, 0.8f, false, CandidateGate::notKept), Retrigger},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gateAfterOneHit(true).judge(evidence).reason, expected) << what;
}

TEST(CandidateGate, ASoftStrokeJustUnderASnaresWiresIsAStrokeWhereItRisesInItsOwnBandAndInEnergy)
{
    // 100 ms after the hit, under the ring of 0.25 before it and as sharp for its level as the drum's own strokes, with
    // no stick's attack; it rises 5.5 dB over the ring's decay. A snare's wires cross zero 3000 times a second, as the
    // lane's rings do; a ring of tone 500 times. `laneUpperShare` is the share of what the lane's strokes add from
    // 400 Hz up: a snare's half or more, a tom's less.
    const auto candidate = [](float peak, float ownBandRise, float energyRise, float crossings = 3000.0f,
                              float laneUpperShare = 0.5f) {
        return CandidateGate::Evidence{.peak = peak,
                                       .strength = 1.0e6f * peak * peak,
                                       .position = 100,
                                       .ringBefore = 0.25f,
                                       .ringCrossingsPerSecond = crossings,
                                       .energyRise = energyRise,
                                       .ownBandRise = ownBandRise,
                                       .riseOverRingDb = 5.5f,
                                       .upperShare = 0.9f,
                                       .attackStepDb = 3.0f,
                                       .laneRingCrossings = crossings,
                                       .laneUpperShare = laneUpperShare};
    };
    const Case cases[]{
        {"1.1 dB under the wires, 8 dB up in its own band, an RMS 1.4 times theirs", candidate(0.22f, 2.5f, 1.4f),
         Accepted},
        {"the same on a ring of tone", candidate(0.22f, 2.5f, 1.4f, 500.0f), Retrigger},
        {"the same in a tom's lane", candidate(0.22f, 2.5f, 1.4f, 3000.0f, 0.3f), Retrigger},
        {"3 dB up in its own band", candidate(0.22f, 1.4f, 1.4f), Retrigger},
        {"an RMS 1.1 times the wires'", candidate(0.22f, 2.5f, 1.1f), Retrigger},
        {"3 dB under the wires", candidate(0.177f, 2.5f, 1.4f), Retrigger},
    };
    for (const auto& [what, evidence, expected] : cases)
        EXPECT_EQ(gateAfterOneHit(true).judge(evidence).reason, expected) << what;
}

} // namespace
} // namespace bt6::dsp
