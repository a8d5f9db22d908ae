#pragma once

#include "models/WipedVector.h"
#include "models/weights/WeightKeys.h"

namespace bt6::kitsense {

/// Whether a container stores a tensor of this shape with some of its rows out of place.
bool hasRowOrder(std::span<const int> shape) noexcept;

std::uint64_t rowOrderSeed(const WeightKeys::Key& rowKey, std::uint32_t tensorId) noexcept;

/// For each logical row, the row where it is stored.
WipedVector<int> makeRowMap(std::uint64_t seed, int rows);

} // namespace bt6::kitsense
