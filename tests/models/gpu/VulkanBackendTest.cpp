/*
 * Compares the GPU backend with a plain CPU version of the same network that sums in double
 * precision. A small configuration and seeded random weights feed both sides. Each side carries
 * attention history from one block of frames to the next, so Reference and the backend have to be
 * given the same blocks in the same order. Results are compared as an error level in decibels,
 * which leaves room for rounding. The remaining tests drive creation or a submission into failure
 * and check the error text or the state that stays behind.
 */
#include "models/gpu/VulkanBackend.h"
#include "models/separator/TensorIds.h"

#include "models/gpu/SoftwareDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

namespace bt6::gpu {
namespace {

namespace tensorId = kitsense::tensorId;
using tensorId::Axis;
using tensorId::BandPiece;
using tensorId::BlockPiece;
using kitsense::SeparatorConfig;
using kitsense::WeightStore;

// Small enough for the plain loops of Reference, yet with bands of unequal width, more than one
// head and more than one layer, so that mixed-up strides or indices show. A context of 8 frames
// means that 7 past frames are carried from block to block.
SeparatorConfig smallConfig()
{
    SeparatorConfig config;
    config.channels = 1;
    config.modelWidth = 16;
    config.layers = 2;
    config.heads = 2;
    config.feedForwardFactor = 2;
    config.binFeatures = 4;
    config.attentionFrames = 8;
    config.filterTaps = 1;
    config.sources = 2;
    config.gainHead = true;
    // The widths 2 + 3 + 4 + 7 add up to the 16 bins set below. Change the two together: Reference
    // sizes its output by bins but fills it band by band.
    config.setBands(std::vector<int>{2, 3, 4, 7});
    config.bins = 16;
    return config;
}

/// Random weights for every tensor that the layers and the head read.
WeightStore randomStore(const SeparatorConfig& c, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> normal(0.0f, 0.3f);
    WeightStore store;
    // The offset is noted before the values are pushed, so tensors lie end to end in the order of
    // the calls. That order also decides which random numbers a tensor gets: moving a call changes
    // the weights of the tensors after it, even with the same seed.
    const auto add = [&](std::uint32_t id, int count, float centre = 0.0f) {
        store.tensors[id] = {store.storage.size(), static_cast<std::size_t>(count), {count}};
        for (int i = 0; i < count; ++i)
            store.storage.push_back(centre + normal(random));
    };
    const int d = c.modelWidth, f = c.hiddenWidth();
    for (int layer = 0; layer < c.layers; ++layer)
        for (const auto axis : {Axis::Bands, Axis::Time}) {
            const auto id = [&](BlockPiece piece) { return tensorId::ofBlock(layer, axis, piece); };
            for (const auto norm : {BlockPiece::AttentionNorm, BlockPiece::FeedForwardNorm}) {
                // Scales are centred on 1 so that a norm roughly keeps the size of its values;
                // around 0 they would shrink the signal and flip signs at random.
                add(id(norm), d, 1.0f);
                add(tensorId::biasOf(id(norm)), d);
            }
            for (const auto square : {BlockPiece::Query, BlockPiece::Key, BlockPiece::Value, BlockPiece::AttentionOutput}) {
                add(id(square), d * d);
                add(tensorId::biasOf(id(square)), d);
            }
            // Matrices have one row per output: expand is f rows of d values, contract d rows of
            // f. dense() reads them in that order.
            add(id(BlockPiece::Expand), f * d);
            add(tensorId::biasOf(id(BlockPiece::Expand)), f);
            add(id(BlockPiece::Contract), d * f);
            add(tensorId::biasOf(id(BlockPiece::Contract)), d);
        }
    add(tensorId::finalNorm, d, 1.0f);
    add(tensorId::biasOf(tensorId::finalNorm), d);
    for (int b = 0; b < c.bands; ++b) {
        add(tensorId::ofBand(b, BandPiece::Output), c.bandOutputs(b) * d);
        add(tensorId::biasOf(tensorId::ofBand(b, BandPiece::Output)), c.bandOutputs(b));
    }
    add(tensorId::filterHead, c.filterValues() * c.binFeatures);
    add(tensorId::biasOf(tensorId::filterHead), c.filterValues());
    add(tensorId::gainHead, c.sources * c.binFeatures);
    add(tensorId::biasOf(tensorId::gainHead), c.sources);
    return store;
}

/// The layers and the head written out plainly, frame after frame and band after band: what the GPU must give.
class Reference {
public:
    // Holds a reference to the weights, not a copy, so the store must outlive this object. Each
    // layer's history starts empty, which block() reads as no past frames.
    Reference(const SeparatorConfig& config, const WeightStore& weights)
        : c(config), store(weights), history(static_cast<std::size_t>(config.layers))
    {}

    // Works in place on frames x bands x modelWidth values, frame outermost. The call also adds
    // these frames to the history, so a block must be run once only, and in stream order.
    void runLayers(std::vector<float>& x, int frames)
    {
        for (int l = 0; l < c.layers; ++l) {
            block(x, frames, l, Axis::Bands);
            block(x, frames, l, Axis::Time);
        }
    }

    // Takes the tokens as runLayers() left them and leaves the history alone. The result is
    // ordered by frame, then bin, then the w values of a bin: the filter values first, then one
    // gain per source.
    std::vector<float> head(const std::vector<float>& x, int frames) const
    {
        const int d = c.modelWidth, v = c.binFeatures;
        const int w = c.filterValues() + c.sources;
        std::vector<float> normed = layerNorm(x, frames * c.bands, tensorId::finalNorm);
        for (float& value : normed)
            value = gelu(value);
        std::vector<float> out(static_cast<std::size_t>(frames * c.bins * w));
        for (int n = 0; n < frames; ++n)
            for (int b = 0; b < c.bands; ++b) {
                const auto id = tensorId::ofBand(b, BandPiece::Output);
                const float* token = &normed[static_cast<std::size_t>((n * c.bands + b) * d)];
                std::vector<float> projected(static_cast<std::size_t>(c.bandOutputs(b)));
                for (int r = 0; r < c.bandOutputs(b); ++r)
                    projected[static_cast<std::size_t>(r)] = gelu(dot(token, values(id) + r * d, d) + values(tensorId::biasOf(id))[r]);
                // Bin e of the band owns the v projected values from e * v on: with v = 4, bin 2
                // reads values 8 to 11. The band therefore needs at least its width times v
                // outputs.
                for (int e = 0; e < c.bandWidths[static_cast<std::size_t>(b)]; ++e)
                    for (int j = 0; j < w; ++j) {
                        // Columns from filterValues() on come from the gain head, whose rows count
                        // from 0 again.
                        const bool gain = j >= c.filterValues();
                        const auto decode = gain ? tensorId::gainHead : tensorId::filterHead;
                        const int row = gain ? j - c.filterValues() : j;
                        out[static_cast<std::size_t>((n * c.bins + c.bandStarts[static_cast<std::size_t>(b)] + e) * w + j)] =
                            dot(&projected[static_cast<std::size_t>(e * v)], values(decode) + row * v, v) +
                            values(tensorId::biasOf(decode))[row];
                    }
            }
        return out;
    }

private:
    const float* values(std::uint32_t id) const { return store.storage.data() + store.tensor(id).offset; }

    // Adding up in double and rounding once at the end keeps the reference's own error well below
    // the fp32 error it is there to measure.
    static float dot(const float* a, const float* b, int n)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += static_cast<double>(a[i]) * b[i];
        return static_cast<float>(sum);
    }

    // The exact form with erf, not the tanh approximation, which would differ from it by more than
    // rounding.
    static float gelu(float x) { return static_cast<float>(0.5 * x * (1.0 + std::erf(x / std::sqrt(2.0)))); }

    std::vector<float> layerNorm(const std::vector<float>& x, int rows, std::uint32_t id) const
    {
        const int d = c.modelWidth;
        std::vector<float> out(x.size());
        for (int r = 0; r < rows; ++r) {
            const float* row = &x[static_cast<std::size_t>(r * d)];
            double mean = 0.0, variance = 0.0;
            for (int i = 0; i < d; ++i)
                mean += row[i];
            mean /= d;
            for (int i = 0; i < d; ++i)
                variance += (row[i] - mean) * (row[i] - mean);
            // The 1e-5 under the root keeps a row of equal values finite: its variance of 0 gives
            // a scale of about 316, the differences from the mean are 0, and just the bias is
            // left.
            const double scale = 1.0 / std::sqrt(variance / d + 1e-5);
            for (int i = 0; i < d; ++i)
                out[static_cast<std::size_t>(r * d + i)] =
                    static_cast<float>((row[i] - mean) * scale * values(id)[i] + values(tensorId::biasOf(id))[i]);
        }
        return out;
    }

    std::vector<float> dense(const std::vector<float>& x, int rows, std::uint32_t id, int outputs, int inputs) const
    {
        std::vector<float> y(static_cast<std::size_t>(rows * outputs));
        for (int r = 0; r < rows; ++r)
            for (int o = 0; o < outputs; ++o)
                y[static_cast<std::size_t>(r * outputs + o)] =
                    dot(&x[static_cast<std::size_t>(r * inputs)], values(id) + o * inputs, inputs) +
                    values(tensorId::biasOf(id))[o];
        return y;
    }

    // Turns value k together with value k + half, not with its neighbour, so the two halves share
    // their frequencies. A head of 8 values has the four frequencies 1, 0.1, 0.01 and 0.001.
    std::vector<float> rotated(const float* x, int position) const
    {
        const int hd = c.headWidth(), half = hd / 2;
        std::vector<float> out(x, x + hd);
        for (int k = 0; k < half; ++k) {
            const auto angle = static_cast<float>(position * (1.0 / std::pow(10000.0, 2.0 * k / hd)));
            out[static_cast<std::size_t>(k)] = x[k] * std::cos(angle) - x[k + half] * std::sin(angle);
            out[static_cast<std::size_t>(k + half)] = x[k + half] * std::cos(angle) + x[k] * std::sin(angle);
        }
        return out;
    }

    // Attention over the normalised tokens is added to x first; the feed-forward part then
    // normalises the x that attention has already changed. The axis picks the weights and also
    // what a token attends to: the bands of its own frame, or its own band in this and earlier
    // frames.
    void block(std::vector<float>& x, int frames, int layer, Axis axis)
    {
        const int d = c.modelWidth, f = c.hiddenWidth(), hd = c.headWidth(), rows = frames * c.bands;
        const auto id = [&](BlockPiece piece) { return tensorId::ofBlock(layer, axis, piece); };
        const auto normed = layerNorm(x, rows, id(BlockPiece::AttentionNorm));
        const auto q = dense(normed, rows, id(BlockPiece::Query), d, d);
        const auto k = dense(normed, rows, id(BlockPiece::Key), d, d);
        const auto v = dense(normed, rows, id(BlockPiece::Value), d, d);
        std::vector<float> attended(static_cast<std::size_t>(rows * d));
        // A head is a slice of hd neighbouring values inside a token's vector, so head h starts h
        // * hd values into it.
        const auto at = [&](const std::vector<float>& t, int n, int b, int h) { return &t[static_cast<std::size_t>((n * c.bands + b) * d + h * hd)]; };

        for (int h = 0; h < c.heads; ++h)
            for (int n = 0; n < frames; ++n)
                for (int b = 0; b < c.bands; ++b) {
                    std::vector<std::vector<float>> keys, vals;
                    std::vector<float> query(at(q, n, b, h), at(q, n, b, h) + hd);
                    if (axis == Axis::Bands) {
                        // Across bands there is neither a mask nor a rotation: a token sees each
                        // band of its frame, itself included.
                        for (int other = 0; other < c.bands; ++other) {
                            keys.emplace_back(at(k, n, other, h), at(k, n, other, h) + hd);
                            vals.emplace_back(at(v, n, other, h), at(v, n, other, h) + hd);
                        }
                    } else {
                        auto& past = history[static_cast<std::size_t>(layer)];
                        // The rings of a layer's bands grow in step, so band 0 gives the length
                        // for all of them.
                        const int p = past.empty() ? 0 : static_cast<int>(past[0].size());
                        // Positions count from the oldest kept frame, not from the start of the
                        // stream. That is enough, because the product of two rotated vectors
                        // depends only on the difference of their positions.
                        query = rotated(query.data(), p + n);
                        for (int m = 0; m < p + n + 1; ++m) {
                            // Keeps the window at attentionFrames, the current frame included.
                            // With p = 7 and n = 2 the query stands at 9: m = 0 and 1 lie 9 and 8
                            // frames back and are skipped, and m = 2 to 9 leave 8 keys. The loop's
                            // end at p + n shuts out later frames.
                            if (p + n - m >= c.attentionFrames)
                                continue;
                            const float* key = m < p ? &past[static_cast<std::size_t>(b)][static_cast<std::size_t>(m)].first[static_cast<std::size_t>(h * hd)]
                                                     : at(k, m - p, b, h);
                            const float* value = m < p ? &past[static_cast<std::size_t>(b)][static_cast<std::size_t>(m)].second[static_cast<std::size_t>(h * hd)]
                                                       : at(v, m - p, b, h);
                            // The history holds keys unrotated, because a frame's position moves
                            // down as older frames are dropped. Each key is turned here by its
                            // present position; values are not turned.
                            keys.push_back(rotated(key, m));
                            vals.emplace_back(value, value + hd);
                        }
                    }
                    std::vector<double> scores;
                    double largest = -1e300;
                    for (const auto& key : keys) {
                        scores.push_back(dot(query.data(), key.data(), hd) / std::sqrt(static_cast<double>(hd)));
                        largest = std::max(largest, scores.back());
                    }
                    double total = 0.0;
                    // With the largest score taken off, the greatest term is exp(0) = 1, so
                    // nothing overflows and total is at least 1. The scores are overwritten with
                    // these terms and serve as weights below.
                    for (double& s : scores)
                        total += (s = std::exp(s - largest));
                    float* out = &attended[static_cast<std::size_t>((n * c.bands + b) * d + h * hd)];
                    for (int i = 0; i < hd; ++i) {
                        double sum = 0.0;
                        for (std::size_t m = 0; m < vals.size(); ++m)
                            sum += scores[m] / total * vals[m][static_cast<std::size_t>(i)];
                        out[i] = static_cast<float>(sum);
                    }
                }
        // The history grows only after every head and frame has read it. A push inside the loops
        // above would change p, and with it the positions, in the middle of a block.
        if (axis == Axis::Time) {
            auto& past = history[static_cast<std::size_t>(layer)];
            past.resize(static_cast<std::size_t>(c.bands));
            for (int b = 0; b < c.bands; ++b)
                for (int n = 0; n < frames; ++n) {
                    auto& ring = past[static_cast<std::size_t>(b)];
                    ring.push_back({std::vector<float>(&k[static_cast<std::size_t>((n * c.bands + b) * d)], &k[static_cast<std::size_t>((n * c.bands + b) * d)] + d),
                                    std::vector<float>(&v[static_cast<std::size_t>((n * c.bands + b) * d)], &v[static_cast<std::size_t>((n * c.bands + b) * d)] + d)});
                    // Keeps attentionFrames - 1 frames, 7 here, which together with the current
                    // frame fill the window.
                    if (static_cast<int>(ring.size()) > c.attentionFrames - 1)
                        ring.erase(ring.begin());
                }
        }
        const auto projected = dense(attended, rows, id(BlockPiece::AttentionOutput), d, d);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += projected[i];
        auto up = dense(layerNorm(x, rows, id(BlockPiece::FeedForwardNorm)), rows, id(BlockPiece::Expand), f, d);
        for (float& value : up)
            value = gelu(value);
        const auto down = dense(up, rows, id(BlockPiece::Contract), d, f);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += down[i];
    }

    SeparatorConfig c;
    const WeightStore& store;
    /// Per layer and band, the keys and values of the past frames, oldest first.
    std::vector<std::vector<std::vector<std::pair<std::vector<float>, std::vector<float>>>>> history;
};

// Energy of the difference over energy of the expected values: -60 dB is a millionth of the
// energy, about a thousandth of the amplitude. The floor of 1e-30 keeps the logarithm finite for
// equal inputs. The expected values must not all be zero, and got needs at least as many values.
double nullDb(const std::vector<float>& got, const std::vector<float>& expected)
{
    double error = 0.0, level = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        error += (got[i] - expected[i]) * static_cast<double>(got[i] - expected[i]);
        level += expected[i] * static_cast<double>(expected[i]);
    }
    return 10.0 * std::log10(std::max(error, 1e-30) / level);
}

std::vector<float> randomTokens(int count, std::mt19937& random)
{
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<float> tokens(static_cast<std::size_t>(count));
    for (float& t : tokens)
        t = normal(random);
    return tokens;
}

class SoftwareBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::onlySoftwareDevice())
            GTEST_SKIP() << "needs the Vulkan loader and Mesa's software driver";
    }

    // A failed expectation does not stop the test, so callers must assert that the result is not
    // null. failingSubmission is the index, from 0, of the submission made to fail; the default of
    // -1 matches none.
    std::unique_ptr<VulkanBackend> make(const WeightStore& store, int failingSubmission = -1)
    {
        BackendOptions options;
        options.instance.validation = true;
        options.instance.software = SoftwareAdapter::Accept;
        options.failingSubmission = failingSubmission;
        options.fenceTimeoutMs = test::slowDeviceTimeoutMs;
        std::string error;
        auto backend = VulkanBackend::create(config, store, options, error);
        EXPECT_NE(backend, nullptr) << error;
        return backend;
    }

    SeparatorConfig config = smallConfig();
};

TEST_F(SoftwareBackend, LayersAndHeadMatchThePlainNetworkAcrossRingWrap)
{
    const auto store = randomStore(config, 7);
    auto backend = make(store);
    ASSERT_NE(backend, nullptr);
    EXPECT_NE(backend->description().find(", fp32, gpu-head+combine, self-bench "), std::string::npos)
        << backend->description();
    EXPECT_EQ(backend->maxFrames(), 7);

    Reference reference(config, store);
    std::mt19937 random(3);
    const int perFrame = config.bands * config.modelWidth;
    // 31 frames in all: the ring of 7 past frames wraps several times.
    for (const int frames : {1, 2, 3, 4, 5, 6, 7, 3}) {
        auto tokens = randomTokens(frames * perFrame, random);
        // The layers overwrite their input on both sides, so the copy has to be taken before
        // either runs.
        auto expected = tokens;
        reference.runLayers(expected, frames);
        // Blocks of 2, 4 and 6 frames take the path with the head, the others the body alone.
        // Mixing them checks that both calls read and extend the same ring.
        const bool withHead = frames % 2 == 0;
        if (withHead) {
            std::vector<float> head(static_cast<std::size_t>(frames * config.bins * (config.filterValues() + config.sources)));
            ASSERT_TRUE(backend->runBodyAndHead(tokens.data(), frames, head.data()));
            EXPECT_LT(nullDb(head, reference.head(expected, frames)), -60.0) << frames << " frames with the head";
        } else {
            ASSERT_TRUE(backend->runBody(tokens.data(), frames));
            EXPECT_LT(nullDb(tokens, expected), -60.0) << frames << " frames";
        }
    }

    // A check run starts from an empty ring and leaves the stream's alone.
    auto tokens = randomTokens(5 * perFrame, random);
    auto fresh = tokens;
    Reference(config, store).runLayers(fresh, 5);
    ASSERT_TRUE(backend->runBlock(tokens.data(), 5, nullptr, true));
    EXPECT_LT(nullDb(tokens, fresh), -60.0);
    // The stream's reference has not seen the 5 checked frames. Had they entered the backend's
    // ring, these 2 frames would attend to them and miss the limit.
    auto next = randomTokens(2 * perFrame, random);
    auto expected = next;
    reference.runLayers(expected, 2);
    ASSERT_TRUE(backend->runBody(next.data(), 2));
    EXPECT_LT(nullDb(next, expected), -60.0);

    const auto messages = backend->validationMessages();
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(SoftwareBackend, RefusesWhatItCannotRunAndStopsAfterALostDevice)
{
    const auto store = randomStore(config, 8);
    // The upload and the three runs of the self-bench come first.
    auto backend = make(store, 5);
    ASSERT_NE(backend, nullptr);
    // Room for 8 frames, one more than the backend takes, so that the refused block still lies
    // inside the buffer.
    std::vector<float> tokens(static_cast<std::size_t>(8 * config.bands * config.modelWidth), 0.1f);
    EXPECT_FALSE(backend->runBody(tokens.data(), 0));
    EXPECT_FALSE(backend->runBody(tokens.data(), 8));
    EXPECT_FALSE(backend->failed());

    // Counted from 0, the upload and the self-bench are submissions 0 to 3, this run is 4 and the
    // next is 5, the one made to fail. The two refused blocks used up no number.
    ASSERT_TRUE(backend->runBody(tokens.data(), 1));
    EXPECT_FALSE(backend->runBody(tokens.data(), 1));
    EXPECT_TRUE(backend->failed());
    EXPECT_TRUE(backend->deviceLost());
    EXPECT_FALSE(backend->runBody(tokens.data(), 1));
}

TEST_F(SoftwareBackend, CreationNamesWhatStoppedIt)
{
    const auto store = randomStore(config, 9);
    std::string error;
    // Default options turn down a CPU adapter, and SetUp() has left the loader no other kind.
    EXPECT_EQ(VulkanBackend::create(config, store, {}, error), nullptr);
    EXPECT_EQ(error, "no hardware adapter");

    BackendOptions software;
    software.instance.software = SoftwareAdapter::Accept;
    auto wide = config;
    wide.heads = 1; // a head of 16 values passes, one of 33 does not
    wide.modelWidth = 33;
    // The store still has the tensors of the 16 wide network, so this text also shows that the
    // geometry is judged before the weights.
    EXPECT_EQ(VulkanBackend::create(wide, store, software, error), nullptr);
    EXPECT_EQ(error, "geometry outside gpu12 kernel bounds");

    // Rows out of place need widths in fours.
    auto odd = config;
    odd.heads = 1;
    odd.modelWidth = 18;
    auto shuffled = randomStore(odd, 10);
    // One entry for each row of the expand matrix, 2 x 18 = 36. The store itself fits the width of
    // 18, so what ends creation is the row map together with a width that is no multiple of 4.
    shuffled.rowMaps[tensorId::ofBlock(1, Axis::Time, BlockPiece::Expand)] = kitsense::WipedVector<int>(36);
    EXPECT_EQ(VulkanBackend::create(odd, shuffled, software, error), nullptr);
    EXPECT_EQ(error, "container geometry unsupported (CPU path only)");

    WeightStore empty;
    EXPECT_EQ(VulkanBackend::create(config, empty, software, error), nullptr);
    EXPECT_EQ(error, "E7106");

    // A kernel of the body that the driver refuses ends creation with its place in the build order.
    for (const Kernel refused : {Kernel::RingAppend, Kernel::GemmStore}) {
        auto refusing = software;
        refusing.failingKernel = static_cast<int>(refused);
        EXPECT_EQ(VulkanBackend::create(config, store, refusing, error), nullptr);
        // Only the start is compared, since what follows the device name depends on the installed
        // driver.
        EXPECT_TRUE(error.starts_with("PSO " + std::to_string(static_cast<int>(refused)) + " build failed (llvmpipe"))
            << error;
    }

    // SetUp() has already loaded the usual loader, so the error also shows that the name in the
    // options is the one tried.
    software.instance.loaderName = "libvulkan-absent.so.1";
    EXPECT_EQ(VulkanBackend::create(config, store, software, error), nullptr);
    EXPECT_EQ(error, "no Vulkan loader");
}

} // namespace
} // namespace bt6::gpu
