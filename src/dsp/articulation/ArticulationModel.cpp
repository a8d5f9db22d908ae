/*
 * Rates a feature vector in two stages: the gate's trees give a probability, which alone settles
 * ratings below `openFrom`, and the value trees run only once it reaches the threshold, to spread
 * the rest up to 1.
 */
#include "dsp/articulation/ArticulationModel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bt6::dsp {

double TreeEnsemble::sum(std::span<const float> features) const noexcept
{
    double total = base;
    for (const Tree& tree : trees) {
        const Node* node = &tree.front();
        while (!node->isLeaf) {
            const float feature = features[node->feature];
            const bool goesLeft = std::isnan(feature) ? node->missingGoesLeft : feature <= node->threshold;
            node = &tree[goesLeft ? node->left : node->right];
        }
        total += node->value;
    }
    return total;
}

float ArticulationModel::rating(std::span<const float> features) const noexcept
{
    // Places that no feature fills stay 0, not NaN, so the trees compare them with their
    // thresholds.
    std::array<float, orderedFeatures> ordered{};
    for (std::size_t i = 0; i < features.size(); ++i)
        if (const std::size_t place = i < featureOrder.size() ? featureOrder[i] : i; place < ordered.size())
            ordered[place] = features[i];

    const double probability = 1.0 / (1.0 + std::exp(-gate.sum(ordered)));
    // The fourth power pulls doubtful hits towards 0: half the threshold gives 0.465 / 16, about
    // 0.029.
    if (probability < gateThreshold)
        return static_cast<float>(openFrom * std::pow(probability / gateThreshold, 4));
    return static_cast<float>(std::lerp(openFrom, 1.0, std::clamp(value.sum(ordered), 0.0, 1.0)));
}

} // namespace bt6::dsp
