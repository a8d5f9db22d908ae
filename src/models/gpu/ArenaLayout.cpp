/*
 * Copies the separator's weights from the store into the arena in the shapes the GPU code reads,
 * and returns records of where each piece begins. Matrices are brought into row order first,
 * query, key and value are joined, and the head's band matrices are merged into one transposed
 * projection. Where the store keeps rows out of order, index tables go along, inverted for the
 * layers and forward for the head. Counts are checked before values are copied, and a mismatch
 * throws with the earlier pieces already appended.
 */
#include "models/gpu/ArenaLayout.h"

#include "models/ModelError.h"
#include "models/separator/TensorIds.h"

#include <cmath>
#include <numeric>

namespace bt6::gpu {

namespace {

using kitsense::ModelError;
using kitsense::require;
using kitsense::WeightStore;
using kitsense::WipedVector;
using kitsense::tensorId::Axis;
using kitsense::tensorId::BandPiece;
using kitsense::tensorId::BlockPiece;
namespace tensorId = kitsense::tensorId;

constexpr double rotaryBase = 10000.0;
// A band's outputs are cut into work items that start this many outputs apart.
constexpr int headItemOutputs = 128;

// Copies nothing: the span points into the store's own storage, so it holds only as long as that
// storage stays in place. Offset and count are in floats, not bytes.
std::span<const float> tensorValues(const WeightStore& store, std::uint32_t id)
{
    const auto& view = store.tensor(id);
    return {store.storage.data() + view.offset, view.count};
}

// The next multiple of 4 for values from 0 up: 5 becomes 8, while 8 and 0 stay.
int roundUp4(int value) noexcept
{
    return (value + 3) / 4 * 4;
}

std::span<const float> vectorOf(const WeightStore& store, std::uint32_t id, int count)
{
    const auto values = tensorValues(store, id);
    require(values.size() == static_cast<std::size_t>(count), ModelError::ArenaVectorCount);
    return values;
}

/// A matrix of one row per output, row after row, whatever layout the store keeps.
WipedVector<float> fetchMatrix(const WeightStore& store, std::uint32_t id, int rows, int columns)
{
    const auto values = tensorValues(store, id);
    // The packed layout has to hold exactly as many values as the plain one, so one check serves
    // both, and it must pass before the unpacking reads rows times columns values.
    require(values.size() == static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns),
            ModelError::ArenaMatrixShape);
    WipedVector<float> matrix(values.size());
    if (store.packed)
        unpackRowPanels(values.data(), rows, columns, matrix.data());
    else
        std::copy(values.begin(), values.end(), matrix.begin());
    return matrix;
}

// Appends the weights of one layer and notes their places. It keeps references to the geometry,
// the store and the arena, so it must not outlive them; appendLayers() makes a fresh one for each
// layer and calls append() once.
class LayerAppender {
public:
    LayerAppender(const Geometry& shape, const WeightStore& weights, WeightArena& target, int index)
        : geometry(shape), store(weights), arena(target), layer(index)
    {}

    LayerRecord append()
    {
        const int d = geometry.width;
        const int f = geometry.hidden;
        LayerRecord r;
        // The order of these statements is the order of the pieces in the arena. Matrices are
        // given as outputs by inputs, so expanding has F rows of D columns and contracting D rows
        // of F.
        r.qkvBand = appendQkv(Axis::Bands);
        r.qkvTime = appendQkv(Axis::Time);
        r.qkvBandBias = appendQkvBias(Axis::Bands);
        r.qkvTimeBias = appendQkvBias(Axis::Time);
        r.outBand = appendMatrix(id(Axis::Bands, BlockPiece::AttentionOutput), d, d);
        r.outTime = appendMatrix(id(Axis::Time, BlockPiece::AttentionOutput), d, d);
        r.upBand = appendMatrix(id(Axis::Bands, BlockPiece::Expand), f, d);
        r.downBand = appendMatrix(id(Axis::Bands, BlockPiece::Contract), d, f);
        r.upTime = appendMatrix(id(Axis::Time, BlockPiece::Expand), f, d);
        r.downTime = appendMatrix(id(Axis::Time, BlockPiece::Contract), d, f);

        r.normBand1Scale = appendVector(id(Axis::Bands, BlockPiece::AttentionNorm), d);
        r.normBand1Shift = appendVector(bias(Axis::Bands, BlockPiece::AttentionNorm), d);
        r.normBand2Scale = appendVector(id(Axis::Bands, BlockPiece::FeedForwardNorm), d);
        r.normBand2Shift = appendVector(bias(Axis::Bands, BlockPiece::FeedForwardNorm), d);
        r.normTime1Scale = appendVector(id(Axis::Time, BlockPiece::AttentionNorm), d);
        r.normTime1Shift = appendVector(bias(Axis::Time, BlockPiece::AttentionNorm), d);
        r.normTime2Scale = appendVector(id(Axis::Time, BlockPiece::FeedForwardNorm), d);
        r.normTime2Shift = appendVector(bias(Axis::Time, BlockPiece::FeedForwardNorm), d);
        r.outBandBias = appendVector(bias(Axis::Bands, BlockPiece::AttentionOutput), d);
        r.outTimeBias = appendVector(bias(Axis::Time, BlockPiece::AttentionOutput), d);
        r.upBandBias = appendVector(bias(Axis::Bands, BlockPiece::Expand), f);
        r.downBandBias = appendVector(bias(Axis::Bands, BlockPiece::Contract), d);
        r.upTimeBias = appendVector(bias(Axis::Time, BlockPiece::Expand), f);
        r.downTimeBias = appendVector(bias(Axis::Time, BlockPiece::Contract), d);

        appendIndexTables(r);
        return r;
    }

private:
    std::uint32_t id(Axis axis, BlockPiece piece) const noexcept { return tensorId::ofBlock(layer, axis, piece); }
    std::uint32_t bias(Axis axis, BlockPiece piece) const noexcept { return tensorId::biasOf(id(axis, piece)); }

    std::uint64_t appendVector(std::uint32_t tensor, int count)
    {
        return arena.append(vectorOf(store, tensor, count));
    }

    std::uint64_t appendMatrix(std::uint32_t tensor, int rows, int columns)
    {
        const auto matrix = fetchMatrix(store, tensor, rows, columns);
        return arena.append(matrix);
    }

    // The three are copied as stored: the separator keeps them row after row, also in the packed layout.
    std::uint64_t appendQkv(Axis axis)
    {
        // All three matrices are D by D, so the joined one has 3D rows: query rows start at 0, key
        // rows at D and value rows at 2D. The index tables below count on this order.
        const auto square = static_cast<std::size_t>(geometry.width) * static_cast<std::size_t>(geometry.width);
        WipedVector<float> joined;
        joined.reserve(3 * square);
        for (const auto piece : {BlockPiece::Query, BlockPiece::Key, BlockPiece::Value}) {
            const auto values = tensorValues(store, id(axis, piece));
            require(values.size() == square, ModelError::ArenaJoinedMatrixCount);
            joined.insert(joined.end(), values.begin(), values.end());
        }
        return arena.append(joined);
    }

    std::uint64_t appendQkvBias(Axis axis)
    {
        const auto d = static_cast<std::size_t>(geometry.width);
        WipedVector<float> joined;
        for (const auto piece : {BlockPiece::Query, BlockPiece::Key, BlockPiece::Value}) {
            const auto values = tensorValues(store, bias(axis, piece));
            // A longer bias passes, and only its first D values are taken, whereas vectorOf() asks
            // for the exact count.
            require(values.size() >= d, ModelError::ArenaVectorCount);
            joined.insert(joined.end(), values.begin(), values.begin() + static_cast<std::ptrdiff_t>(d));
        }
        return arena.append(joined);
    }

    // Builds one array for the eight matrix ranges of the layer. It first notes for each stored
    // row the output it belongs to, then turns that round, so that a lookup by output gives the
    // stored row. A layer without any row map appends nothing and its record stays unindexed.
    void appendIndexTables(LayerRecord& record)
    {
        const auto ids = layerMatrixIds(layer);
        if (std::none_of(ids.begin(), ids.end(), [&](std::uint32_t m) { return !store.rowMap(m).empty(); }))
            return;

        const int d = geometry.width;
        const int q3 = roundUp4(3 * d);
        const int q1 = roundUp4(d);
        const int qF = roundUp4(geometry.hidden);
        // Each range starts at a multiple of 4, in the order of IndexRange. With D = 6 and F = 10
        // the rounded lengths are 20, 8 and 12, so the starts are 0, 20, 28, 40, 48, 68, 76 and
        // 88, and the total is 96.
        const std::array<int, 8> starts{0,
                                        q3,
                                        q3 + q1,
                                        q3 + q1 + qF,
                                        q3 + 2 * q1 + qF,
                                        2 * q3 + 2 * q1 + qF,
                                        2 * q3 + 3 * q1 + qF,
                                        2 * q3 + 3 * q1 + 2 * qF};
        const int total = 2 * q3 + 4 * q1 + 2 * qF;
        std::vector<std::int32_t> forward(static_cast<std::size_t>(total), 0);
        std::vector<std::int32_t> inverse(static_cast<std::size_t>(total), 0);

        // The base is the first row of a matrix within its range. It is added to the position and
        // to the value alike, because the row map of a key or value matrix counts from that
        // matrix's own row 0, not from that of the joined one.
        const auto fill = [&](IndexRange range, std::uint32_t matrix, int length, int base) {
            const auto table = store.rowMap(matrix);
            const int start = starts[static_cast<std::size_t>(range)] + base;
            for (int i = 0; i < length; ++i) {
                const bool mapped = static_cast<std::size_t>(i) < table.size();
                // Rows beyond the end of the map, or all of them when it is empty, stand for
                // themselves. One mapped matrix is therefore enough to index the layer without
                // disturbing the others.
                forward[static_cast<std::size_t>(start + i)] = base + (mapped ? table[static_cast<std::size_t>(i)] : i);
            }
        };
        for (const auto axis : {Axis::Bands, Axis::Time}) {
            const bool band = axis == Axis::Bands;
            const auto range = [&](IndexRange bandRange, IndexRange timeRange) { return band ? bandRange : timeRange; };
            const auto qkv = range(IndexRange::QkvBand, IndexRange::QkvTime);
            fill(qkv, id(axis, BlockPiece::Query), d, 0);
            fill(qkv, id(axis, BlockPiece::Key), d, d);
            fill(qkv, id(axis, BlockPiece::Value), d, 2 * d);
            fill(range(IndexRange::OutBand, IndexRange::OutTime), id(axis, BlockPiece::AttentionOutput), d, 0);
            fill(range(IndexRange::UpBand, IndexRange::UpTime), id(axis, BlockPiece::Expand), geometry.hidden, 0);
            fill(range(IndexRange::DownBand, IndexRange::DownTime), id(axis, BlockPiece::Contract), d, 0);
        }

        // The true lengths, without the rounding, again in the order of IndexRange. Padding
        // entries are not visited and stay 0 in the inverse.
        const std::array<int, 8> lengths{3 * d, d, geometry.hidden, d, 3 * d, d, geometry.hidden, d};
        for (std::size_t r = 0; r < starts.size(); ++r)
            for (int c = 0; c < lengths[r]; ++c) {
                // A range whose forward entries are 2, 0, 1 gets the inverse 1, 2, 0. Values are
                // relative to the start of the range, on both sides.
                const auto target = starts[r] + forward[static_cast<std::size_t>(starts[r] + c)];
                // The target comes from stored data, and this check keeps the write below within
                // the array.
                require(target >= 0 && target < total, ModelError::RowMapMismatch);
                inverse[static_cast<std::size_t>(target)] = c;
            }

        record.indexed = true;
        record.inverseTables = arena.append(std::span<const std::int32_t>(inverse));
        for (std::size_t r = 0; r < starts.size(); ++r)
            record.rangeStarts[r] = static_cast<std::uint64_t>(starts[r]);
    }

    const Geometry& geometry;
    const WeightStore& store;
    WeightArena& arena;
    int layer;
};

// The head places each band by its offset, so the bands must follow one another without gap or
// overlap and fill all bins. Sizes 2, 3 and 4 need offsets 0, 2 and 5 and a total of 9 bins.
void checkHeadGeometry(const Geometry& g)
{
    require(g.binValues >= 1 && g.binValues <= 32 && g.bins >= 1 && g.width <= 256, ModelError::HeadGeometry);
    const auto bands = static_cast<std::size_t>(g.bands);
    require(g.bandSizes.size() == bands && g.bandOffsets.size() == bands, ModelError::HeadBandLists);
    int sum = 0;
    for (std::size_t b = 0; b < bands; ++b) {
        require(g.bandOffsets[b] == sum, ModelError::HeadBandOffset);
        sum += g.bandSizes[b];
    }
    require(sum == g.bins, ModelError::HeadBandTotal);
}

} // namespace

// Six matrices of the band axis come first, then the same six of the time axis. The callers here
// only ask whether any of them has a row map, so they do not depend on the order.
std::array<std::uint32_t, 12> layerMatrixIds(int layer) noexcept
{
    std::array<std::uint32_t, 12> ids{};
    std::size_t next = 0;
    for (const auto axis : {Axis::Bands, Axis::Time})
        for (const auto piece : {BlockPiece::Query, BlockPiece::Key, BlockPiece::Value, BlockPiece::AttentionOutput,
                                 BlockPiece::Expand, BlockPiece::Contract})
            ids[next++] = tensorId::ofBlock(layer, axis, piece);
    return ids;
}

// One mapped matrix in one layer is enough. The head's maps do not count here; appendHeadTables()
// looks at those itself.
bool hasIndexedLayers(const Geometry& geometry, const WeightStore& store)
{
    for (int layer = 0; layer < geometry.layers; ++layer)
        for (const auto id : layerMatrixIds(layer))
            if (!store.rowMap(id).empty())
                return true;
    return false;
}

// The record at position i belongs to layer i.
std::vector<LayerRecord> appendLayers(const Geometry& geometry, const WeightStore& store, WeightArena& arena)
{
    std::vector<LayerRecord> records;
    records.reserve(static_cast<std::size_t>(geometry.layers));
    for (int layer = 0; layer < geometry.layers; ++layer)
        records.push_back(LayerAppender(geometry, store, arena, layer).append());
    return records;
}

// Both tables have one row per position and one column per element of a head, so position p,
// element k lies at p * hd + k. The head size must be at least 2, since half of it is used as a
// divisor below.
RotaryTables appendRotaryTables(const Geometry& geometry, WeightArena& arena)
{
    const int positions = geometry.context + geometry.maxFrames;
    const int hd = geometry.headSize;
    const int half = hd / 2;
    std::vector<float> cosine(static_cast<std::size_t>(positions * hd));
    std::vector<float> sine(cosine.size());
    for (int p = 0; p < positions; ++p)
        for (int k = 0; k < hd; ++k) {
            // The two halves of a head share their angles: with a head size of 8, elements 1 and 5
            // both get the ratio 0.25, and as 10000 to that power is 10, position 3 has the angle
            // 0.3 there.
            const double ratio = 2.0 * (k % half) / hd;
            const auto angle = static_cast<float>(p * (1.0 / std::pow(rotaryBase, ratio)));
            cosine[static_cast<std::size_t>(p * hd + k)] = std::cos(angle);
            sine[static_cast<std::size_t>(p * hd + k)] = std::sin(angle);
        }
    RotaryTables tables;
    tables.cosine = arena.append(cosine);
    tables.sine = arena.append(sine);
    return tables;
}

HeadTables appendHeadTables(const Geometry& g, const WeightStore& store, WeightArena& arena)
{
    checkHeadGeometry(g);
    HeadTables head;
    const int d = g.width;
    const int v = g.binValues;
    const int outputs = g.bins * v;

    head.finalNormScale = arena.append(vectorOf(store, tensorId::finalNorm, d));
    head.finalNormShift = arena.append(vectorOf(store, tensorId::biasOf(tensorId::finalNorm), d));

    std::vector<std::int32_t> items;
    for (int b = 0; b < g.bands; ++b) {
        // Offsets and sizes are in bins, work items in outputs, hence the factor V. A band of 50
        // bins with 4 values each, starting at bin 0, gives the items (b, 0, 200, 0) and (b, 128,
        // 200, 0): the third number is the end of the band, not of the item.
        const int first = v * g.bandOffsets[static_cast<std::size_t>(b)];
        const int end = first + v * g.bandSizes[static_cast<std::size_t>(b)];
        for (int o = first; o < end; o += headItemOutputs)
            items.insert(items.end(), {b, o, end, 0});
    }
    head.workItems = arena.append(std::span<const std::int32_t>(items));
    head.workItemCount = static_cast<int>(items.size() / 4);

    std::vector<std::int32_t> projectionIndex;
    const auto identityIndex = [&] {
        projectionIndex.resize(static_cast<std::size_t>(outputs));
        std::iota(projectionIndex.begin(), projectionIndex.end(), 0);
    };
    // This has to be known before the bands are copied, because the loop below writes the bands'
    // maps into an index that must already have its full size. Bands without a map keep the
    // identity.
    bool bandIndexed = false;
    for (int b = 0; b < g.bands; ++b)
        bandIndexed = bandIndexed || !store.rowMap(tensorId::ofBand(b, BandPiece::Output)).empty();
    if (bandIndexed)
        identityIndex();

    WipedVector<float> projection(static_cast<std::size_t>(d) * static_cast<std::size_t>(outputs), 0.0f);
    WipedVector<float> projectionBias(static_cast<std::size_t>(outputs), 0.0f);
    for (int b = 0; b < g.bands; ++b) {
        const auto id = tensorId::ofBand(b, BandPiece::Output);
        const int rows = g.bandSizes[static_cast<std::size_t>(b)] * v;
        const int first = v * g.bandOffsets[static_cast<std::size_t>(b)];
        require(tensorValues(store, id).size() == static_cast<std::size_t>(rows) * static_cast<std::size_t>(d),
                ModelError::HeadProjectionCount);
        const auto bias = tensorValues(store, tensorId::biasOf(id));
        require(bias.size() == static_cast<std::size_t>(rows), ModelError::HeadProjectionCount);
        const auto table = store.rowMap(id);
        // A band's map counts from its own first output. For a band starting at output 12, a map
        // of 1, 0 puts 13 at place 12 and 12 at place 13.
        for (std::size_t i = 0; i < table.size() && i < static_cast<std::size_t>(rows); ++i)
            projectionIndex[static_cast<std::size_t>(first) + i] = first + table[i];
        const auto matrix = fetchMatrix(store, id, rows, d);
        for (int r = 0; r < rows; ++r) {
            // Transposes while merging: the store has a row per output, the arena a row per model
            // channel across the outputs of all bands. With 200 outputs, channel 2 of output 11
            // lands at 2 * 200 + 11 = 411.
            for (int k = 0; k < d; ++k)
                projection[static_cast<std::size_t>(k) * static_cast<std::size_t>(outputs) +
                           static_cast<std::size_t>(first + r)] = matrix[static_cast<std::size_t>(r * d + k)];
            projectionBias[static_cast<std::size_t>(first + r)] = bias[static_cast<std::size_t>(r)];
        }
    }
    head.projection = arena.append(projection);
    head.projectionBias = arena.append(projectionBias);

    const int filterValues = g.filterValues();
    const int w = g.decodeWidth();
    // Only the matrix is padded to a multiple of 4 rows, and the padding rows stay zero; the bias
    // has exactly W entries.
    WipedVector<float> decode(static_cast<std::size_t>(roundUp4(w) * v), 0.0f);
    WipedVector<float> decodeBias(static_cast<std::size_t>(w), 0.0f);
    // Writes one decode matrix and its bias from a given row on. The filter head takes the first
    // rows and the gain head, if there is one, follows directly, so both are decoded as one
    // matrix.
    const auto placeDecode = [&](std::uint32_t id, int rows, int firstRow, ModelError otherwise) {
        require(tensorValues(store, id).size() == static_cast<std::size_t>(rows * v), otherwise);
        const auto bias = tensorValues(store, tensorId::biasOf(id));
        require(bias.size() == static_cast<std::size_t>(rows), otherwise);
        const auto matrix = fetchMatrix(store, id, rows, v);
        std::copy(matrix.begin(), matrix.end(), decode.begin() + static_cast<std::ptrdiff_t>(firstRow * v));
        std::copy(bias.begin(), bias.end(), decodeBias.begin() + firstRow);
    };
    placeDecode(tensorId::filterHead, filterValues, 0, ModelError::DecodeCount);
    if (g.stemScalars)
        placeDecode(tensorId::gainHead, g.stems, filterValues, ModelError::ScalarDecodeCount);
    head.decode = arena.append(decode);
    head.decodeBias = arena.append(decodeBias);

    const auto decodeTable = store.rowMap(tensorId::filterHead);
    // The two index tables are appended together or not at all. If only the decode has a map, the
    // projection gets the identity here, and the other way round the decode does.
    head.indexed = bandIndexed || !decodeTable.empty();
    if (head.indexed) {
        if (projectionIndex.empty())
            identityIndex();
        std::vector<std::int32_t> decodeIndex(static_cast<std::size_t>(w));
        for (int m = 0; m < w; ++m)
            decodeIndex[static_cast<std::size_t>(m)] =
                !decodeTable.empty() && m < filterValues ? decodeTable[static_cast<std::size_t>(m)] : m;
        head.projectionIndex = arena.append(std::span<const std::int32_t>(projectionIndex));
        head.decodeIndex = arena.append(std::span<const std::int32_t>(decodeIndex));
    }

    const std::vector<float> zeros(static_cast<std::size_t>(d), 0.0f);
    head.zeroBias = arena.append(zeros);
    head.bins = g.bins;
    head.binValues = v;
    head.decodeWidth = w;
    return head;
}

} // namespace bt6::gpu
