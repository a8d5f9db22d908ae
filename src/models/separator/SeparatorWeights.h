#pragma once

#include "models/separator/DenseLayer.h"
#include "models/separator/SeparatorConfig.h"
#include "models/weights/WeightStore.h"

namespace bt6::kitsense {

struct BandWeights {
    NormLayer norm;
    DenseLayer input;
    DenseLayer output;
};

/// Attention, then a feed-forward step, each added to its input.
struct BlockWeights {
    NormLayer attentionNorm;
    DenseLayer queryKeyValue; ///< The three matrices as one, in `joinedStorage`.
    DenseLayer attentionOutput;
    NormLayer feedForwardNorm;
    DenseLayer expand;
    DenseLayer contract;

    /// A half whose last matrix and bias are all zero adds nothing, and is skipped.
    bool attends = true;
    bool feedsForward = true;

    WipedVector<float> joinedStorage;
};

struct LayerWeights {
    BlockWeights acrossBands;
    BlockWeights alongTime;
};

/// The separation network's tensors, checked and bound. They point into the store, which must outlive them.
struct SeparatorWeights {
    /// Throws a model error at the first tensor that is missing or does not fit.
    SeparatorWeights(const SeparatorConfig& config, WeightStore& store);
    SeparatorWeights(const SeparatorWeights&) = delete;

    /// Rewrites every matrix in place for the packed kernels. The store's are rewritten only once.
    void pack(WeightStore& store);

    std::vector<LayerWeights> layers;
    std::vector<BandWeights> bands;
    NormLayer finalNorm;
    DenseLayer filterHead;
    DenseLayer gainHead; ///< Without outputs when the model has none.
};

} // namespace bt6::kitsense
