/*
 * Runs the streaming separator on small random networks, on the weights that ship and on a widened
 * network, and compares the stems with a NumPy reference, with each other or with a fixed
 * checksum. Most tests write a checkpoint to a container, read it back as a WeightStore, build a
 * SeparatorStream on that and feed it through separate(). Building a stream may change the store
 * it is given, so tests that need untouched weights copy or reread the store first. The last test
 * drives the same network through StemModel, including its delay, its payload and a failed load.
 */
#include "core/bytes/Crc32c.h"
#include "drums/Track.h"
#include "models/ModelFixtures.h"
#include "models/Stems.h"
#include "models/separator/StemModel.h"
#include "models/separator/TensorIds.h"
#include "support/AllocationGuard.h"
#include "support/PrivateHome.h"
#include "weights/ContainerWriter.h"
#include "weights/FrameSeparator.h"
#include "weights/SeparatorModels.h"

#include <gtest/gtest.h>

namespace bt6::kitsense {
namespace {

using namespace test;

// Must agree with tinyConfig(), since the reference learns these sizes from this string: the head
// width is the model width over the heads, 48 / 3 = 16.
constexpr const char* tinySettings = "hop=16 head_width=16 context=5 delay=2 sources=3";

SeparatorConfig tinyConfig()
{
    SeparatorConfig config{.fftSize = 64,
                           .hopSize = 16,
                           .bins = 33,
                           .modelWidth = 48,
                           .layers = 2,
                           .heads = 3,
                           .feedForwardFactor = 3,
                           .binFeatures = 17,
                           .attentionFrames = 5,
                           .filterTaps = 3,
                           .delayFrames = 2,
                           .sources = 3};
    // The band widths add up to the 33 bins, which are 64 / 2 + 1 for the transform size.
    config.setBands(std::array{2, 3, 5, 6, 8, 9});
    return config;
}

/// Through a container, so that rows are out of place as they are in a real model.
WeightStore storeOf(const weights::Checkpoint& model)
{
    weights::writeWeights(scratchPath("model_folder"), model, {});
    return readWeightContainer(scratchPath("model_folder/weights.rsk"), WeightKeys::fromSettings()).store;
}

// Pushes interleaved stereo in blocks counted in frames and joins what comes out after each push.
// Nothing is flushed at the end, so frames still held back by the stream's delay are missing from
// the result.
Signal separate(SeparatorStream& stream, const Signal& stereo, int block)
{
    Signal output;
    const int length = static_cast<int>(stereo.size() / 2);
    for (int at = 0; at < length; at += block) {
        // The last block may be shorter: 1500 frames in blocks of 19 end with one of 18.
        stream.push(&stereo[2 * at], std::min(block, length - at));
        output.insert(output.end(), stream.output().begin(), stream.output().end());
    }
    return output;
}

TEST(Separator, MatchesNumPyAtEveryBatchSizeAndAfterAReset)
{
    const auto model = weights::randomSeparator(tinyConfig(), 1);
    const Signal input = restlessNoise(2 * 1500, 2);
    const Signal expected = runReference("separator", model, {1500, 2}, input, tinySettings).values;

    auto store = storeOf(model);
    SeparatorStream stream(tinyConfig(), store);
    for (int batch = 1; batch <= 7; ++batch) {
        stream.setMaxBatch(batch);
        // Blocks of 19 to 115 frames are never a multiple of the hop of 16, so hops straddle the
        // pushes.
        EXPECT_LT(errorDb(separate(stream, input, 16 * batch + 3), expected), -100.0) << batch;
        // The next pass starts from the beginning of the input, so history left over from this one
        // would spoil its first frames.
        stream.reset();
    }
}

TEST(Separator, GivesTheSameAtEveryKernelLevelAndThreadCount)
{
    const Signal input = restlessNoise(2 * 600, 3);
    const WeightStore pristine = storeOf(weights::randomSeparator(tinyConfig(), 2));
    const auto run = [&](WeightStore& store, KernelLevel level, int workers) {
        SeparatorStream stream(tinyConfig(), store, {level, workers});
        return separate(stream, input, 200);
    };

    // Kept after this first run, which packs it, so that the last check can build a second stream
    // on the same store.
    WeightStore packed = pristine;
    const Signal expected = run(packed, KernelLevel::Portable, 0);
    for (int level = 0; level <= static_cast<int>(bestKernelLevel()); ++level)
        for (const int workers : {0, 1, 2}) {
            WeightStore store = pristine;
            const Signal output = run(store, KernelLevel{level}, workers);
            // Level 0 may round differently and is held to -100 dB; the other levels must equal
            // the portable result exactly, whatever the number of workers.
            EXPECT_TRUE(level == 0 ? errorDb(output, expected) < -100.0 : output == expected)
                << level << ' ' << workers;
        }
    EXPECT_TRUE(run(packed, KernelLevel::Blas, 0) == expected) << "a second plan on a store that is packed already";
}

TEST(Separator, IsUndisturbedWhenItsPositionsAreRebased)
{
    // With an input that repeats every 8 frames, so does the output, before and after frame 4096.
    constexpr int period = 8 * 16;
    const Signal cycle = noise(2 * period, 4);
    auto store = storeOf(weights::randomSeparator(tinyConfig(), 3));
    SeparatorStream stream(tinyConfig(), store, {.workers = 0});

    Signal settled;
    // 520 repeats of 8 frames make 4160 frames, so frame 4096 falls at the start of repeat 512 and
    // a few repeats follow it.
    for (int repeat = 0; repeat < 520; ++repeat) {
        const Signal output = separate(stream, cycle, period);
        // The first repeats still feel the empty history at the start, so the sixth serves as the
        // pattern for the later ones.
        if (repeat == 5)
            settled = output;
        if (repeat > 5) {
            ASSERT_LT(errorDb(output, settled), -70.0) << repeat;
        }
    }
}

TEST(Separator, NamesTheTensorThatDoesNotFit)
{
    const WeightStore pristine = storeOf(weights::blankSeparator(tinyConfig()));
    // Static, so that the lambdas below can name it without a capture; with a capture they would
    // not convert to plain function pointers.
    static constexpr auto query = tensorId::ofBlock(1, tensorId::Axis::Time, tensorId::BlockPiece::Query);
    const std::pair<void (*)(WeightStore&), int> cases[] = {
        {[](WeightStore& store) { store.tensors.erase(query); }, 7106},
        {[](WeightStore& store) { --store.tensors[query].count; }, 7200},
        {[](WeightStore& store) { store.rowMaps[query + 1] = {0}; }, 7201},
        {[](WeightStore& store) {
             // 24 x 96 is 2304 values, the same as the model width of 48 squared. The count is
             // left alone, so the shape is what gets reported.
             store.tensors[query].shape = {24, 96};
         },
         7202},
        {[](WeightStore& store) { --store.tensors[tensorId::window].count; }, 7210}};
    for (const auto& [damage, error] : cases) {
        // A fresh copy for each case, so that one damage cannot hide behind the error of an
        // earlier one.
        WeightStore store = pristine;
        damage(store);
        EXPECT_EQ(modelErrorOf([&] { SeparatorStream(tinyConfig(), store); }), error);
    }
}

TEST(Separator, SeparatesADrumTrackWithTheShippedWeightsBitForBitAsItAlwaysHas)
{
    // The checkpoint that ships, expanded as the build expands it. The checksums are of the stems that the network
    // gave before it learnt to skip its zeros: any change to a single bit of any stem shows.
    const auto checkpoint = weights::readCheckpoint(sourcePath("data/kit-model/separator.ckpt"));
    weights::writeWeights(scratchPath("model_folder"), weights::expandFrameSeparator(checkpoint), {});
    const auto track = drums::renderTrack(drums::rockBeat(2, 132.0), modelRate, 4.0);
    Signal stereo;
    // The right channel is quieter than the left, so the two channels are not interchangeable.
    for (const float sample : track.mix)
        stereo.insert(stereo.end(), {sample, 0.8f * sample});

    // Has no turns on a machine whose best level is below Avx2.
    for (int level = static_cast<int>(KernelLevel::Avx2); level <= static_cast<int>(bestKernelLevel()); ++level)
        for (const int workers : {0, 2}) {
            // Read again for each run, because the stream may repack the store that it is built
            // on.
            auto contents = readWeightContainer(scratchPath("model_folder/weights.rsk"), WeightKeys::fromSettings());
            SeparatorStream stream(SeparatorConfig::standard(), contents.store, {KernelLevel{level}, workers});
            const Signal stems = separate(stream, stereo, 5120);
            const auto checksum =
                fmt::crc32c::of({reinterpret_cast<const std::uint8_t*>(stems.data()), stems.size() * sizeof(float)});
            EXPECT_EQ(checksum, 0xf17b992eu) << level << ' ' << workers << std::hex << " 0x" << checksum;
        }
}

TEST(StemModel, RunsAWidenedNetworkAsNumPyRunsTheNarrowOne)
{
    auto narrow = SeparatorConfig::standard();
    narrow.modelWidth = 64;
    narrow.heads = narrow.layers = narrow.feedForwardFactor = 2;
    narrow.binFeatures = 8;
    const auto checkpoint = weights::randomSeparator(narrow, 4);
    constexpr int length = 40 * 1024;
    const Signal input = restlessNoise(2 * length, 5);
    // The three bytes travel in the container beside the weights and come back through
    // takePayload() below.
    weights::writeWeights(scratchPath("model_folder"), weights::widenSeparator(checkpoint), {1, 2, 3});

    StemModel model;
    ASSERT_TRUE(model.load(scratchPath("model_folder/weights.rsk"), WeightKeys::fromSettings()));
    model.setCpuThreads(2);
    EXPECT_LT(errorDb(separate(*model.stream(), input, 5120),
                      runReference("separator", checkpoint, {length, 2}, input).values),
              -90.0);

    // Held in plain variables and checked after the block, so that nothing but the reset and the
    // process calls runs under the guard.
    int beforeTheDelay = 0, atTheDelay = 0;
    {
        const AllocationGuard guard;
        model.stream()->reset();
        // 5120 + 3071 = 8191 frames, one short of eight hops of 1024. The next single frame
        // completes the eighth hop and releases the first 1024 frames of output.
        beforeTheDelay = model.process(input.data(), 5120) + model.process(input.data(), 3071);
        atTheDelay = model.process(input.data(), 1);
    }
    EXPECT_EQ(beforeTheDelay, 0);
    EXPECT_EQ(atTheDelay, 1024);
    EXPECT_EQ(model.takePayload(), (WipedBytes{1, 2, 3}));
    // Taking the payload hands it over, so a second call finds nothing.
    EXPECT_TRUE(model.takePayload().empty());

    // A failed load also drops the network that was loaded before, so stream() is null afterwards.
    EXPECT_FALSE(model.load(scratchPath("missing"), WeightKeys::fromSettings()));
    EXPECT_EQ(model.lastError(), "E7000");
    EXPECT_EQ(model.stream(), nullptr);
}

} // namespace
} // namespace bt6::kitsense
