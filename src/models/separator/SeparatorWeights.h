#pragma once

#include "models/separator/NormLayer.h"
#include "models/separator/PackedLayer.h"
#include "models/separator/SeparatorConfig.h"
#include "models/weights/WeightStore.h"

namespace bt6::kitsense {

struct BandWeights {
    NormLayer norm;
    PackedLayer input;
    PackedLayer output; ///< Its rows are shared: a band's bins repeat few masks.
};

/// Attention, then a feed-forward step, each added to its input.
struct BlockWeights {
    NormLayer attentionNorm;
    PackedLayer queryKeyValue; ///< The three matrices as one: queries, then keys, then values.
    PackedLayer attentionOutput;
    NormLayer feedForwardNorm;
    PackedLayer expand; ///< Only to the hidden values that reach the output, which `contract` reads in order.
    PackedLayer contract;

    /// A half whose last matrix and bias are all zero adds nothing, and is skipped.
    bool attends = true;
    bool feedsForward = true;
};

struct LayerWeights {
    BlockWeights acrossBands;
    BlockWeights alongTime;
};

/// The separation network's tensors, checked and rewritten for the kernel level that runs them. Norms point into the
/// store, which must outlive them; the matrices are copies of what the network can reach.
struct SeparatorWeights {
    /// Throws a model error at the first tensor that is missing or does not fit. At a packed level the store's own
    /// matrices are rewritten in place into panels, once, for whoever else reads the store.
    SeparatorWeights(const SeparatorConfig& config, WeightStore& store, KernelLevel level);
    SeparatorWeights(const SeparatorWeights&) = delete;

    std::vector<LayerWeights> layers;
    std::vector<BandWeights> bands;
    NormLayer finalNorm;
    PackedLayer filterHead; ///< Only to the coefficients in `filterRows`: the others are always zero.
    PackedLayer gainHead;   ///< Without outputs when the model has none.
    std::vector<int> filterRows;
};

} // namespace bt6::kitsense
