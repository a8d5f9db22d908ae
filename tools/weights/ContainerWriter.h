#pragma once

#include "models/weights/WeightKeys.h"
#include "weights/Checkpoint.h"

namespace bt6::weights {

/// The sections of a weights container, in the clear.
struct ContainerBody {
    fmt::Bytes weights;
    std::string manifest;
    fmt::Bytes extra;
};

/// Lays the tensors out as the reader expects them: the large matrices with some rows out of place, and their biases
/// with the same rows.
ContainerBody layOutContainer(const Checkpoint& separator, fmt::Bytes kitSensePayload,
                              const kitsense::WeightKeys& keys);

/// The whole file. The nonce is a digest of the body, so the same model always gives the same bytes.
fmt::Bytes sealContainer(const ContainerBody& body, const kitsense::WeightKeys& keys);

/// Writes "weights.rsk" into `modelFolder`, with the keys of the settings.
void writeWeights(const std::string& modelFolder, const Checkpoint& separator, fmt::Bytes kitSensePayload);

} // namespace bt6::weights
