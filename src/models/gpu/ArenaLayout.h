#pragma once

#include "models/gpu/Geometry.h"
#include "models/gpu/WeightArena.h"
#include "models/weights/WeightStore.h"

#include <array>
#include <cstdint>
#include <vector>

/// Where each weight of the separation network lies in the arena, in bytes from its start. Building the layout
/// throws a model error ("E" and its number) at the first tensor that is missing or does not fit.
namespace bt6::gpu {

/// The matrix ranges of a layer's row-index array, in the order that their starts are kept.
enum class IndexRange : int { QkvBand, OutBand, UpBand, DownBand, QkvTime, OutTime, UpTime, DownTime };

/// One layer's weights. The query, key and value matrices of a block are one matrix of 3D rows.
struct LayerRecord {
    std::uint64_t qkvBand = 0, qkvBandBias = 0, qkvTime = 0, qkvTimeBias = 0;
    std::uint64_t outBand = 0, outTime = 0, upBand = 0, downBand = 0, upTime = 0, downTime = 0;
    std::uint64_t normBand1Scale = 0, normBand1Shift = 0, normBand2Scale = 0, normBand2Shift = 0;
    std::uint64_t normTime1Scale = 0, normTime1Shift = 0, normTime2Scale = 0, normTime2Shift = 0;
    std::uint64_t outBandBias = 0, outTimeBias = 0, upBandBias = 0, downBandBias = 0, upTimeBias = 0,
                  downTimeBias = 0;
    bool indexed = false;            ///< The layer's matrices keep some rows out of order.
    std::uint64_t inverseTables = 0; ///< For each output of a range, where its stored row goes.
    std::array<std::uint64_t, 8> rangeStarts{}; ///< In entries of the inverse array, by `IndexRange`.
};

struct RotaryTables {
    std::uint64_t cosine = 0;
    std::uint64_t sine = 0;
};

/// The head: final norm, band projections to bin values, and the decode of those into filter values and gains.
struct HeadTables {
    std::uint64_t finalNormScale = 0, finalNormShift = 0;
    std::uint64_t workItems = 0; ///< Four ints each: band, first output, end of the band's outputs, 0.
    int workItemCount = 0;
    std::uint64_t projection = 0, projectionBias = 0; ///< D rows of E * V columns, and E * V.
    std::uint64_t decode = 0, decodeBias = 0;         ///< W rounded up to 4 rows of V columns, and W.
    bool indexed = false;
    std::uint64_t projectionIndex = 0, decodeIndex = 0; ///< Only when indexed.
    std::uint64_t zeroBias = 0;                         ///< D zeros.
    int bins = 0, binValues = 0, decodeWidth = 0;
};

/// The twelve matrices of layer `layer`, which may have row-index tables.
std::array<std::uint32_t, 12> layerMatrixIds(int layer) noexcept;

/// Whether any layer matrix keeps its rows out of order.
bool hasIndexedLayers(const Geometry& geometry, const kitsense::WeightStore& store);

/// Appends every layer, each followed by its index array when it has one.
std::vector<LayerRecord> appendLayers(const Geometry& geometry, const kitsense::WeightStore& store,
                                      WeightArena& arena);

/// The cosines and then the sines of the time attention's positions.
RotaryTables appendRotaryTables(const Geometry& geometry, WeightArena& arena);

/// The head's tables, after its geometry has been checked.
HeadTables appendHeadTables(const Geometry& geometry, const kitsense::WeightStore& store, WeightArena& arena);

} // namespace bt6::gpu
