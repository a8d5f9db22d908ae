#pragma once

#include "models/modelset/KitModelSet.h"
#include "weights/Checkpoint.h"

namespace bt6::weights {

/// A model set with its weights and nodes in their plain order: permutations and feature orders are not written.
struct ModelSetDraft {
    kitsense::FrameNetwork network;
    kitsense::kitmodels::HitJudges peakJudges;
    kitsense::kitmodels::HitJudges candidateJudges;
    std::vector<dsp::ArticulationModel> articulationModels; ///< None or two.
};

fmt::Bytes modelSetSection(const ModelSetDraft& draft);

/// A kit-sense payload of both its sections.
fmt::Bytes kitSensePayload(fmt::ByteSpan onsetSection, fmt::ByteSpan modelSetSection);

} // namespace bt6::weights
