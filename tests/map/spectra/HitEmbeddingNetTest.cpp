#include "map/spectra/HitEmbeddingNet.h"
#include "core/bytes/Fnv1a.h"
#include "map/spectra/HitEmbeddingFile.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace bt6::map {
namespace {

using namespace spectrumLayout;

std::uint64_t fingerprint(std::span<const float> values)
{
    core::Fnv1a64 hash;
    for (const float value : values)
        hash.add(std::bit_cast<std::uint32_t>(value));
    return hash.value();
}

/// A tensor in the front end's range: decibels round zero in the first channel, rises in the second.
MelFrontEnd::Tensor madeUpTensor()
{
    const auto values = test::noise(MelFrontEnd::Tensor{}.size(), 91, 3.0f);
    MelFrontEnd::Tensor tensor;
    std::ranges::copy(values, tensor.begin());
    return tensor;
}

HitEmbeddingWeights madeUpWeights()
{
    HitEmbeddingWeights weights;
    for (std::uint32_t seed = 1; auto* table : weights.tables())
        *table = test::noise(table->size(), seed++, 0.17f);
    return weights;
}

// The fingerprints are those of the first form of the network, a plain loop over outputs, inputs and taps: a faster
// form must keep every output's chain of additions.
TEST(HitEmbeddingNet, GivesTheBitsOfThePlainConvolution)
{
    const auto tensor = madeUpTensor();
    const std::pair<HitEmbeddingWeights, std::uint64_t> cases[]{
        {madeUpWeights(), 9748514089517607027u},
        {loadHitEmbedding(test::sourcePath("data/hit-embedding.bin")), 16243040533872351845u},
    };
    for (std::size_t i = 0; const auto& [weights, expected] : cases) {
        std::array<float, blockSize> block{};
        HitEmbeddingNet(weights).evaluate(tensor, block);
        EXPECT_EQ(fingerprint(block), expected) << i++;
    }
}

} // namespace
} // namespace bt6::map
