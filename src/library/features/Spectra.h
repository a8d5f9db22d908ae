#pragma once

#include "library/features/AnalysisAudio.h"

#include <array>

// The spectra from which features are taken, of audio at the analysis rate. Not the audio thread.
namespace bt6::lib {

/// Keeps logarithms and quotients finite.
inline constexpr double featureFloor = 1e-12;

inline constexpr std::size_t featureFrameLength = 1024, featureHop = 256;

/// One value for each bin from 0 Hz to half the rate.
using Spectrum = std::vector<double>;

constexpr double binSpacingHz(std::size_t fftSize)
{
    return analysisRate / static_cast<double>(fftSize);
}

/// log2(hz + 1), the scale of every feature that is a frequency.
double octaveScale(double hz) noexcept;

/// Of the first `limit` samples; at least one frame.
std::vector<Spectrum> magnitudeFrames(std::span<const float> audio, std::size_t limit);
Spectrum meanPower(std::span<const Spectrum> frames);

/// `size` is 1024, 2048 or 4096.
Spectrum segmentPowerSpectrum(std::span<const float> audio, std::size_t start, std::size_t size);

/// Of the bins in [lowHz, highHz).
double bandEnergy(const Spectrum& power, std::size_t fftSize, double lowHz, double highHz) noexcept;

namespace shape {
enum Statistic { Centroid, Spread, Skewness, Kurtosis, RollOff85, RollOff95, Flatness, Slope, Count };
}
using FrameShape = std::array<double, shape::Count>;
FrameShape frameShape(const Spectrum& magnitudes) noexcept;

inline constexpr std::size_t melBandCount = 26, cepstrumLength = 13;

/// The natural logarithms of the energies in mel bands from 30 Hz to 16 kHz, of a frame's power spectrum.
std::array<double, melBandCount> melLevels(const Spectrum& power) noexcept;

/// Coefficients 1 to 13.
std::array<double, cepstrumLength> melCepstrum(const Spectrum& power) noexcept;

} // namespace bt6::lib
