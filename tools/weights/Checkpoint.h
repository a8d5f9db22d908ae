#pragma once

#include "core/bytes/Bytes.h"

#include <map>
#include <string>

/// Makes the files of the neural models. Failures are exceptions with a message for the developer.
namespace bt6::weights {

/// Row-major.
struct Tensor {
    Tensor() = default;
    Tensor(std::vector<int> dimensions, float fill = 0.0f);

    static Tensor of(std::vector<float> list);

    int rows() const noexcept { return shape.front(); }
    int rowLength() const noexcept { return static_cast<int>(values.size()) / rows(); }
    float& at(int row, int column) noexcept { return values[static_cast<std::size_t>(row) * rowLength() + column]; }

    std::vector<int> shape;
    std::vector<float> values;
};

/// Tensors by the ids that their network gives them.
using Checkpoint = std::map<std::uint32_t, Tensor>;

/// Training hands its results over in these files; python/checkpoint.py describes them.
Checkpoint readCheckpoint(const std::string& path);
void writeCheckpoint(const std::string& path, const Checkpoint& checkpoint);

fmt::Bytes readFile(const std::string& path);
/// Creates the folders on the way.
void writeFile(const std::string& path, fmt::ByteSpan bytes);

void putFloats(fmt::Bytes& out, std::span<const float> values);

} // namespace bt6::weights
