#include "weights/FrameSeparator.h"

#include "models/Stems.h"
#include "models/separator/TensorIds.h"
#include "weights/SeparatorModels.h"

#include <stdexcept>

// Nothing can be taken out of a token, and every block reads it through a norm. So each stage writes values that dwarf
// those before it, and where a norm must not bend them, a still larger pair of constants, the ballast, fixes its scale.

namespace bt6::weights {

namespace {

using namespace kitsense;
using tensorId::Axis;
using tensorId::BandPiece;
using tensorId::biasOf;
using tensorId::BlockPiece;

constexpr int tokenWidth = 256;
constexpr int bandCount = 64;
constexpr int cellsPerBand = 6;
constexpr int slotsPerCell = 20;
constexpr int featuresPerBand = 1 + cellsPerBand;

/// What stands where in a band's token, until the frame's token takes all of it.
namespace slot {
constexpr int spectrum = 0;
constexpr int band = spectrum + cellsPerBand * slotsPerCell; ///< One per band.
constexpr int reference = band + bandCount;
constexpr int features = reference + 1;
constexpr int zero = features + featuresPerBand;
constexpr int ballast = tokenWidth - 2;
} // namespace slot

/// So faint a window keeps each band's variance below the epsilon of its norm, which then leaves the level in.
/// Synthesis divides it out again.
constexpr float windowScale = 1e-3f;
constexpr float spectrumGain = 2e4f;
constexpr float featureScale = 1e5f;
constexpr float featureBallast = 1e8f;
constexpr float embeddingScale = 1e10f;
constexpr float embeddingBallast = 1e13f;
constexpr float trainedScale = 1e14f;

/// A GELU of values this much enlarged is a rectifier.
constexpr float sharpness = 1e4f;

constexpr int levelKnots = 64;
constexpr float highestKnot = 12.0f;
constexpr float knotRatio = 1.2f;
constexpr float shareScale = 1.0f / 72.0f;

/// gelu(slope * x + reach) - gelu(slope * x - reach) rises from 0 to 2 * reach. These two together are a sigmoid.
struct Ramp {
    float weight;
    float slope;
    float reach;
};
constexpr Ramp maskRamps[] = {{0.647f, 0.694f, 1.418f}, {0.353f, 100.0f, 552.0f}};

/// What a norm divides by when the ballast outweighs the rest of the token.
float deviationOf(float ballast)
{
    return ballast * std::sqrt(2.0f / tokenWidth);
}

struct Layer {
    Layer(Checkpoint& model, std::uint32_t id) : weights(model.at(id)), bias(model.at(biasOf(id)).values) {}

    void addBallast(float ballast)
    {
        bias[slot::ballast] += ballast;
        bias[slot::ballast + 1] -= ballast;
    }

    Tensor& weights;
    std::vector<float>& bias;
};

/// The mean of the channels, sorted into cells. It sums to zero, as do the constants beside it, so the next norm only
/// divides, and leaves the inverse of the band's level in the constants' slots.
void spreadSpectrum(Checkpoint& model, const SeparatorConfig& config)
{
    for (float& value : model.at(tensorId::window).values)
        value *= windowScale;

    for (int band = 0; band < bandCount; ++band) {
        Layer input(model, tensorId::ofBand(band, BandPiece::Input));
        const int width = config.bandWidths[band];
        std::array<int, cellsPerBand> used{};
        for (int bin = 0; bin < width; ++bin)
            for (const int part : {0, 1}) {
                const int cell = bin * cellsPerBand / width;
                const int row = slot::spectrum + cell * slotsPerCell + used[cell]++;
                for (int channel = 0; channel < config.channels; ++channel)
                    input.weights.at(row, (2 * channel + part) * width + bin) = spectrumGain / config.channels;
            }
        input.bias[slot::band + band] = 1.0f;
        input.bias[slot::reference] = -1.0f;
    }
}

/// Writes the logarithm of the band's level, each cell's share of it, and a mark in the slot of every other band.
void measureBands(Checkpoint& model)
{
    Layer expand(model, tensorId::ofBlock(0, Axis::Bands, BlockPiece::Expand));
    Layer contract(model, tensorId::ofBlock(0, Axis::Bands, BlockPiece::Contract));
    int unit = 0;
    // Adds gain * max(0, offset + slope * token[from]) to token[to].
    const auto rectify = [&](int from, float slope, float offset, int to, float gain) {
        expand.weights.at(unit, from) = sharpness * slope;
        expand.bias[unit] = sharpness * offset;
        contract.weights.at(to, unit++) = gain * featureScale / sharpness;
    };

    for (int knot = 0; knot < levelKnots; ++knot)
        rectify(slot::reference, std::pow(knotRatio, static_cast<float>(knot)) / highestKnot, 1.0f, slot::features,
                1.0f / levelKnots);
    for (int i = 0; i < cellsPerBand * slotsPerCell; ++i)
        for (const float sign : {1.0f, -1.0f})
            rectify(slot::spectrum + i, sign, 0.0f, slot::features + 1 + i / slotsPerCell, shareScale);
    for (int band = 0; band < bandCount; ++band)
        rectify(slot::band + band, -spectrumGain, 1.0f, slot::band + band, 1.0f);
    contract.addBallast(featureBallast);
}

/// Writes the band's term of the embedding. Every band has hidden units of its own, which the marks shut in the others.
void embedBands(Checkpoint& model, Tensor& embedding)
{
    Layer expand(model, tensorId::ofBlock(0, Axis::Time, BlockPiece::Expand));
    Layer contract(model, tensorId::ofBlock(0, Axis::Time, BlockPiece::Contract));
    const float gain = sharpness * deviationOf(featureBallast) / featureScale;
    for (int unit = 0; unit < bandCount * featuresPerBand; ++unit) {
        expand.weights.at(unit, slot::features + unit % featuresPerBand) = gain;
        expand.weights.at(unit, slot::band + unit / featuresPerBand) = -2.0f * gain;
        expand.weights.at(unit, slot::zero) = gain; // undoes the norm's centring
        for (int row = 0; row < slot::ballast; ++row)
            contract.weights.at(row, unit) = embedding.at(row, unit) * embeddingScale / sharpness;
    }
    contract.addBallast(embeddingBallast);
}

/// Attention without queries takes the mean over the bands, which adds up their terms.
void gatherBands(Checkpoint& model, const Tensor& embeddingBias)
{
    Layer value(model, tensorId::ofBlock(1, Axis::Bands, BlockPiece::Value));
    Layer output(model, tensorId::ofBlock(1, Axis::Bands, BlockPiece::AttentionOutput));
    for (int row = 0; row < slot::ballast; ++row) {
        value.weights.at(row, row) = 1.0f;
        value.weights.at(row, slot::ballast) = value.weights.at(row, slot::ballast + 1) = -0.5f; // undoes the centring
        output.weights.at(row, row) = bandCount * deviationOf(embeddingBallast) / embeddingScale * trainedScale;
        output.bias[row] = embeddingBias.values[row] * trainedScale;
    }
    output.addBallast(-embeddingBallast);
}

void enlargeTrainedBlocks(Checkpoint& model, const SeparatorConfig& config)
{
    for (int layer = 0; layer < config.layers; ++layer)
        for (const Axis axis : {Axis::Bands, Axis::Time})
            for (const BlockPiece piece : {BlockPiece::AttentionOutput, BlockPiece::Contract}) {
                const std::uint32_t id = tensorId::ofBlock(layer, axis, piece);
                for (const std::uint32_t part : {id, biasOf(id)})
                    for (float& value : model.at(part).values)
                        value *= trainedScale;
            }
}

/// Calls `use(feature, stem, ramp, side)` for the 24 features of a bin: both sides of each stem's ramps.
template <class Use>
void forEachBinFeature(const Use& use)
{
    int feature = 0;
    for (int stem = 0; stem < stemCount; ++stem)
        for (const Ramp& ramp : maskRamps)
            for (const float side : {1.0f, -1.0f})
                use(feature++, stem, ramp, side);
}

void spreadMasks(Checkpoint& model, const SeparatorConfig& config, const Layer& head, const Tensor& maskOfBin)
{
    const int masksPerStem = head.weights.rows() / stemCount;
    for (int band = 0; band < bandCount; ++band) {
        Layer output(model, tensorId::ofBand(band, BandPiece::Output));
        for (int bin = 0; bin < config.bandWidths[band]; ++bin)
            forEachBinFeature([&](int feature, int stem, const Ramp& ramp, float side) {
                const int from = stem * masksPerStem + static_cast<int>(maskOfBin.values[config.bandStarts[band] + bin]);
                const int row = bin * config.binFeatures + feature;
                output.bias[row] = ramp.slope * head.bias.at(from) + side * ramp.reach;
                for (int column = 0; column < tokenWidth; ++column)
                    output.weights.at(row, column) = ramp.slope * head.weights.at(from, column);
            });
    }
}

/// Each filter is a real first tap, and the gains stay at 1.
void applyMasks(Checkpoint& model, const SeparatorConfig& config)
{
    Layer filter(model, tensorId::filterHead);
    for (int channel = 0; channel < config.channels; ++channel) {
        const auto rowOf = [&](int output) { return 2 * (output * config.channels + channel); };
        filter.bias[rowOf(stemCount)] = 1.0f;
        forEachBinFeature([&](int feature, int stem, const Ramp& ramp, float side) {
            const float share = side * ramp.weight / (2.0f * ramp.reach);
            filter.weights.at(rowOf(stemOfSeparatorOutput(stem)), feature) = share;
            filter.weights.at(rowOf(stemCount), feature) = -share;
        });
    }
    std::ranges::fill(model.at(biasOf(tensorId::gainHead)).values, certainLogit);
}

} // namespace

Checkpoint expandFrameSeparator(Checkpoint trained)
{
    const auto config = SeparatorConfig::standard();
    Checkpoint own;
    for (std::uint32_t id = frameTensor::embedding; id <= frameTensor::maskOfBin; ++id)
        own.insert(trained.extract(id));
    if (own[frameTensor::embedding].shape != std::vector{slot::ballast, bandCount * featuresPerBand} ||
        std::ssize(own[biasOf(frameTensor::embedding)].values) != slot::ballast ||
        !own.contains(frameTensor::maskHead) || own[frameTensor::maskHead].rowLength() != tokenWidth ||
        std::ssize(own[frameTensor::maskOfBin].values) != config.bins)
        throw std::runtime_error("the checkpoint is not that of a frame separator");

    Checkpoint model = widenSeparator(trained);
    enlargeTrainedBlocks(model, config);
    spreadSpectrum(model, config);
    measureBands(model);
    embedBands(model, own[frameTensor::embedding]);
    gatherBands(model, own[biasOf(frameTensor::embedding)]);
    spreadMasks(model, config, {own, frameTensor::maskHead}, own[frameTensor::maskOfBin]);
    applyMasks(model, config);
    return model;
}

} // namespace bt6::weights
