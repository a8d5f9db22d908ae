#pragma once

#include <cstddef>
#include <span>
#include <vector>

// Bringing a sound into the form in which it is measured: mono at one rate, from its onset on, with a peak of 1.
// Not the audio thread.
namespace bt6::lib {

inline constexpr int analysisRate = 44100;
inline constexpr int lowestAnalysisInputRate = 1000, highestAnalysisInputRate = 384000;
inline constexpr int longestAnalysisInputSeconds = 5;

/// Throws `std::invalid_argument` for a rate or a length beyond the limits above, and for samples that are not finite.
std::vector<float> resampleForAnalysis(std::span<const float> audio, int rate);

/// 2 ms before the steepest rise in level, of audio at the analysis rate.
std::size_t findAnalysisOnset(std::span<const float> audio) noexcept;

/// At most two seconds; empty for silence. Throws what `resampleForAnalysis` throws.
std::vector<float> prepareAnalysisInput(std::span<const float> audio, int rate);

/// To the analysis rate with the player's resampler, which takes any length.
std::vector<float> toAnalysisRate(std::span<const float> audio, int rate);

/// From just before the audio reaches a tenth of its peak; at most `cap` samples unless that is 0. Empty for silence.
std::vector<float> prepareHitAudio(std::span<const float> audio, int rate, std::size_t cap);

} // namespace bt6::lib
