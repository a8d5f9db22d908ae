#pragma once

#include "dsp/articulation/ArticulationModel.h"
#include "models/lanemodel/FrameNetwork.h"

#include <memory>

namespace bt6::kitsense::kitmodels {

inline constexpr int hitFeatureCount = 33;
using HitFeatures = std::array<float, hitFeatureCount>;

/// A tree ensemble for each drum class (kick, snare, hi-hat, toms, cymbals) that rates a possible hit from 0 to 1.
struct HitJudges {
    std::array<dsp::TreeEnsemble, classCount> ensembles;
    std::array<float, classCount> passThresholds{};
    std::vector<std::uint8_t> featureOrder; ///< Where the trees expect each feature.

    double rate(int drumClass, const HitFeatures& features) const noexcept;
};

/// The optional half of the kit-sense payload: a frame network that listens to the mix, the trees that judge hits,
/// and perhaps two hi-hat articulation models. It never changes once parsed, so any thread may read it.
class KitModelSet {
public:
    /// Lays weights and tree nodes out in a random order. Throws a model error for anything amiss.
    static std::unique_ptr<KitModelSet> parse(fmt::ByteSpan section);
    ~KitModelSet();

    /// Two in a row, for 70 and for 123 features; null when the set has none.
    const dsp::ArticulationModel* articulationModels() const noexcept { return auxPresent ? aux.data() : nullptr; }

    FrameNetwork network;
    HitJudges peakJudges;      ///< For peaks of the two networks' combined evidence.
    HitJudges candidateJudges; ///< For the onset network's own hits.
    bool shuffled = false;

private:
    std::array<dsp::ArticulationModel, 2> aux;
    bool auxPresent = false;
};

} // namespace bt6::kitsense::kitmodels
