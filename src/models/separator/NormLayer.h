#pragma once

namespace bt6::kitsense {

/// The gain and bias of a layer norm, on weights that belong to the store.
struct NormLayer {
    const float* gain = nullptr;
    const float* bias = nullptr;
    int width = 0;
};

} // namespace bt6::kitsense
