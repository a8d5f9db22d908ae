/*
 * Tests the trained frame separator from its checkpoint to the separated stems. The checkpoint is
 * expanded, written as a weight container and loaded into a model, which then splits a rendered
 * beat whose true stems are known.
 */
#include "drums/Track.h"
#include "models/Stems.h"
#include "models/separator/StemModel.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "weights/ContainerWriter.h"
#include "weights/FrameSeparator.h"

#include <gtest/gtest.h>

namespace bt6::kitsense {
namespace {

using namespace test;

/// The right channel of each output, in lane order, for an input that is there alone.
std::array<Signal, separatedCount> separate(StemModel& model, const Signal& right)
{
    std::array<Signal, separatedCount> stems;
    // Clears what an earlier run left, as one model serves both gains.
    model.stream()->reset();
    for (const float sample : right) {
        const float frame[] = {0.0f, sample};
        model.process(frame, 1);
        const auto output = model.stream()->output();
        // A call may give no frames or several. Each frame holds one left and right pair per
        // separator output, so the odd entries are the right channel and `i % separatedCount` is
        // the output, which is then mapped to its lane.
        for (std::size_t i = 0; i < output.size() / 2; ++i)
            stems[stemOfSeparatorOutput(static_cast<int>(i % separatedCount))].push_back(output[2 * i + 1]);
    }
    return stems;
}

TEST(FrameSeparator, TheShippedOneSplitsABeatAtAnyLevelIntoStemsThatAddUp)
{
    const auto trained = weights::readCheckpoint(sourcePath("data/kit-model/separator.ckpt"));
    weights::writeWeights(scratchPath("model"), weights::expandFrameSeparator(trained), {});
    StemModel model;
    ASSERT_TRUE(model.load(scratchPath("model/weights.rsk"), WeightKeys::fromSettings()));

    const auto track = drums::renderTrack(drums::rockBeat(1, 120.0), modelRate, 2.0);
    // The two gains are 32 dB apart, so the split must not depend on the input's level.
    for (const float gain : {4.0f, 0.1f}) {
        SCOPED_TRACE(gain);
        // Takes the signal by value and cuts it to the given length, because the stems can be
        // shorter than the input and the comparison needs equal lengths.
        const auto scaled = [gain](Signal signal, std::size_t length) {
            signal.resize(length);
            std::ranges::transform(signal, signal.begin(), [gain](float sample) { return gain * sample; });
            return signal;
        };
        const auto stems = separate(model, scaled(track.mix, track.mix.size()));
        Signal sum(stems.front().size());
        for (const Signal& stem : stems)
            std::ranges::transform(sum, stem, sum.begin(), std::plus{});

        // The stems must add up to the mix almost exactly, while each single stem only has to come
        // near its true one.
        EXPECT_LT(errorDb(sum, scaled(track.mix, sum.size())), -90.0);
        EXPECT_LT(errorDb(stems[0], scaled(track.stems[0], sum.size())), -10.0);
        EXPECT_LT(errorDb(stems[1], scaled(track.stems[1], sum.size())), -8.0);
        EXPECT_LT(rmsDb(stems[tomsStem]), rmsDb(sum) - 20.0);
    }
}

TEST(FrameSeparator, ACheckpointOfAnotherShapeIsRefused)
{
    EXPECT_THROW(weights::expandFrameSeparator({{0, weights::Tensor({256})}}), std::runtime_error);
}

} // namespace
} // namespace bt6::kitsense
