#pragma once

#include "models/ModelError.h"
#include "models/WipedVector.h"

#include <map>
#include <span>

namespace bt6::kitsense {

/// Where a tensor lies in its store, in floats.
struct TensorView {
    std::size_t offset = 0;
    std::size_t count = 0;
    std::vector<int> shape;
};

using TensorTable = std::map<std::uint32_t, TensorView>;

/// The separation network's weights: one block of floats that its tensors tile.
struct WeightStore {
    WipedVector<float> storage;
    TensorTable tensors;
    std::map<std::uint32_t, WipedVector<int>> rowMaps;
    bool packed = false; ///< The matrices have been rewritten for the packed kernels.

    const TensorView& tensor(std::uint32_t id) const
    {
        const auto found = tensors.find(id);
        require(found != tensors.end(), ModelError::TensorMissing);
        return found->second;
    }

    std::span<float> values(const TensorView& view) noexcept { return {storage.data() + view.offset, view.count}; }

    /// For each logical row of a matrix and of its bias, the row where it is stored. Empty when all are in place.
    std::span<const int> rowMap(std::uint32_t id) const noexcept
    {
        const auto found = rowMaps.find(id);
        return found != rowMaps.end() ? std::span<const int>(found->second) : std::span<const int>();
    }
};

/// Exchanges the places of equal-sized tensors at random, so that no two loads lie alike in memory.
/// Every view keeps its values. False, with the store as it was, when nothing could be exchanged.
bool relocateEqualTensors(WeightStore& store) noexcept;

} // namespace bt6::kitsense
