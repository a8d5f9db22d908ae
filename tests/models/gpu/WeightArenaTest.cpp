/*
 * Checks the bytes that the GPU's weight buffer is filled with: where each tensor starts, in which
 * order rows and columns lie, and which index tables go along. StoreBuilder makes a store whose
 * values give away their origin, the append functions copy it into a WeightArena and return byte
 * offsets, and floatsAt() and intsAt() read back at those offsets. Further tests feed tensors or
 * geometries that do not fit and expect a particular error code, or probe the limits that the
 * kernels set.
 */
#include "models/ModelFixtures.h"
#include "models/gpu/ArenaLayout.h"
#include "models/kernels/PackedGemm.h"
#include "models/separator/TensorIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace bt6::gpu {
namespace {

using kitsense::WeightStore;
namespace tensorId = kitsense::tensorId;
using tensorId::Axis;
using tensorId::BandPiece;
using tensorId::BlockPiece;

// The fields depend on each other: heads x headSize is the width, ringFrames is context - 1, and
// the band sizes 9 + 40 make the 49 bins, with each offset the sum of the sizes before it. A test
// that changes one has to change its partners, unless the mismatch is what it tests.
Geometry smallGeometry()
{
    Geometry g;
    g.bands = 2;
    g.width = 4;
    g.heads = 2;
    g.headSize = 2;
    g.hidden = 8;
    g.layers = 1;
    g.context = 3;
    g.ringFrames = 2;
    g.maxFrames = 7;
    g.binValues = 4;
    g.bins = 49;
    g.stems = 2;
    g.channels = 1;
    g.taps = 1;
    g.stemScalars = true;
    g.bandSizes = {9, 40};
    g.bandOffsets = {0, 9};
    return g;
}

/// A store with every tensor of the geometry; each value tells its tensor and place.
class StoreBuilder {
public:
    // Registers just the element counts; values are made in build(), so a test can resize or drop
    // a tensor in between.
    explicit StoreBuilder(const Geometry& geometry) : g(geometry)
    {
        const int d = g.width;
        const int f = g.hidden;
        for (int layer = 0; layer < g.layers; ++layer)
            for (const auto axis : {Axis::Bands, Axis::Time}) {
                const auto id = [&](BlockPiece piece) { return tensorId::ofBlock(layer, axis, piece); };
                pair(id(BlockPiece::AttentionNorm), 1, d);
                for (const auto piece : {BlockPiece::Query, BlockPiece::Key, BlockPiece::Value,
                                         BlockPiece::AttentionOutput})
                    pair(id(piece), d, d);
                pair(id(BlockPiece::FeedForwardNorm), 1, d);
                pair(id(BlockPiece::Expand), f, d);
                pair(id(BlockPiece::Contract), d, f);
            }
        pair(tensorId::finalNorm, 1, d);
        for (int b = 0; b < g.bands; ++b)
            pair(tensorId::ofBand(b, BandPiece::Output), g.bandSizes[static_cast<std::size_t>(b)] * g.binValues, d);
        pair(tensorId::filterHead, g.filterValues(), g.binValues);
        pair(tensorId::gainHead, g.stems, g.binValues);
    }

    // Replaces the element count and nothing else: the bias that belongs to a matrix keeps its
    // size, which lets a test spoil one tensor at a time.
    void set(std::uint32_t id, int count)
    {
        shapes[id] = count;
    }
    void remove(std::uint32_t id) { shapes.erase(id); }
    void rowMap(std::uint32_t id, std::vector<int> map) { maps[id] = std::move(map); }

    // The map is walked in ascending id, so that is the order of the tensors in storage. The
    // packed argument merely sets the flag; the values stay row after row, and a test that wants
    // panels has to pack them itself.
    WeightStore build(bool packed = false) const
    {
        WeightStore store;
        for (const auto& [id, count] : shapes) {
            store.tensors[id] = {store.storage.size(), static_cast<std::size_t>(count), {count}};
            for (int i = 0; i < count; ++i)
                store.storage.push_back(valueOf(id, i));
        }
        for (const auto& [id, map] : maps)
            store.rowMaps[id] = kitsense::WipedVector<int>(map.begin(), map.end());
        store.packed = packed;
        return store;
    }

    // The id gives the whole part and the index the fraction. The largest tensor of
    // smallGeometry() has 160 x 4 = 640 values, so the fraction stays below 1 and does not run
    // into the next id.
    static float valueOf(std::uint32_t id, int index) { return static_cast<float>(id % 1000) + 0.001f * index; }

private:
    void pair(std::uint32_t id, int rows, int columns)
    {
        shapes[id] = rows * columns;
        // A single row stands for a norm, whose bias has one value per column; a matrix has one
        // per row. A matrix registered here therefore needs more than one row.
        shapes[tensorId::biasOf(id)] = rows == 1 ? columns : rows;
    }

    Geometry g;
    std::map<std::uint32_t, int> shapes;
    std::map<std::uint32_t, std::vector<int>> maps;
};

// Offsets are in bytes while the arena is an array of 4-byte words, hence the division. memcpy
// takes the bits over unchanged, without reading a word through a float pointer. There is no range
// check: offset and count must lie inside the arena.
std::vector<float> floatsAt(const WeightArena& arena, std::uint64_t offset, std::size_t count)
{
    std::vector<float> values(count);
    std::memcpy(values.data(), arena.words().data() + offset / 4, count * sizeof(float));
    return values;
}

std::vector<std::int32_t> intsAt(const WeightArena& arena, std::uint64_t offset, std::size_t count)
{
    std::vector<std::int32_t> values(count);
    std::memcpy(values.data(), arena.words().data() + offset / 4, count * sizeof(std::int32_t));
    return values;
}

TEST(WeightArena, PiecesStartOn16BytesAfterZeroPadding)
{
    WeightArena arena;
    // Even an empty arena asks for 16 bytes, as a Vulkan buffer cannot have a size of 0.
    EXPECT_EQ(arena.bufferBytes(), 16u);
    const std::vector<float> three{1.0f, 2.0f, 3.0f};
    const std::vector<std::int32_t> one{7};
    EXPECT_EQ(arena.append(three), 0u);
    EXPECT_EQ(arena.append(one), 16u);
    // The single integer ends at byte 20, so the next piece moves up to 32. The total of 44 is 32
    // + 12: padding is put before a piece, not after the last one.
    EXPECT_EQ(arena.append(three), 32u);
    EXPECT_EQ(arena.byteSize(), 44u);
    EXPECT_EQ(arena.words()[3], 0u);
    EXPECT_EQ(intsAt(arena, 16, 1)[0], 7);
}

TEST(WeightArena, PanelsUnpackToTheSeparatorsOwnLayout)
{
    // 20 rows: one full group of 16, then four rows left over.
    constexpr int rows = 20, columns = 3;
    std::vector<float> rowMajor(rows * columns);
    for (std::size_t i = 0; i < rowMajor.size(); ++i)
        rowMajor[i] = static_cast<float>(i);
    std::vector<float> packed = rowMajor;
    std::vector<float> scratch(kitsense::panelWidth * columns);
    kitsense::packPanelsInPlace(packed.data(), rows, columns, scratch.data());
    // Without this check a packing that changed nothing would let the round trip below pass.
    ASSERT_NE(packed, rowMajor);
    // Inside the group of 16 the second value is row 1, column 0, which is index 3 of the
    // row-major matrix. The leftover rows begin after 16 x 3 = 48 values in both layouts.
    EXPECT_EQ(packed[1], rowMajor[columns]); // a group holds its rows' values side by side
    EXPECT_EQ(packed[16 * columns], rowMajor[16 * columns]);

    std::vector<float> unpacked(rows * columns);
    unpackRowPanels(packed.data(), rows, columns, unpacked.data());
    EXPECT_EQ(unpacked, rowMajor);
}

TEST(WeightArena, LayersHoldTheirTensorsInOrder)
{
    const auto g = smallGeometry();
    StoreBuilder builder(g);
    auto store = builder.build();
    // The expand matrix in the store's panel layout comes out row after row; the joined matrices as stored.
    const auto& expand = store.tensor(tensorId::ofBlock(0, Axis::Bands, BlockPiece::Expand));
    std::vector<float> scratch(kitsense::panelWidth * g.width);
    // Copied before the matrix is packed in place, as the arena is expected to give back this
    // order.
    const std::vector<float> expandRows(store.storage.begin() + static_cast<std::ptrdiff_t>(expand.offset),
                                        store.storage.begin() + static_cast<std::ptrdiff_t>(expand.offset + expand.count));
    kitsense::packPanelsInPlace(store.storage.data() + expand.offset, g.hidden, g.width, scratch.data());
    store.packed = true;
    // The other stored matrices are square or of fewer than 16 rows' panels; pack them too, as the separator does.
    for (const auto piece : {BlockPiece::AttentionOutput, BlockPiece::Contract})
        for (const auto axis : {Axis::Bands, Axis::Time}) {
            const auto& view = store.tensor(tensorId::ofBlock(0, axis, piece));
            kitsense::packPanelsInPlace(store.storage.data() + view.offset, g.width,
                                        static_cast<int>(view.count) / g.width, scratch.data());
        }
    const auto& timeExpand = store.tensor(tensorId::ofBlock(0, Axis::Time, BlockPiece::Expand));
    kitsense::packPanelsInPlace(store.storage.data() + timeExpand.offset, g.hidden, g.width, scratch.data());

    WeightArena arena;
    // store.packed has to be set by now, since it tells the arena that these matrices are in
    // panels and must be unpacked.
    const auto records = appendLayers(g, store, arena);
    ASSERT_EQ(records.size(), 1u);
    const auto& r = records[0];
    EXPECT_EQ(floatsAt(arena, r.upBand, expandRows.size()), expandRows);
    EXPECT_EQ(r.qkvBand, 0u);
    // Query, key and value are joined into one matrix of 12 rows by 4: the key begins at value 16,
    // and value 47 is the last one of the value matrix.
    const auto qkv = floatsAt(arena, r.qkvBand, 48);
    EXPECT_EQ(qkv[0], StoreBuilder::valueOf(tensorId::ofBlock(0, Axis::Bands, BlockPiece::Query), 0));
    EXPECT_EQ(qkv[16], StoreBuilder::valueOf(tensorId::ofBlock(0, Axis::Bands, BlockPiece::Key), 0));
    EXPECT_EQ(qkv[47], StoreBuilder::valueOf(tensorId::ofBlock(0, Axis::Bands, BlockPiece::Value), 15));
    // The biases are joined in the same way, 4 values each, so the key's begin at index 4.
    const auto bias = floatsAt(arena, r.qkvTimeBias, 12);
    EXPECT_EQ(bias[4], StoreBuilder::valueOf(tensorId::biasOf(tensorId::ofBlock(0, Axis::Time, BlockPiece::Key)), 0));
    EXPECT_EQ(floatsAt(arena, r.downTimeBias, 1)[0],
              StoreBuilder::valueOf(tensorId::biasOf(tensorId::ofBlock(0, Axis::Time, BlockPiece::Contract)), 0));
    // Matrices of both axes come before the first bias, and the norms before the bias of the
    // output matrix.
    EXPECT_LT(r.qkvTime, r.qkvBandBias);
    EXPECT_LT(r.normBand1Scale, r.outBandBias);
    EXPECT_FALSE(r.indexed);
    for (const auto offset : {r.qkvBandBias, r.outTime, r.normTime2Shift, r.upTimeBias})
        EXPECT_EQ(offset % 16, 0u);
}

TEST(WeightArena, ShapesThatDoNotFitGiveTheirCodes)
{
    const auto g = smallGeometry();
    const auto query = tensorId::ofBlock(0, Axis::Bands, BlockPiece::Query);
    const auto upBias = tensorId::biasOf(tensorId::ofBlock(0, Axis::Time, BlockPiece::Expand));
    const auto out = tensorId::ofBlock(0, Axis::Time, BlockPiece::AttentionOutput);
    const auto normScale = tensorId::ofBlock(0, Axis::Bands, BlockPiece::AttentionNorm);
    const struct {
        const char* what;
        std::function<void(StoreBuilder&)> change;
        int code;
    } layerCases[] = {
        {"an empty store", [](StoreBuilder& s) { s = StoreBuilder(Geometry{}); }, 7106},
        {"a norm of D + 1", [&](StoreBuilder& s) { s.set(normScale, 5); }, 7400},
        {"an up bias of F + 1", [&](StoreBuilder& s) { s.set(upBias, 9); }, 7400},
        {"a query of D x D + 1", [&](StoreBuilder& s) { s.set(query, 17); }, 7401},
        {"a missing key", [](StoreBuilder& s) { s.remove(tensorId::ofBlock(0, Axis::Time, BlockPiece::Key)); }, 7106},
        {"an output matrix of D x D - 1", [&](StoreBuilder& s) { s.set(out, 15); }, 7409},
    };
    // A new builder for each case keeps one case's change out of the next.
    for (const auto& c : layerCases) {
        StoreBuilder builder(g);
        c.change(builder);
        const auto store = builder.build();
        WeightArena arena;
        EXPECT_EQ(test::modelErrorOf([&] { appendLayers(g, store, arena); }), c.code) << c.what;
    }

    // Alters the geometry alone. The store is still built for smallGeometry(), so the codes 7402
    // to 7405 also show that the geometry is judged before the tensors are measured against it.
    const auto withBands = [&](std::vector<int> sizes, std::vector<int> offsets, int bins, int values = 4) {
        auto changed = g;
        changed.bandSizes = std::move(sizes);
        changed.bandOffsets = std::move(offsets);
        changed.bins = bins;
        changed.binValues = values;
        return changed;
    };
    const struct {
        const char* what;
        Geometry geometry;
        std::function<void(StoreBuilder&)> change;
        int code;
    } headCases[] = {
        {"V of 33", withBands({9, 40}, {0, 9}, 49, 33), {}, 7402},
        {"no bins", withBands({0, 0}, {0, 0}, 0), {}, 7402},
        {"one offset for two bands", withBands({9, 40}, {0}, 49), {}, 7403},
        {"offsets {0, 5} for sizes {4, 4}", withBands({4, 4}, {0, 5}, 8), {}, 7404},
        {"sizes {4, 4} for 9 bins", withBands({4, 4}, {0, 4}, 9), {}, 7405},
        {"a band projection too short", g,
         [](StoreBuilder& s) { s.set(tensorId::ofBand(1, BandPiece::Output), 10); }, 7406},
        {"a band bias too long", g,
         [](StoreBuilder& s) { s.set(tensorId::biasOf(tensorId::ofBand(0, BandPiece::Output)), 37); }, 7406},
        {"a decode bias too short", g, [](StoreBuilder& s) { s.set(tensorId::biasOf(tensorId::filterHead), 3); },
         7407},
        {"a scalar decode too long", g, [](StoreBuilder& s) { s.set(tensorId::gainHead, 9); }, 7408},
    };
    for (const auto& c : headCases) {
        StoreBuilder builder(g);
        // Cases that spoil just the geometry have no change, and calling an empty std::function
        // throws.
        if (c.change)
            c.change(builder);
        const auto store = builder.build();
        WeightArena arena;
        EXPECT_EQ(test::modelErrorOf([&] { appendHeadTables(c.geometry, store, arena); }), c.code) << c.what;
    }
}

TEST(WeightArena, HeadSplitsBandsIntoItemsAndTransposesTheProjection)
{
    const auto g = smallGeometry();
    const auto store = StoreBuilder(g).build();
    WeightArena arena;
    const auto head = appendHeadTables(g, store, arena);

    // 9 bins of 4 values fit one item; 40 bins make 160 outputs, two items.
    EXPECT_EQ(head.workItemCount, 3);
    // Four integers per item: band, first output, end of the band's outputs, and 0. The second
    // band covers outputs 36 to 196; its items start at 36 and 164, so one item takes up to 128
    // outputs and the last is left with 32.
    EXPECT_EQ(intsAt(arena, head.workItems, 12), (std::vector<std::int32_t>{0, 0, 36, 0, 1, 36, 196, 0, 1, 164, 196, 0}));
    EXPECT_EQ(head.bins, 49);
    EXPECT_EQ(head.decodeWidth, 6);
    EXPECT_FALSE(head.indexed);

    // P[k][o0 + r] = M[r][k]: the second band's row 2, input 3.
    const int outputs = 49 * 4;
    // The transposed matrix has one row per input and one column for each of the 196 outputs of
    // both bands. Band 1 starts at column 36, after the 9 x 4 outputs of band 0.
    const auto projection = floatsAt(arena, head.projection, static_cast<std::size_t>(4 * outputs));
    EXPECT_EQ(projection[3 * outputs + 36 + 2], StoreBuilder::valueOf(tensorId::ofBand(1, BandPiece::Output), 2 * 4 + 3));
    // The decode matrix has its gain rows after the filter rows, and padding rows of zeros up to 8.
    const auto decode = floatsAt(arena, head.decode, 8 * 4);
    // Four filter rows come first, so row 4 is the first gain row. Rows 6 and 7 are padding, which
    // decodeWidth, 6, does not count.
    EXPECT_EQ(decode[4 * 4 + 1], StoreBuilder::valueOf(tensorId::gainHead, 1));
    EXPECT_EQ(decode[7 * 4 + 3], 0.0f);
    EXPECT_EQ(floatsAt(arena, head.zeroBias, 4), std::vector<float>(4, 0.0f));
}

TEST(WeightArena, RowIndexTablesInvertPerRange)
{
    const auto g = smallGeometry();
    StoreBuilder builder(g);
    // This map and the next are their own inverses, so they cannot tell a map from its inverse.
    // The cyclic map for expand can, which is why its range is checked as well.
    builder.rowMap(tensorId::ofBlock(0, Axis::Bands, BlockPiece::Query), {1, 0, 3, 2});
    builder.rowMap(tensorId::ofBlock(0, Axis::Bands, BlockPiece::Key), {2, 3, 0, 1});
    builder.rowMap(tensorId::ofBlock(0, Axis::Time, BlockPiece::Expand), {1, 2, 3, 4, 5, 6, 7, 0});
    const auto store = builder.build();
    ASSERT_TRUE(hasIndexedLayers(g, store));

    WeightArena arena;
    const auto r = appendLayers(g, store, arena).at(0);
    ASSERT_TRUE(r.indexed);
    // Starts of the eight row ranges, four per axis: 12 joined query, key and value rows, then 4,
    // 8 and 4 rows. The time axis repeats this from 28, so its expand rows are 44 to 51 of the 56.
    EXPECT_EQ(r.rangeStarts, (std::array<std::uint64_t, 8>{0, 12, 16, 24, 28, 40, 44, 52}));
    const auto inverse = intsAt(arena, r.inverseTables, 56);
    // Entries count from the start of their range. The key's rows sit behind the query's 4, so its
    // map {2, 3, 0, 1} appears as {6, 7, 4, 5}; the value matrix has no map and keeps 8 to 11.
    EXPECT_EQ(std::vector<std::int32_t>(inverse.begin(), inverse.begin() + 12),
              (std::vector<std::int32_t>{1, 0, 3, 2, 6, 7, 4, 5, 8, 9, 10, 11}));
    // Stored row j + 1 gives output j: the inverse sends each stored row to its output.
    EXPECT_EQ(std::vector<std::int32_t>(inverse.begin() + 44, inverse.begin() + 52),
              (std::vector<std::int32_t>{7, 0, 1, 2, 3, 4, 5, 6}));
}

TEST(WeightArena, HeadIndexArraysOnlyWhenSomeHeadRowsMoved)
{
    const auto g = smallGeometry();
    StoreBuilder builder(g);
    builder.rowMap(tensorId::filterHead, {1, 0, 2, 3});
    const auto store = builder.build();
    WeightArena arena;
    const auto head = appendHeadTables(g, store, arena);
    ASSERT_TRUE(head.indexed);
    const auto projectionIndex = intsAt(arena, head.projectionIndex, 196);
    // Only decode rows have moved, yet the projection gets its table too, with each row at its own
    // place.
    for (std::size_t i = 0; i < projectionIndex.size(); ++i)
        ASSERT_EQ(projectionIndex[i], static_cast<std::int32_t>(i));
    // The gain rows follow the 4 filter rows and have no map, so they stay at 4 and 5.
    EXPECT_EQ(intsAt(arena, head.decodeIndex, 6), (std::vector<std::int32_t>{1, 0, 2, 3, 4, 5}));

    StoreBuilder moved(g);
    std::vector<int> reversed(36);
    for (int i = 0; i < 36; ++i)
        reversed[static_cast<std::size_t>(i)] = 35 - i;
    moved.rowMap(tensorId::ofBand(0, BandPiece::Output), reversed);
    WeightArena second;
    // The store is a temporary that is gone after this line; the reads below depend on the arena
    // holding its own copy.
    const auto bandHead = appendHeadTables(g, moved.build(), second);
    ASSERT_TRUE(bandHead.indexed);
    const auto bandIndex = intsAt(second, bandHead.projectionIndex, 40);
    EXPECT_EQ(bandIndex[0], 35);
    EXPECT_EQ(bandIndex[35], 0);
    // The second band starts at output 36 and has no map, so the reversal must stop at 35.
    EXPECT_EQ(bandIndex[36], 36);
}

TEST(WeightArena, RotaryTablesShareAFrequencyAcrossHalves)
{
    // Width, heads and head size change together, since 2 heads of 4 values make a width of 8.
    // With 4 values there are two frequencies, so a mix-up between them can show.
    auto g = smallGeometry();
    g.width = 8;
    g.heads = 2;
    g.headSize = 4;
    WeightArena arena;
    const auto tables = appendRotaryTables(g, arena);
    const std::size_t positions = 10; // C + Nmax
    const auto cosine = floatsAt(arena, tables.cosine, positions * 4);
    const auto sine = floatsAt(arena, tables.sine, positions * 4);
    // The second frequency is 1 / 10000^(2 / 4) = 0.01, so position 9 gives an angle of 0.09. The
    // product is formed in double and rounded to float before the cosine is taken; the exact
    // comparison relies on the table doing the same.
    const auto angle = static_cast<float>(9 * (1.0 / std::pow(10000.0, 0.5)));
    EXPECT_EQ(cosine[9 * 4 + 1], std::cos(angle));
    EXPECT_EQ(cosine[9 * 4 + 3], std::cos(angle));
    EXPECT_EQ(sine[9 * 4 + 3], std::sin(angle));
    EXPECT_EQ(sine[9 * 4 + 0], std::sin(9.0f));
    // The cosines take 10 x 4 x 4 = 160 bytes, a multiple of 16, so the sines follow without
    // padding.
    EXPECT_EQ(tables.sine, tables.cosine + positions * 4 * 4);
}

TEST(WeightArena, GeometryFollowsTheKernelBounds)
{
    auto config = kitsense::SeparatorConfig::standard();
    config.setBands(std::vector<int>(64, 32));
    // Context and block length share 41 positions: 34 leaves the full 7 frames, 35 leaves 6 and 41
    // none. Bands run from 1 to 64. The rejected widths give heads of 33, 1 and 3 values, or do
    // not divide by the heads, as 250 by 8; 150 by 5 passes with heads of 30.
    const struct {
        int bands, width, heads, context;
        bool within;
        int maxFrames;
    } cases[] = {
        {64, 256, 8, 34, true, 7}, {64, 256, 8, 35, true, 6},  {64, 256, 8, 41, false, 0},
        {0, 256, 8, 32, false, 7}, {65, 256, 8, 32, false, 7}, {64, 264, 8, 32, false, 7},
        {64, 8, 8, 32, false, 7},  {64, 27, 9, 32, false, 7},  {64, 150, 5, 32, true, 7},
        {64, 250, 8, 32, false, 7},
    };
    for (const auto& c : cases) {
        // Set directly, not through setBands(), so the list of 64 band sizes stays while only the
        // count changes.
        config.bands = c.bands;
        config.modelWidth = c.width;
        config.heads = c.heads;
        config.attentionFrames = c.context;
        const auto g = Geometry::of(config);
        EXPECT_EQ(g.withinKernelBounds(), c.within) << c.bands << " " << c.width << " " << c.heads << " " << c.context;
        EXPECT_EQ(g.maxFrames, c.maxFrames) << c.context;
    }
}

} // namespace
} // namespace bt6::gpu
