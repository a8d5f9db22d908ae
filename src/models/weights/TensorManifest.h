#pragma once

#include "models/weights/WeightStore.h"

#include <string>

/// A container's manifest lists, as numbers between white space, each tensor's id, byte offset, element count,
/// number of dimensions and dimensions. Both readings throw model errors.
namespace bt6::kitsense {

struct TensorRecord {
    std::string name;
    TensorView view;

    /// The name as a number; it has to be 1 to 10 decimal digits.
    std::uint32_t id() const;
};

/// The entries by name. They lie inside `floatCount` floats, unless that is 0, and do not overlap.
std::vector<TensorRecord> parseTensorManifest(std::string_view text, std::size_t floatCount);

/// The entries by id. They tile `floatCount` floats exactly.
TensorTable buildTensorTable(std::string_view text, std::size_t floatCount);

} // namespace bt6::kitsense
