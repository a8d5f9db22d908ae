/*
 * Turns the tensors of a weight store into the layers the network runs, in three stages whose
 * order matters. Binder first checks each tensor's element count and row map and hands out views
 * that point into the store, queueing the matrices that may be rewritten. At a level other than
 * Blas the queued matrices then become panels in place. Compiler last builds the layers from the
 * views, leaving out rows and inputs that cannot change the result. A tensor that does not fit
 * throws in the first stage, before this constructor has rewritten anything in the store.
 */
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

// One block's tensors as checked views into the store, held from binding until the layers are
// built after packing.
struct BoundBlock {
    NormLayer attentionNorm;
    MatrixView query, key, value, attentionOutput;
    NormLayer feedForwardNorm;
    MatrixView expand, contract;
};

struct BoundBand {
    NormLayer norm;
    MatrixView input, output;
};

/// A matrix of the store that the packed levels rewrite in place.
struct StoredMatrix {
    float* weights;
    int rows;
    int columns;
};

// Binds tensors and remembers which matrices to pack. Everything must be bound before
// `packInPlace`, which rewrites only what is queued by then and marks the whole store as packed.
class Binder {
public:
    explicit Binder(WeightStore& weightStore) : store(weightStore) {}

    NormLayer norm(std::uint32_t id, int width) const
    {
        return {bindTensor(id, width, noRowMap), bindTensor(tensorId::biasOf(id), width, noRowMap), width};
    }

    /// One that the packed levels rewrite in place.
    MatrixView packable(std::uint32_t id, int outputs, int inputs)
    {
        // The checks run first, so only a matrix of the expected size is queued for rewriting.
        const MatrixView view = matrix(id, outputs, inputs);
        inPlace.push_back({store.values(store.tensor(id)).data(), outputs, inputs});
        return view;
    }

    // Only the weights may come with a row map, which is passed on in the view; a bias with one is
    // refused.
    MatrixView matrix(std::uint32_t id, int outputs, int inputs) const
    {
        return {bindTensor(id, outputs * inputs, outputs), bindTensor(tensorId::biasOf(id), outputs, noRowMap), outputs,
                inputs, store.rowMap(id)};
    }

    MatrixView packableInRowOrder(std::uint32_t id, int outputs, int inputs)
    {
        // Bound here only for the check: with `noRowMap` it throws if the matrix has a row map,
        // which `packable` alone would accept.
        bindTensor(id, outputs * inputs, noRowMap);
        return packable(id, outputs, inputs);
    }

    // Query, key and value go through `matrix` and so are never queued: they keep their stored
    // layout at every level. The other three matrices are queued for panels.
    BoundBlock block(const SeparatorConfig& config, int layer, Axis axis)
    {
        const auto id = [=](BlockPiece piece) { return tensorId::ofBlock(layer, axis, piece); };
        const int width = config.modelWidth;
        return {norm(id(BlockPiece::AttentionNorm), width),
                matrix(id(BlockPiece::Query), width, width),
                matrix(id(BlockPiece::Key), width, width),
                matrix(id(BlockPiece::Value), width, width),
                packable(id(BlockPiece::AttentionOutput), width, width),
                norm(id(BlockPiece::FeedForwardNorm), width),
                packable(id(BlockPiece::Expand), config.hiddenWidth(), width),
                packable(id(BlockPiece::Contract), width, config.hiddenWidth())};
    }

    /// Rewrites the store's matrices into panels, once for the store.
    void packInPlace() const
    {
        // The flag belongs to the store, not to this binder. A second network built on the same
        // store stops here; packing again would read panels as plain rows and scramble the
        // weights.
        if (store.packed)
            return;
        WipedVector<float> scratch;
        for (const auto& [weights, rows, columns] : inPlace) {
            scratch.resize(static_cast<std::size_t>(panelWidth * columns));
            packPanelsInPlace(weights, rows, columns, scratch.data());
        }
        store.packed = true;
    }

private:
    static constexpr int noRowMap = 0;

    // `rows` is the row count for a tensor that may have a row map, or `noRowMap` for one that may
    // not. A 4 by 3 matrix must hold exactly 12 elements, and if it has a row map, its shape must
    // also begin with 4.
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

    WeightStore& store;
    std::vector<StoredMatrix> inPlace;
};

bool isAllZero(const MatrixView& matrix) noexcept
{
    for (int row = 0; row < matrix.rows; ++row)
        if (matrix.biasOf(row) != 0.0f || !matrix.rowIsZero(row))
            return false;
    return true;
}

/// The hidden values that can change the output: computed from something, and read by something.
std::vector<int> reachingUnits(const MatrixView& expand, const MatrixView& contract)
{
    // A unit with zero weights but a non-zero bias is kept, since it still gives a constant. Of
    // four units, if unit 1 has a zero row and bias and `contract` ignores unit 3, the result is
    // 0, 2.
    std::vector<int> units;
    for (int unit = 0; unit < expand.rows; ++unit)
        if ((expand.biasOf(unit) != 0.0f || !expand.rowIsZero(unit)) && !contract.columnIsZero(unit))
            units.push_back(unit);
    return units;
}

/// The rows that are not always zero: a GELU of zero is zero, and a zero coefficient filters nothing.
std::vector<int> rowsNotAlwaysZero(const MatrixView& matrix)
{
    std::vector<int> rows;
    for (int row = 0; row < matrix.rows; ++row)
        if (matrix.biasOf(row) != 0.0f || !matrix.rowIsZero(row))
            rows.push_back(row);
    return rows;
}

class Compiler {
public:
    Compiler(KernelLevel kernelLevel, bool storeIsPacked) : level(kernelLevel), packed(storeIsPacked) {}

    // Takes the view by value, so setting its layout flag leaves the caller's view alone.
    PackedLayer layer(MatrixView matrix, const LayerSelection& selection = {}) const
    {
        matrix.packed = packed;
        return PackedLayer(std::span(&matrix, 1), selection, level);
    }

    BlockWeights block(const BoundBlock& bound) const
    {
        BlockWeights block{.attentionNorm = bound.attentionNorm, .feedForwardNorm = bound.feedForwardNorm};
        MatrixView output = bound.attentionOutput, expand = bound.expand, contract = bound.contract;
        // The views were made before packing, so they must be told the layout now, ahead of the
        // zero tests below that read the weights.
        output.packed = expand.packed = contract.packed = packed;
        block.attends = !isAllZero(output);
        block.feedsForward = !isAllZero(contract);

        if (block.attends) {
            // The store keeps these three as they are; the layer is the network's own.
            const std::array queryKeyValue{bound.query, bound.key, bound.value};
            block.queryKeyValue = PackedLayer(queryKeyValue, {}, level);
            block.attentionOutput = layer(output);
        }
        if (block.feedsForward) {
            // One list picks the rows of `expand` and the inputs of `contract`, so that output k
            // of the first is input k of the second. It is moved only at its last use.
            auto units = reachingUnits(expand, contract);
            block.expand = layer(expand, {.rows = units});
            block.contract = layer(contract, {.inputs = std::move(units)});
        }
        return block;
    }

private:
    KernelLevel level;
    bool packed;
};

} // namespace

SeparatorWeights::SeparatorWeights(const SeparatorConfig& config, WeightStore& store, KernelLevel level)
{
    Binder bind(store);
    const int width = config.modelWidth;

    std::vector<std::array<BoundBlock, 2>> boundLayers;
    for (int layer = 0; layer < config.layers; ++layer)
        boundLayers.push_back({bind.block(config, layer, Axis::Bands), bind.block(config, layer, Axis::Time)});

    std::vector<BoundBand> boundBands;
    for (int band = 0; band < config.bands; ++band)
        boundBands.push_back(
            {bind.norm(tensorId::ofBand(band, BandPiece::Norm), config.bandInputs(band)),
             bind.packable(tensorId::ofBand(band, BandPiece::Input), width, config.bandInputs(band)),
             bind.packable(tensorId::ofBand(band, BandPiece::Output), config.bandOutputs(band), width)});

    finalNorm = bind.norm(tensorId::finalNorm, width);
    const MatrixView filter = bind.packable(tensorId::filterHead, config.filterValues(), config.binFeatures);
    const MatrixView gain = config.gainHead
                                ? bind.packableInRowOrder(tensorId::gainHead, config.sources, config.binFeatures)
                                : MatrixView{};

    if (level != KernelLevel::Blas)
        bind.packInPlace();
    // Made after packing, and from the store's flag rather than the level: at Blas the store may
    // still hold panels that an earlier network made.
    const Compiler compile(level, store.packed);

    layers.reserve(boundLayers.size());
    for (const auto& [acrossBands, alongTime] : boundLayers)
        layers.push_back({compile.block(acrossBands), compile.block(alongTime)});
    for (const BoundBand& band : boundBands)
        bands.push_back({band.norm, compile.layer(band.input), compile.layer(band.output, {.shareRows = true})});

    // The row scan reads the matrix directly, so it needs a view with the right layout;
    // `compile.layer` sets the flag only on its own copy.
    MatrixView filterInPanels = filter;
    filterInPanels.packed = store.packed;
    filterRows = rowsNotAlwaysZero(filterInPanels);
    // Output k of this head is coefficient `filterRows[k]`. The list is kept because the spectral
    // filter needs it to find each coefficient.
    filterHead = compile.layer(filter, {.rows = filterRows, .shareRows = true});
    if (config.gainHead)
        gainHead = compile.layer(gain);
}

} // namespace bt6::kitsense
