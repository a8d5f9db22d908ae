/*
 * Tests a model set, the payload that carries it, the frame network inside it and the runner that
 * turns that network's output into hits. Drafts are built in memory, written to a section and
 * parsed back, so the checks see the stored form and not the draft. A damaged draft or byte must
 * come back as an error number, while an intact one is compared with a NumPy reference or with
 * bursts at known positions. The runner gets its network through a global hook, which is set just
 * for the call that reads it.
 */
#include "dsp/math/Rng.h"
#include "models/ModelFixtures.h"
#include "models/kitsense/KitModel.h"
#include "models/lanemodel/FrameStream.h"
#include "models/lanemodel/LaneModelRunner.h"
#include "support/AllocationGuard.h"
#include "weights/OnsetModels.h"
#include "weights/SeparatorModels.h"

#include <gtest/gtest.h>

namespace bt6::kitsense {
namespace {

using namespace test;
using kitmodels::KitModelSet;
using weights::ModelSetDraft;
using weights::Tensor;

/// Feature `feature` up to 0.5 gives -1, and so does a missing one; above that, feature 0 chooses 2 or 3.
dsp::TreeEnsemble forkOn(std::int16_t feature)
{
    // The leaf is added to the base 0.25, so the three possible sums are -0.75, 2.25 and 3.25.
    return {0.25,
            {{{.threshold = 0.5, .feature = feature, .left = 1, .right = 2, .missingGoesLeft = true},
              {.value = -1.0, .isLeaf = true},
              {.threshold = 0.5, .feature = 0, .left = 3, .right = 4},
              {.value = 2.0, .isLeaf = true},
              {.value = 3.0, .isLeaf = true}}}};
}

// The forks ask for features at the upper edge of what is accepted: ensemble 3 takes 32 but
// refuses 33, and the first articulation model takes 69 but refuses 70. A fork moved one feature
// up therefore fails to load.
ModelSetDraft draftWithTrees()
{
    ModelSetDraft draft = levelModelSet(0.9);
    draft.peakJudges.ensembles[3] = forkOn(32);
    draft.articulationModels = {{forkOn(69), forkOn(1), 0.5f}, {forkOn(122), forkOn(1), 0.5f}};
    return draft;
}

// Building the stream as well as parsing lets a network that parses but cannot run show up as an
// error too. Zero means that neither step refused the section.
int errorOf(const fmt::Bytes& section)
{
    return modelErrorOf([&] { FrameStream(KitModelSet::parse(section)->network); });
}

TEST(KitModelSet, ShuffledTreesRateAsTheyWereWritten)
{
    const auto set = KitModelSet::parse(weights::modelSetSection(draftWithTrees()));
    EXPECT_TRUE(set->shuffled);
    for (const auto& [first, last, sum] :
         {std::tuple{0.0f, 0.5f, -0.75}, {0.0f, NAN, -0.75}, {0.0f, 1.0f, 2.25}, {1.0f, 1.0f, 3.25}}) {
        // The other features are zero, and the last one is feature 32, which the root of ensemble
        // 3 asks for.
        kitmodels::HitFeatures features{first};
        features.back() = last;
        // A rating is the logistic function of the sum: -0.75 gives about 0.32 and 2.25 about
        // 0.90.
        EXPECT_DOUBLE_EQ(set->peakJudges.rate(3, features), 1.0 / (1.0 + std::exp(-sum)));
    }

    std::vector<float> features(123);
    // Feature 1 stays zero in both calls, so the other fork answers the same and the change comes
    // from feature 122 alone. Its sum goes from -0.75 to 2.25, which moves the rating across
    // 0.465.
    EXPECT_LT(set->articulationModels()[1].rating(features), 0.465f);
    features[122] = 1.0f;
    EXPECT_GE(set->articulationModels()[1].rating(features), 0.465f);
    EXPECT_EQ(KitModelSet::parse(weights::modelSetSection(levelModelSet(0.9)))->articulationModels(), nullptr);
}

TEST(KitModelSet, NamesWhatIsWrongWithIt)
{
    using Draft = ModelSetDraft;
    // Static, so that the lambdas below can use it without a capture; with a capture they would
    // not convert to plain function pointers. It returns a reference because the damage must land
    // in the draft.
    static const auto root = [](Draft & d) -> auto&
    {
        return d.peakJudges.ensembles[3].trees[0][0];
    };
    // The first case is a harmless edit that must still load: a pass threshold of exactly 1 is
    // accepted, whereas a gate threshold of 1 is refused. A left child of 0 would lead from the
    // root back to itself, and a NaN value is refused even on a node that is no leaf.
    const std::pair<void (*)(Draft&), int> cases[] = {
        {[](Draft& d) { d.peakJudges.passThresholds[0] = 1.0f; }, 0},
        {[](Draft& d) { d.network.fftSize = 256; }, 7418},
        {[](Draft& d) { d.network.layers[0].outChannels = 12; }, 7419},
        {[](Draft& d) { d.network.bandStarts[0] = 2; }, 7420},
        {[](Draft& d) { d.network.classOutput[0] = 1; }, 7421},
        {[](Draft& d) { d.candidateJudges.ensembles[4].trees.clear(); }, 7423},
        {[](Draft& d) { d.candidateJudges.ensembles[4].trees[0].clear(); }, 7424},
        {[](Draft& d) { root(d).left = 0; }, 7425},
        {[](Draft& d) { root(d).feature = 33; }, 7425},
        {[](Draft& d) { d.articulationModels[0].gate = forkOn(70); }, 7425},
        {[](Draft& d) { root(d).threshold = NAN; }, 7429},
        {[](Draft& d) { d.network.output.bias[0] = INFINITY; }, 7431},
        {[](Draft& d) { d.articulationModels[1].gateThreshold = 1.0f; }, 7432},
        {[](Draft& d) { root(d).value = NAN; }, 7433},
        {[](Draft& d) { d.network.hopSize = 440; }, 7434},
        {[](Draft& d) { d.network.layers[0].frameAdd = 1; }, 7434}};
    for (const auto& [damage, error] : cases) {
        Draft draft = draftWithTrees();
        damage(draft);
        EXPECT_EQ(errorOf(weights::modelSetSection(draft)), error);
    }
}

TEST(KitModel, ChecksThePayloadsFrameAndSurvivesMutatedModelSets)
{
    const fmt::Bytes onset = weights::onsetSection(weights::levelPeakOnsetNet());
    const fmt::Bytes section = weights::modelSetSection(draftWithTrees());
    const fmt::Bytes payload = weights::kitSensePayload(onset, section);
    // The set follows 24 bytes of payload header and the onset section, so the first four offsets
    // below fall in the header and the rest in the set.
    const std::size_t setAt = 24 + onset.size();
    for (const auto& [offset, error] : {std::pair<std::size_t, int>{0, 7316},
                                        {4, 7411},
                                        {8, 7412},
                                        {23, 7412},
                                        {setAt, 7417},
                                        {setAt + 4, 7414},
                                        {setAt + 8, 7415},
                                        {payload.size() - 1, 7428}}) {
        WipedBytes changed(payload.begin(), payload.end());
        changed[offset] += 2;
        EXPECT_EQ(modelErrorOf([&] { KitModel::load(changed, {}); }), error) << offset;
    }

    // The length must match exactly: one byte too many and one too few have errors of their own.
    fmt::Bytes longer = section;
    longer.push_back(0);
    EXPECT_EQ(errorOf(longer), 7416);
    EXPECT_EQ(errorOf({section.begin(), section.end() - 1}), 7410);

    dsp::Rng random{.state = 9};
    for (int i = 0; i < 1000; ++i) {
        // Even rounds hit the first 128 bytes and odd ones the last 1000, so the section must be
        // at least 1000 bytes long or the subtraction would wrap.
        fmt::Bytes changed = section;
        // The sizes are at the start and the trees at the end.
        const std::size_t at = i % 2 == 0 ? random.next() % 128 : section.size() - 1 - random.next() % 1000;
        changed[at] = static_cast<std::uint8_t>(random.next());
        const int error = errorOf(changed);
        // A mutation may do no harm, or even write the byte that was there, so zero is as good as
        // a refusal from the set's own range.
        EXPECT_TRUE(error == 0 || (error >= 7410 && error <= 7445)) << error;
    }
}

TEST(FrameStream, MatchesNumPyThroughTheShuffle)
{
    constexpr int bands = 7, bins = 257, bandWidth = 30, length = 20000;
    weights::Checkpoint model{{32, Tensor({bands})}, {33, Tensor({bands}, 1.0f)}};
    // Each entry is an id, inputs and outputs, with the weights at the id and the biases at the
    // next. The sizes must chain: 72 is 8 channels times 9, 160 is 40 channels times 4 bands, and
    // 24 is 3 times the recurrent width of 8.
    const std::tuple<std::uint32_t, int, int> matrices[] = {{0, 9, 8},    {2, 72, 40}, {16, 160, 12},
                                                            {18, 12, 24}, {20, 8, 24}, {22, 8, 6}};
    for (const auto& [id, inputs, outputs] : matrices) {
        model[id] = Tensor({inputs, outputs});
        model[id + 1] = Tensor({outputs});
    }
    // The tensors added after this call keep their exact values, which the network built below has
    // to share.
    weights::perturb(model, 11);
    model[30] = Tensor::of(noise(512, 12));
    model[31] = Tensor({bands, bins});
    // One row per layer, repeating the last two numbers before the matrix in `net.layers`: 1, 2
    // and then 2, 1. Change both together.
    model[34] = Tensor({2, 2});
    model[34].values = {1, 2, 2, 1};

    const auto list = [&](std::uint32_t id) {
        return WipedVector<float>(model[id].values.begin(), model[id].values.end());
    };
    const auto matrix = [&](std::uint32_t id) { return FrameMatrix{0, 0, list(id), list(id + 1)}; };
    ModelSetDraft draft = levelModelSet(0.9);
    FrameNetwork& net = draft.network = {5, 2, 12, 8, 6, bands, 512, frameHop, {5, 0, 3, 2, 1}, list(30)};
    for (int band = 0; band < bands; ++band) {
        net.bandStarts.push_back(band * 35);
        net.bandWidths.push_back(bandWidth);
        // One assignment fills both forms: the reference's full row of 257 bins and the network's
        // packed list of 30 weights per band. Band 2 at i = 3 puts 0.05 in column 73.
        for (int i = 0; i < bandWidth; ++i)
            net.bandWeights.push_back(model[31].at(band, band * 35 + i) = 0.01f * static_cast<float>(i + band));
    }
    net.bandMean = list(32);
    net.bandScale = list(33);
    net.layers = {{1, 8, 7, 7, 1, 2, matrix(0)}, {8, 40, 7, 4, 2, 1, matrix(2)}};
    net.dense = matrix(16);
    net.recurrentInput = matrix(18);
    net.recurrentHidden = matrix(20);
    net.output = matrix(22);

    const Signal input = restlessNoise(length, 13);
    Tensor outputs = runReference("frame", model, {length}, input, "base=2");
    Signal expected, actual;
    // The network gives six outputs but reports five classes, so the reference's columns are
    // picked in class order: class 0 is column 5, and column 4 is left out.
    for (int frame = 0; frame < outputs.rows(); ++frame)
        for (const int output : net.classOutput)
            expected.push_back(outputs.at(frame, output));

    const auto set = KitModelSet::parse(weights::modelSetSection(draft));
    FrameStream stream(set->network);
    for (int at = 0; at < length; at += 1000)
        stream.push(&input[at], 1000, [&](std::int64_t frame, const ClassValues& values) {
            // Frames must arrive from 0 on with none skipped or repeated, or the two lists would
            // no longer line up.
            EXPECT_EQ(frame * classCount, std::ssize(actual));
            actual.insert(actual.end(), values.begin(), values.end());
        });
    EXPECT_LT(errorDb(actual, expected), -100.0);
}

TEST(LaneModelRunner, FindsBurstsOnlyWhenAProviderGivesItANetwork)
{
    constexpr int rate = 48000, block = 480, gap = 4800, start = 1000;
    Signal input(19 * gap);
    for (int hit = 1; hit <= 17; ++hit)
        addBurst(input, hit * gap, 1000.0, rate);

    LaneModelRunner runner;
    const auto run = [&] {
        // `prepare` stays outside the guard, since it may allocate; resetting and pushing blocks
        // may not.
        const AllocationGuard guard;
        runner.reset();
        for (int at = 0; at < std::ssize(input); at += block)
            runner.pushBlock(&input[at], &input[at], block, start + at);
    };
    runner.setLaneClass(2);
    runner.prepare(rate, block);
    run();
    EXPECT_FALSE(runner.enabled());
    EXPECT_TRUE(runner.hits().empty());

    // Static, because the hook is a plain function that cannot capture, and because the runner
    // goes on using the network after `prepare` returns.
    static const FrameNetwork network = levelModelSet(0.9).network;
    ModelProviderHook = [](LaneModelRunner&, double, int) { return &network; };
    runner.prepare(rate, block);
    // `prepare` has read the hook by now; leaving it set would give other tests' runners a
    // network.
    ModelProviderHook = nullptr;
    run();
    // Of the 17 bursts 16 fit, and the last is only counted. Taking 10 leaves numbers 11 to 16.
    EXPECT_EQ(runner.hitOverflow(), 1);
    runner.takeHits(10);
    ASSERT_EQ(runner.hits().size(), 6u);
    for (int number = 11; const LaneHit& hit : runner.hits()) {
        // Positions count from the host position of the first block: hit 11 is at 1000 + 52800 +
        // 24 = 53824.
        EXPECT_EQ(hit.position, start + number++ * gap + 24);
        EXPECT_EQ(hit.threshold, 0.78f);
    }
}

} // namespace
} // namespace bt6::kitsense
