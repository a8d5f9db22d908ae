#include "models/separator/SeparatorWeights.h"

#include "models/ModelError.h"
#include "models/kernels/PackedGemm.h"
#include "models/separator/TensorIds.h"

#include <array>

namespace bt6::kitsense {

namespace {

using tensorId::Axis;
using tensorId::BandPiece;
using tensorId::BlockPiece;

class Binder {
public:
    explicit Binder(WeightStore& weightStore) : store(weightStore) {}

    NormLayer norm(std::uint32_t id, int width) const
    {
        return {bindTensor(id, width, noRowMap), bindTensor(tensorId::biasOf(id), width, noRowMap), width};
    }

    DenseLayer dense(std::uint32_t id, int outputs, int inputs) const
    {
        DenseLayer layer{bindTensor(id, outputs * inputs, outputs), bindTensor(tensorId::biasOf(id), outputs, noRowMap),
                         inputs, outputs, ColumnOrder{}};
        layer.order.add(store.rowMap(id), 0);
        return layer;
    }

    DenseLayer denseInRowOrder(std::uint32_t id, int outputs, int inputs) const
    {
        bindTensor(id, outputs * inputs, noRowMap);
        return dense(id, outputs, inputs);
    }

    BlockWeights block(const SeparatorConfig& config, int layer, Axis axis) const
    {
        const auto id = [=](BlockPiece piece) { return tensorId::ofBlock(layer, axis, piece); };
        const int width = config.modelWidth;

        BlockWeights block;
        block.attentionNorm = norm(id(BlockPiece::AttentionNorm), width);
        join({id(BlockPiece::Query), id(BlockPiece::Key), id(BlockPiece::Value)}, width, block);
        block.attentionOutput = dense(id(BlockPiece::AttentionOutput), width, width);
        block.feedForwardNorm = norm(id(BlockPiece::FeedForwardNorm), width);
        block.expand = dense(id(BlockPiece::Expand), config.hiddenWidth(), width);
        block.contract = dense(id(BlockPiece::Contract), width, config.hiddenWidth());

        block.attends = !block.attentionOutput.isAllZero();
        block.feedsForward = !block.contract.isAllZero();
        if (!block.attends) {
            block.queryKeyValue = DenseLayer{};
            block.joinedStorage = WipedVector<float>{};
        }
        return block;
    }

private:
    static constexpr int noRowMap = 0;

    float* bindTensor(std::uint32_t id, int elements, int rows) const
    {
        const TensorView& view = store.tensor(id);
        require(view.count == static_cast<std::size_t>(elements), ModelError::TensorSizeMismatch);
        if (!store.rowMap(id).empty()) {
            require(rows != noRowMap, ModelError::UnexpectedRowMap);
            require(!view.shape.empty() && view.shape.front() == rows, ModelError::RowMapMismatch);
        }
        return store.values(view).data();
    }

    void join(const std::array<std::uint32_t, 3>& ids, int width, BlockWeights& block) const
    {
        const int outputs = 3 * width;
        block.joinedStorage.resize(static_cast<std::size_t>(outputs * (width + 1)));
        float* weights = block.joinedStorage.data();
        float* bias = weights + outputs * width;
        block.queryKeyValue = {weights, bias, width, outputs, ColumnOrder{}};

        int firstColumn = 0;
        for (const auto id : ids) {
            const DenseLayer third = dense(id, width, width);
            std::copy_n(third.weights, width * width, weights + firstColumn * width);
            std::copy_n(third.bias, width, bias + firstColumn);
            block.queryKeyValue.order.add(store.rowMap(id), firstColumn);
            firstColumn += width;
        }
    }

    WeightStore& store;
};

} // namespace

SeparatorWeights::SeparatorWeights(const SeparatorConfig& config, WeightStore& store)
{
    const Binder bind(store);
    const int width = config.modelWidth;

    layers.reserve(static_cast<std::size_t>(config.layers));
    for (int layer = 0; layer < config.layers; ++layer)
        layers.push_back({bind.block(config, layer, Axis::Bands), bind.block(config, layer, Axis::Time)});

    for (int band = 0; band < config.bands; ++band)
        bands.push_back({bind.norm(tensorId::ofBand(band, BandPiece::Norm), config.bandInputs(band)),
                         bind.dense(tensorId::ofBand(band, BandPiece::Input), width, config.bandInputs(band)),
                         bind.dense(tensorId::ofBand(band, BandPiece::Output), config.bandOutputs(band), width)});

    finalNorm = bind.norm(tensorId::finalNorm, width);
    filterHead = bind.dense(tensorId::filterHead, config.filterValues(), config.binFeatures);
    if (config.gainHead)
        gainHead = bind.denseInRowOrder(tensorId::gainHead, config.sources, config.binFeatures);
}

void SeparatorWeights::pack(WeightStore& store)
{
    std::vector<DenseLayer*> own;
    std::vector<DenseLayer*> stored{&filterHead, &gainHead};
    for (BandWeights& band : bands)
        stored.insert(stored.end(), {&band.input, &band.output});
    for (LayerWeights& layer : layers)
        for (BlockWeights* block : {&layer.acrossBands, &layer.alongTime}) {
            own.push_back(&block->queryKeyValue);
            stored.insert(stored.end(), {&block->attentionOutput, &block->expand, &block->contract});
        }

    WipedVector<float> scratch;
    const auto packAll = [&](const std::vector<DenseLayer*>& matrices) {
        for (DenseLayer* matrix : matrices) {
            scratch.resize(static_cast<std::size_t>(panelWidth * matrix->inputs));
            packPanelsInPlace(matrix->weights, matrix->outputs, matrix->inputs, scratch.data());
        }
    };
    packAll(own);
    if (!store.packed)
        packAll(stored);
    store.packed = true;
}

} // namespace bt6::kitsense
