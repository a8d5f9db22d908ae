#pragma once

#include "map/spectra/HitSpectrum.h"

#include <array>

namespace bt6::ui::edit {

/// For each of the seven hit types, weights applied to the 96 embedding values; no bias.
using HitTypeWeights =
    std::array<std::array<float, map::spectrumLayout::embeddingSize>, map::spectrumLayout::classCount>;

/// A second opinion on the hit type, fitted on the embeddings of the shipped network apart from its prototypes.
/// HitTypeClassifier.cpp is written by the training tool.
extern const HitTypeWeights hitTypeClassifier;

} // namespace bt6::ui::edit
