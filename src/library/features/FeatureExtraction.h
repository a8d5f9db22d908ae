#pragma once

#include "format/head/Features.h"
#include "import/KindBand.h"

#include <span>
#include <vector>

// The 57 numbers that describe one stroke; `FeatureIndex.h` names them. Silence gives all zeros.
// Not the audio thread.
namespace bt6::lib {

/// Of what `prepareAnalysisInput` returns.
FeatureVector featuresOfAnalysisAudio(std::span<const float> audio, DrumType type);

/// Of mono audio at any rate.
FeatureVector featuresOfHit(std::span<const float> audio, int rate, const KindBand& band);

/// How many frames at `rate` are enough for `featuresOfHit`.
constexpr std::size_t framesToMeasure(const KindBand& band, int rate)
{
    constexpr int marginMs = 100;
    return static_cast<std::size_t>(band.analysisMs + marginMs) * static_cast<std::size_t>(rate) / 1000;
}

/// The peak of each block of 256 samples.
std::vector<float> blockPeakEnvelope(std::span<const float> audio);

/// Of what `prepareHitAudio` returns.
FeatureVector extractFeatures(std::span<const float> audio, std::span<const float> envelope, const KindBand& band);

/// Feature by feature, of at least one vector. The median of an even count is the lower one.
FeatureVector meanFeatures(std::span<const FeatureVector> vectors);
FeatureVector medianFeatures(std::span<const FeatureVector> vectors);

bool areFinite(const FeatureVector& features) noexcept;

} // namespace bt6::lib
