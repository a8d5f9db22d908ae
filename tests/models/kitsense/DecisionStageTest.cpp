/*
 * Feeds the decision stage, its evidence features and the level tracker with hand-made input. The
 * decision tests share one helper that expands a few peaks into a frame-by-frame run and returns
 * the decisions as a short string. The string tells hits reported straight from the onset
 * probabilities from those released later on the trees' rating. The classes under test carry state
 * from frame to frame, so the order of input is part of each case.
 */
#include "models/decision/DecisionStage.h"
#include "models/ModelFixtures.h"
#include "models/decision/LevelRatioTracker.h"

#include <gtest/gtest.h>

namespace bt6::kitsense {
namespace {

// With one threshold for the six stems, 0.9 is a sure hit in the cases below and 0.4 a weak one.
constexpr StemValues thresholds{0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f};
constexpr int kick = 0, snare = 1;

/// The onset network's probability for a stem at a frame; all else is 0.
struct Peak {
    int frame;
    int stem;
    float probability;
};

/// Lists the decisions as "frame" for the network's own and "frame*" for added ones, "frame+" when a close repeat.
std::string decide(double rating, const std::vector<Peak>& peaks, bool mayOverrule = true)
{
    const auto set = kitmodels::KitModelSet::parse(weights::modelSetSection(test::levelModelSet(rating)));
    DecisionStage stage(*set, thresholds, {});
    LevelFlags flags;
    flags.fill(mayOverrule);

    std::string log;
    // The list must be non-empty and end with its latest peak, which sets the length of the run.
    // The frames after it leave room for an added decision, which arrives four frames after its
    // hit.
    for (int frame = 0; frame < peaks.back().frame + 10; ++frame) {
        StemValues onsets{};
        for (const Peak& peak : peaks)
            if (peak.frame == frame)
                onsets[peak.stem] = peak.probability;
        for (const Decision& decision : stage.step(onsets, {}, flags)) {
            EXPECT_EQ(frame - decision.frame, decision.directStem ? 1 : 4);
            log += std::to_string(decision.frame) + (decision.directStem ? " " : decision.closeRepeat ? "+ " : "* ");
        }
    }
    return log;
}

TEST(DecisionStage, AddsWeakHitsThatTheTreesRateWell)
{
    const std::vector<Peak> weakKick{{10, kick, 0.4f}};
    EXPECT_EQ(decide(0.9, weakKick), "10* ");
    EXPECT_EQ(decide(0.7, weakKick), "") << "a kick needs a rating of 0.8";
    EXPECT_EQ(decide(0.7, {{10, hatStem, 0.4f}}), "10* ");
    EXPECT_EQ(decide(0.9, weakKick, false), "");
    EXPECT_EQ(decide(0.9, {{10, kick, 0.1f}}), "") << "no peak of evidence";
    EXPECT_EQ(decide(0.9, {{10, snare, 0.4f}}), "") << "the frame network has heard no snare";
    EXPECT_EQ(decide(0.9, {{10, tomsStem, 0.25f}}), "") << "toms need a probability of 0.3";
    EXPECT_EQ(decide(0.9, {{10, crashStem, 0.25f}}), "10* ");
}

TEST(DecisionStage, NeverReportsOneHitTwice)
{
    EXPECT_EQ(decide(0.9, {{10, kick, 0.9f}}), "10 ");
    // A direct report leaves one frame after its peak and an added one after four. The kick at 12
    // is therefore out at 13, before the one at 10 falls due at 14, and replaces it.
    EXPECT_EQ(decide(0.9, {{10, kick, 0.4f}, {12, kick, 0.9f}}), "12 ") << "the held hit is superseded";
    EXPECT_EQ(decide(0.9, {{10, kick, 0.4f}, {13, kick, 0.9f}}), "10* 13* ") << "the candidate is left to the trees";
    EXPECT_EQ(decide(0.9, {{10, kick, 0.4f}, {14, kick, 0.9f}}), "10* 14 ");
    EXPECT_EQ(decide(0.9, {{10, kick, 0.9f}, {13, kick, 0.4f}}), "10 ");
    EXPECT_EQ(decide(0.9, {{10, rideStem, 0.9f}, {10, crashStem, 0.8f}}), "10 10 ");
}

TEST(DecisionStage, LeavesSparseHitsToTreesThatHaveProvedReliable)
{
    std::vector<Peak> hats;
    for (int hit = 1; hit <= 18; ++hit)
        hats.push_back({hit * 30, hatStem, 0.9f});
    // Hits lie 30 frames apart, so the sixteenth is at 480. From 510 on the direct report is held
    // back and the trees decide.
    EXPECT_TRUE(decide(0.9, hats).ends_with(" 480 510+ 540+ ")) << "after sixteen good marks";
    EXPECT_TRUE(decide(0.55, hats).ends_with(" 450 480 ")) << "absorbed, and rated too low to be released";
    EXPECT_TRUE(decide(0.4, hats).ends_with(" 480 510 540 "));
    EXPECT_TRUE(decide(0.9, hats, false).ends_with(" 480 510 540 "));
}

TEST(FrameEvidence, DescribesAPeakAndItsPast)
{
    FrameEvidence evidence(thresholds, {});
    for (int frame = 0; frame <= 100; ++frame) {
        StemValues onsets{};
        onsets[kick] = frame == 60 || frame == 90 ? 0.975f : frame == 99 ? 0.78f : 0.0f;
        onsets[snare] = frame == 97 ? 0.61f : 0.0f;
        onsets[rideStem] = onsets[crashStem] = frame == 85 ? 0.8f : 0.0f;
        // The third frame value grows by 0.009 a frame: 0.891 at the peak in frame 99, 0.9 one
        // frame later. This makes the features of the peak itself differ from those of its
        // surroundings.
        evidence.add(onsets, {0.0f, 0.0f, 0.009f * static_cast<float>(frame), 0.0f, 0.0f});
    }

    const kitmodels::HitFeatures expected{0.78f, 0,     0,     0, 0, 0, 0, 0, 0.891f, 0, 0, // the frame
                                          0.78f, 0.61f, 0,     0, 0, 0, 0, 0, 0.9f,   0, 0, // the highest nearby
                                          1.5f,  1.0f,  0.99f,                              // the last ten seconds
                                          1,     1,     1,     0, 0, 2, 5, 9};              // peaks
    const auto features = evidence.features(kickClass);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(features[i], expected[i], 1e-6) << i;
}

TEST(LevelRatioTracker, ClearsEachClassAtItsOwnLevelAfterTwoSeconds)
{
    LevelRatioTracker tracker;
    const auto feed = [&](double unassignedDb, int tenths) {
        const test::Signal mix(4410, 0.5f),
            unassigned(4410, static_cast<float>(0.5 * std::pow(10.0, unassignedDb / 20)));
        for (int i = 0; i < tenths; ++i)
            tracker.update(mix, unassigned);
        return tracker.flags();
    };
    // The three feeds share one tracker. After 19 tenths the flags still stand, and one more tenth
    // completes the two seconds. At -5.8 dB the second flag comes back while the third and fourth
    // stay cleared.
    EXPECT_EQ(feed(-3.0, 19), (LevelFlags{true, true, true, true, true}));
    EXPECT_EQ(feed(-3.0, 1), (LevelFlags{true, false, false, false, true}));
    EXPECT_EQ(feed(-5.8, 400), (LevelFlags{true, true, false, false, true}));
}

} // namespace
} // namespace bt6::kitsense
