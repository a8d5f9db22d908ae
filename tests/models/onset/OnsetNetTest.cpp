/*
 * Tests the onset network from its stored section to the hits picked from its output. Checkpoints
 * are made in memory, some with random weights for comparison with a NumPy reference and some with
 * a simple net whose response to a burst is known. Planes of input go through a runner in blocks,
 * and the tests look either at the frames it reports to a listener or at its list of hits. The
 * rest damage the section's header or bytes and expect an error number.
 */
#include "dsp/math/Rng.h"
#include "models/ModelFixtures.h"
#include "models/onset/OnsetNetRunner.h"
#include "support/AllocationGuard.h"
#include "weights/OnsetModels.h"
#include "weights/SeparatorModels.h"

#include <gtest/gtest.h>

namespace bt6::kitsense {
namespace {

using namespace test;

// The peak threshold of each of the six stems.
constexpr StemValues halfway{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};

weights::Checkpoint randomNet(std::vector<int> lookahead)
{
    auto network = weights::blankOnsetNet(
        {.projWidth = 21, .hiddenWidth = 18, .convChannels = {5, 6, 3}, .streaming = true, .convLookahead = lookahead});
    // The lookahead is a setting stored as a tensor among the weights. It is taken out before the
    // noise is added and put back after, or its whole frame counts would be lost.
    auto kept = network.extract(weights::onsetSetting::convLookahead);
    weights::perturb(network, 7);
    network.insert(std::move(kept));
    return network;
}

// Flattens frames into the reference's order: six probabilities, six velocities, six offsets and
// the hat value, 19 numbers a frame.
struct FrameRecorder final : OnsetNetRunner::FrameListener {
    void onFrame(const OnsetFrame& frame) noexcept override
    {
        // Priming runs frames through the net before the input starts; they have no counterpart in
        // the reference.
        if (frame.index < primingFrames)
            return;
        for (const StemValues& head : {frame.probabilities, frame.velocities, frame.offsets})
            values.insert(values.end(), head.begin(), head.end());
        // This may run under an allocation guard, so whoever owns the recorder reserves `values`
        // first.
        values.push_back(frame.hatValue);
    }

    Signal values;
};

/// `planes` holds the eight planes one after another.
void pushAll(OnsetNetRunner& runner, const Signal& planes, int block, FrameRecorder* recorder = nullptr)
{
    const int length = static_cast<int>(planes.size()) / planeCount;
    for (int at = 0; at < length; at += block) {
        const float* pointers[planeCount];
        // Each pointer goes to the same moment in its own plane.
        for (int plane = 0; plane < planeCount; ++plane)
            pointers[plane] = &planes[plane * length + at];
        // The last block may be short: 30000 samples in blocks of 441 end with one of 12.
        runner.push(pointers, std::min(block, length - at), recorder);
    }
}

/// The stems of the hits that a primed runner picks in `planes`, in order.
std::vector<int> stemsOfHits(const OnsetNet& net, const Signal& planes, int block)
{
    OnsetNetRunner runner(net, halfway);
    runner.prime();
    pushAll(runner, planes, block);
    std::vector<int> stems;
    for (const OnsetHit& hit : runner.hits())
        stems.push_back(hit.stem);
    return stems;
}

// Priming runs the net once, so an error that appears only when it is used is caught as well as
// one from reading the section.
int errorOf(const fmt::Bytes& section)
{
    return modelErrorOf([&] {
        const OnsetNet net(section);
        OnsetNetRunner(net, halfway).prime();
    });
}

TEST(OnsetNetRunner, MatchesNumPyAtAnyBlockSize)
{
    constexpr int length = 30000;
    const Signal planes = restlessNoise(planeCount * length, 1);
    // One frame of lookahead in the middle layer raises the latency from 1465 to 1906 samples,
    // that is by 441.
    for (const auto& [lookahead, latency] : {std::pair{std::vector{0, 0, 0}, 1465}, {{0, 1, 0}, 1906}}) {
        const auto checkpoint = randomNet(lookahead);
        const Signal expected = runReference("onset", checkpoint, {planeCount, length}, planes).values;

        const OnsetNet net(weights::onsetSection(checkpoint));
        OnsetNetRunner primed(net, halfway);
        primed.prime();
        EXPECT_EQ(primed.latencySamples(), latency);

        // The copy gives the runner its buffers before the guard starts. Assigning `primed` again
        // inside the loop brings back the primed state for each block size, and must do so without
        // allocating.
        OnsetNetRunner runner = primed;
        for (const int block : {64, 441, 8192, length}) {
            FrameRecorder recorder;
            // Twice the expected size, so that surplus frames would show up as a wrong result and
            // not as an allocation.
            recorder.values.reserve(2 * expected.size());
            {
                const AllocationGuard guard;
                runner = primed;
                pushAll(runner, planes, block, &recorder);
            }
            EXPECT_LT(errorDb(recorder.values, expected), -100.0) << block;
        }
    }
}

TEST(OnsetNetRunner, ReportsPeaksWithTheirHeadsAndCountsThoseThatDoNotFit)
{
    using onsetTensor::Head;
    auto checkpoint = weights::levelPeakOnsetNet();
    // These values make the heads' answers known in advance, two of them beyond their range: the
    // offset of 0.9 is held to half a frame, and the velocity of 3 comes out as 1. The hat value
    // of 0.25 passes unchanged.
    checkpoint[onsetTensor::head(Head::Offset) + 1].values = {0.0f, 0.0f, 0.9f, 0.0f, 0.0f, 0.0f};
    checkpoint[onsetTensor::head(Head::Velocity) + 1].values[hatStem] = 3.0f;
    checkpoint[onsetTensor::head(Head::Hat) + 1].values = {0.25f};
    const OnsetNet net(weights::onsetSection(checkpoint));

    // Eight frames between bursts keep their peaks apart, and the length leaves room after the
    // 65th for its frames to come out.
    constexpr int gap = 8 * frameHop, length = 67 * gap;
    Signal planes(planeCount * length);
    // The stems' planes start at the second one, hence 1 + stem.
    for (int hit = 1; hit <= 65; ++hit)
        addBurst(planes, (1 + hatStem) * length + hit * gap, 5000.0, modelRate);
    OnsetNetRunner runner(net, halfway);
    pushAll(runner, planes, length);

    // The list holds 64 hits. The 65th is dropped and sets the flag, while those already in the
    // list stay as they were.
    ASSERT_EQ(runner.hits().size(), 64u);
    EXPECT_TRUE(runner.hitOverflow());
    for (int number = 1; const OnsetHit& hit : runner.hits()) {
        EXPECT_EQ(hit.stem, hatStem);
        EXPECT_EQ(hit.samplePosition, number++ * gap + 221) << "the offset is held to half a frame";
        EXPECT_EQ(hit.velocity, 1.0f);
        EXPECT_EQ(hit.hatValue, 0.25f);
    }
}

TEST(OnsetNetRunner, AStrokeThatLiftsBothCymbalsIsOneHit)
{
    using onsetTensor::Head;
    // The pair counts as one hit when its strokes are at most one frame apart, and then the
    // earlier one wins. At three frames both are kept. Other stems are not merged: a kick and a
    // ride together stay two hits, listed in stem order and not in the order they were struck
    // here.
    struct Case {
        const char* what;
        int first, second; ///< the second struck `framesLater` after the first
        int framesLater;
        std::vector<int> expected;
    };
    // The crash's probabilities are the lower: the choice is not the surer stem's.
    const std::vector<Case> cases{
        {"together", rideStem, crashStem, 0, {crashStem}},
        {"the crash a frame after the ride", rideStem, crashStem, 1, {rideStem}},
        {"the ride a frame after the crash", crashStem, rideStem, 1, {crashStem}},
        {"the crash three frames after the ride", rideStem, crashStem, 3, {rideStem, crashStem}},
        {"a kick with the ride", rideStem, 0, 0, {0, rideStem}},
    };
    for (const Case& each : cases) {
        auto checkpoint = weights::levelPeakOnsetNet();
        // Lowers the crash's onset output, so that a choice by the higher probability would give
        // the ride in the first case and fail.
        checkpoint[onsetTensor::head(Head::Onset) + 1].values[crashStem] = -0.3f;
        const OnsetNet net(weights::onsetSection(checkpoint));

        // The first stroke falls in the middle, with 30 frames of silence before it to settle the
        // net and as many after it to bring out the peaks.
        constexpr int length = 60 * frameHop, firstAt = 30 * frameHop;
        Signal planes(planeCount * length);
        addBurst(planes, (1 + each.first) * length + firstAt, 5000.0, modelRate);
        addBurst(planes, (1 + each.second) * length + firstAt + each.framesLater * frameHop, 5000.0, modelRate);
        EXPECT_EQ(stemsOfHits(net, planes, length), each.expected) << each.what;
    }
}

// The kick is dropped only when a tom in the same or the next frame has far more energy: 16 times
// is enough and 4 times is not. The rule has one direction, as a tom 12 dB under a kick is still a
// hit.
TEST(OnsetNetRunner, ATomThatLiftsTheKicksStemIsATomAlone)
{
    struct Case {
        const char* what;
        float kickGain, tomGain;
        int tomFramesLater;
        std::vector<int> expected;
    };
    // Amplitudes: 0.25 of the tom's is 12 dB, an energy 16 times smaller; 0.5 is 6 dB.
    const std::vector<Case> cases{
        {"the tom's low end in the kick's stem", 0.25f, 1.0f, 0, {tomsStem}},
        {"the tom's low end, the tom's hit a frame later", 0.25f, 1.0f, 1, {tomsStem}},
        {"a kick under a tom", 1.0f, 1.0f, 0, {kickStem, tomsStem}},
        {"a kick 6 dB under a tom", 0.5f, 1.0f, 0, {kickStem, tomsStem}},
        {"a soft kick with no tom", 0.25f, 0.0f, 0, {kickStem}},
        {"a tom 12 dB under a kick", 1.0f, 0.25f, 0, {kickStem, tomsStem}},
    };
    const OnsetNet net(weights::onsetSection(weights::levelPeakOnsetNet()));
    for (const Case& each : cases) {
        constexpr int length = 60 * frameHop, kickAt = 30 * frameHop;
        Signal planes(planeCount * length);
        // The burst is made in a signal of its own, because the gain must apply to it alone before
        // it is added to the stem's plane.
        const auto strike = [&](int stem, std::int64_t at, float gain) {
            Signal burst(static_cast<std::size_t>(length));
            addBurst(burst, at, 5000.0, modelRate);
            for (std::size_t i = 0; i < burst.size(); ++i)
                planes[(1 + stem) * length + i] += gain * burst[i];
        };
        strike(kickStem, kickAt, each.kickGain);
        // A gain of zero stands for no tom, so nothing is struck.
        if (each.tomGain > 0.0f)
            strike(tomsStem, kickAt + each.tomFramesLater * frameHop, each.tomGain);
        EXPECT_EQ(stemsOfHits(net, planes, length), each.expected) << each.what;
    }
}

TEST(OnsetNet, NamesWhatIsWrongWithItsHeader)
{
    struct Case {
        std::string from, to;
        int error;
    };
    // The replacements below look for the text of these zero lookaheads, so other values here
    // would break them.
    const auto checkpoint = randomNet({0, 0, 0});
    // The first three edits are accepted. 5.9 and 6.2 are cut to 5 and 6, which still fit the
    // tensors; a header without lookahead loads; and a key with a space before its colon is not
    // recognised, so its wrong 7 goes unread, while the same 7 written without the space is
    // refused.
    for (const auto& [from, to, error] :
         std::initializer_list<Case>{{R"("convChannels": [5, 6, 3])", R"("convChannels":[5.9,6.2, 3])", 0},
                                     {R"("convLookahead")", R"("other")", 0},
                                     {R"("inputPlanes": 8)", R"("inputPlanes" : 7)", 0},
                                     {R"("inputPlanes": 8)", R"("inputPlanes": 7)", 7341},
                                     {R"("gruLayers": 2)", R"("gruLayers": x)", 7342},
                                     {R"("inputBins": 84)", R"("inputBins": 88)", 7342},
                                     {"[5, 6, 3]", "[5, 1e99, 3]", 7343},
                                     {R"("planeMean": [)", R"("planeMean": [1, )", 7344},
                                     {"true", "false", 7345},
                                     {"[0, 0, 0]", "[0, 2, 0]", 7346},
                                     {"[0, 0, 0]", "[1, 1, 0]", 7362},
                                     {R"("convOutBins": 11)", R"("convOutBins": 12)", 7347},
                                     {"conv1.bias", "conv0.bias", 7348},
                                     {"weight_ih_l0", "weight_ih_l0_reverse", 7349},
                                     {"[5, 8, 3, 3]", "[5, 8, 9]", 7350},
                                     {R"({"name": "head_spare.bias")", "", 7352},
                                     {"[1]}]}", "[1", 7320}}) {
        std::string text = weights::onsetHeaderText(checkpoint);
        // Replaces the first match. Text that is not in the header makes `replace` throw, so a
        // case that no longer applies fails instead of passing unnoticed.
        text.replace(text.find(from), from.size(), to);
        EXPECT_EQ(errorOf(weights::onsetSection(checkpoint, text)), error) << to;
    }
}

TEST(OnsetNet, RefusesCutSectionsAndSurvivesMutatedOnes)
{
    const fmt::Bytes section = weights::onsetSection(weights::levelPeakOnsetNet());
    // The cuts fall inside the first four bytes, inside the length that follows them, inside the
    // header text and one byte before the end.
    for (const auto& [length, error] :
         {std::pair<std::size_t, int>{3, 7316}, {7, 7317}, {50, 7319}, {section.size() - 1, 7321}})
        EXPECT_EQ(errorOf({section.begin(), section.begin() + length}), error);

    dsp::Rng random{.state = 3};
    for (int i = 0; i < 300; ++i) {
        fmt::Bytes changed = section;
        // Bytes 4 to 7 hold the header's length and its text starts at 8, so the tensor data is
        // never touched. The ten characters are ones that upset number and list parsing, plus a
        // byte that is not ASCII. The right side is evaluated first, so the character is drawn
        // before the place.
        changed[random.next() % (8 + fmt::readU32(&section[4]))] = "019-,[]\" \xff"[random.next() % 10];
        const int error = errorOf(changed);
        EXPECT_TRUE(error == 0 || (error >= 7316 && error <= 7362)) << error;
    }
}

TEST(HeaderText, TakesThresholdsOnlyFromTheirBlock)
{
    // "kick" comes before the block and "toms" after it, so both must give the fallback of 0.7.
    // "hh" is inside but is no number, which reads as 0 and not as the fallback.
    const auto block = HeaderText(R"("kick": 0.1, "thresholds": {"snare": 0.25, "hh": x}, "tensors": [], "toms": 0.3)")
                           .block(R"("thresholds":)", R"("tensors":)");
    EXPECT_EQ(block.number("kick", 0.7), 0.7);
    EXPECT_EQ(block.number("snare", 0.7), 0.25);
    EXPECT_EQ(block.number("hh", 0.7), 0.0);
    EXPECT_EQ(block.number("toms", 0.7), 0.7);
}

} // namespace
} // namespace bt6::kitsense
