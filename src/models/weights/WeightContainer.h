#pragma once

#include "models/weights/WeightKeys.h"
#include "models/weights/WeightStore.h"

#include <string>

namespace bt6::kitsense {

/// What a "weights.rsk" file holds.
struct WeightContainer {
    WeightStore store;
    WipedBytes extra; ///< The kit-sense payload.
};

/// Checks, decrypts and authenticates the file, a chunk at a time. Every failure is a model error.
WeightContainer readWeightContainer(const std::string& path, const WeightKeys& keys);

} // namespace bt6::kitsense
