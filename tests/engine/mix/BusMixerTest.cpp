#include "engine/mix/BusMixer.h"

#include "engine/Ramps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace bt6::engine {
namespace {

// The lanes play +0 while the original switch fades out: the block that ends the fade still carries the original,
// so the meter must hear it even though the lanes alone would leave the output silent.
TEST(BusMixer, TheBlockThatEndsTheOriginalFadeReachesTheMeter)
{
    constexpr double rate = 44100.0;
    constexpr int frames = 512; // longer than the 10 ms fade
    BusMixer mixer;
    mixer.prepare(rate, frames);
    GlobalParams params;
    params.original = true;
    mixer.configure(params);
    mixer.settle();

    std::vector<float> laneLeft(frames), laneRight(frames), inLeft(frames), inRight(frames);
    std::vector<float> outLeft(frames), outRight(frames);
    const auto runBlock = [&](float inputLevel) {
        std::ranges::fill(laneLeft, 0.0f);
        std::ranges::fill(laneRight, 0.0f);
        std::ranges::fill(inLeft, inputLevel);
        std::ranges::fill(inRight, inputLevel);
        core::PerLane<LaneFeed> feeds;
        for (auto& feed : feeds)
            feed = {{laneLeft, laneRight}, {inLeft, inRight}, true, true, 1.0f};
        mixer.mix(feeds, {{inLeft, inRight}, false}, false, BusSet{{outLeft, outRight}, {}});
    };
    for (int block = 0; block < 4; ++block)
        runBlock(0.1f);
    ASSERT_NEAR(mixer.peak(0), 0.1f, 1e-3f);

    params.original = false;
    mixer.configure(params);
    runBlock(0.9f);
    ASSERT_GT(outLeft.front(), 0.5f) << "the fade begins with the original";
    EXPECT_EQ(outLeft.back(), 0.0f);
    EXPECT_GT(mixer.peak(0), 0.5f);
    EXPECT_GT(mixer.peak(1), 0.5f);
}

constexpr double rate = 44100.0;
constexpr int blockFrames = 128;

/// One lane's rendered block and what the mixer makes of it, block by block.
struct LaneRig {
    BusMixer mixer;
    std::vector<float> left = std::vector<float>(blockFrames), right = std::vector<float>(blockFrames);
    std::vector<float> outLeft = std::vector<float>(blockFrames), outRight = std::vector<float>(blockFrames);
    std::vector<float> directLeft = std::vector<float>(blockFrames), directRight = std::vector<float>(blockFrames);
    std::vector<float> silence = std::vector<float>(blockFrames);
    std::vector<float> heard; ///< lane 0's direct output, all blocks

    explicit LaneRig(const GlobalParams& params)
    {
        mixer.prepare(rate, blockFrames);
        mixer.configure(params);
        mixer.settle();
    }

    /// Lane 0 plays `level` when it has an instrument; lane 1 stays active and says that it is +0, as the lane
    /// does whose voices are silent.
    void run(bool hasInstrument, float level, bool toldSilent)
    {
        std::ranges::fill(left, hasInstrument ? level : 0.0f);
        std::ranges::fill(right, hasInstrument ? level : 0.0f);
        std::vector<float> quietLeft(blockFrames), quietRight(blockFrames);
        core::PerLane<LaneFeed> feeds;
        feeds[0] = {{left, right}, {silence, silence}, hasInstrument, true, 1.0f, toldSilent && level == 0.0f};
        feeds[1] = {{quietLeft, quietRight}, {silence, silence}, true, true, 1.0f, toldSilent};
        core::PerLane<StereoSpan> direct;
        direct[0] = {directLeft, directRight};
        mixer.mix(feeds, {{silence, silence}, true}, false, BusSet{{outLeft, outRight}, direct});
        heard.insert(heard.end(), directLeft.begin(), directLeft.end());
    }
};

// A lane whose instrument goes while it sounds fades from its last sample, and the fade goes on into the next
// instrument's first blocks even when they are known to be +0.
TEST(BusMixer, ATailRingsOnIntoBlocksKnownSilent)
{
    for (const bool toldSilent : {false, true}) {
        LaneRig rig({});
        rig.run(true, 0.5f, toldSilent);
        rig.run(false, 0.0f, toldSilent);
        for (int block = 0; block < 3; ++block)
            rig.run(true, 0.0f, toldSilent);

        const int tailLength = framesIn(switchSeconds, rate);
        for (int frame = 0; frame < 4 * blockFrames; ++frame) {
            const float tail = frame < tailLength ? static_cast<float>(tailLength - frame) / tailLength * 0.5f : 0.0f;
            ASSERT_EQ(rig.heard[static_cast<std::size_t>(blockFrames + frame)], tail)
                << frame << ", told " << toldSilent;
        }
        EXPECT_EQ(rig.outLeft.back(), 0.0f);
    }
}

// What the mixer says that it left at +0 of a lane's rendered block, where the lane renders again, is what the block
// holds to the bit: through sound, a tail that it adds into blocks the lane said were +0, -0 from the lane, and +0
// that the lane did not say was +0.
TEST(BusMixer, SaysWhereItLeftALanesRenderedBlockAtPositiveZero)
{
    const auto holdsPositiveZero = [](std::span<const float> block) {
        return std::ranges::all_of(block, [](float x) { return std::bit_cast<std::uint32_t>(x) == 0; });
    };
    struct Step {
        bool hasInstrument;
        float level;
        bool toldSilent;
    };
    const std::vector<Step> steps{{true, 0.5f, false}, {false, 0.0f, true},  {true, 0.0f, true},
                                  {true, 0.0f, true},  {true, 0.0f, true},   {true, -0.0f, false},
                                  {true, 0.0f, false}, {true, 0.25f, false}, {true, 0.0f, true}};
    LaneRig rig({});
    std::vector<bool> known;
    for (const auto& step : steps) {
        rig.run(step.hasInstrument, step.level, step.toldSilent);
        const bool silent = rig.mixer.leftRenderSilent(0, {rig.left, rig.right});
        EXPECT_EQ(silent, holdsPositiveZero(rig.left) && holdsPositiveZero(rig.right)) << known.size();
        known.push_back(silent);
        EXPECT_FALSE(rig.mixer.leftRenderSilent(0, {rig.silence, rig.silence})) << "another block";
    }
    EXPECT_EQ(known, (std::vector<bool>{false, false, false, true, true, false, true, false, true}));
}

// A duck that another instance's hit starts runs on through blocks in which the lane has no instrument, so the lane
// is heard at the gain that the duck has reached when it gets one.
TEST(BusMixer, ALanesDuckRunsOnWhileItHasNoInstrument)
{
    GlobalParams params;
    params.duck = {.length = 6000.0f, .gain = 0.25f, .threshold = 0.0f};
    LaneRig rig(params);
    DuckEnvelope expected;
    expected.configure(params.duck, rate);

    rig.mixer.duck(10, 1.0f);
    expected.arm(10);
    constexpr int unheldBlocks = 20, heardBlocks = 60;
    for (int block = 0; block < unheldBlocks; ++block)
        rig.run(false, 0.0f, true);
    expected.advance(unheldBlocks * blockFrames);
    for (int block = 0; block < heardBlocks; ++block)
        rig.run(true, 1.0f, true);

    std::vector<float> ones(heardBlocks * blockFrames, 1.0f), onesRight = ones;
    expected.apply({ones, onesRight});
    const std::span heard = std::span(rig.heard).subspan(unheldBlocks * blockFrames);
    ASSERT_EQ(heard.front(), 0.25f) << "held at the floor";
    for (std::size_t frame = 0; frame < ones.size(); ++frame)
        ASSERT_EQ(heard[frame], ones[frame]) << frame;
    EXPECT_EQ(heard.back(), 1.0f) << "and back up";
}

// The main output that a block left at +0 is mixed into as it stands: every sample the same as in a main output that
// is cleared before each block, through sound, silence known and unknown, shorter and longer blocks and the original
// switched in and out over a quiet input.
TEST(BusMixer, MixesIntoTheZerosItLeftAsIntoAClearedOutput)
{
    struct Step {
        int frames;
        float level;
        bool toldSilent;
        float input;
        bool original;
    };
    const std::vector<Step> steps{
        {128, 0.5f, false, 0.0f, false}, {64, 0.0f, true, 0.0f, false},    {128, 0.0f, true, 0.0f, false},
        {128, 0.0f, false, 0.0f, false}, {100, 0.25f, false, 0.0f, false}, {128, 0.0f, true, 0.2f, true},
        {128, 0.0f, true, 0.2f, true},   {128, 0.0f, true, 0.2f, false},   {128, 0.0f, true, 0.0f, false},
        {128, 0.0f, true, 0.0f, false},  {128, 0.0f, true, 0.0f, false},   {128, 0.75f, false, 0.0f, false}};
    const auto render = [&](bool sameBuffer) {
        BusMixer mixer;
        mixer.prepare(rate, blockFrames);
        mixer.settle();
        std::vector<float> lane(blockFrames), quiet(blockFrames), input(blockFrames);
        std::array<std::vector<float>, 4> mains;
        mains.fill(std::vector<float>(blockFrames));
        std::vector<float> heard;
        for (std::size_t index = 0; index < steps.size(); ++index) {
            const auto& step = steps[index];
            GlobalParams params;
            params.original = step.original;
            mixer.configure(params);
            const auto frames = static_cast<std::size_t>(step.frames);
            std::ranges::fill(lane, step.level);
            std::ranges::fill(input, step.input);
            core::PerLane<LaneFeed> feeds;
            for (auto& feed : feeds)
                feed = {{std::span(quiet).first(frames), std::span(quiet).first(frames)},
                        {std::span(quiet).first(frames), std::span(quiet).first(frames)},
                        true,
                        true,
                        1.0f,
                        true};
            feeds[0].rendered = {std::span(lane).first(frames), std::span(lane).first(frames)};
            feeds[0].silent = step.toldSilent;
            auto& left = mains[sameBuffer ? 0 : index % 2 * 2];
            auto& right = mains[sameBuffer ? 1 : index % 2 * 2 + 1];
            const StereoSpan main{std::span(left).first(frames), std::span(right).first(frames)};
            const ConstStereoSpan dry{std::span(input).first(frames), std::span(input).first(frames)};
            mixer.mix(feeds, {dry, step.input == 0.0f}, false, BusSet{main, {}});
            heard.insert(heard.end(), main.left.begin(), main.left.end());
            heard.insert(heard.end(), main.right.begin(), main.right.end());
        }
        return heard;
    };
    const auto heard = render(true);
    EXPECT_GT(std::ranges::count_if(heard, [](float x) { return x > 0.0f && x < 0.2f; }), 128) << "the original";
    EXPECT_EQ(heard, render(false));
}

} // namespace
} // namespace bt6::engine
