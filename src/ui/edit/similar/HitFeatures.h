#pragma once

#include "map/spectra/HitSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

// The parts of a hit's feature vector, and the measures by which they are compared.

namespace bt6::ui::edit {

namespace layout = map::spectrumLayout;

/// The hit types that are told apart by name.
enum HitClass : std::size_t { Kick = 0, Snare = 1, Tom = 3, Other = 6 };

/// The embedding and the classes were measured several times, each from further ahead of the onset than the last.
template <typename Row>
auto block(Row& row, std::size_t measurement = 0) noexcept
{
    return std::span(row).subspan(layout::firstBlock + measurement * layout::blockSize, layout::blockSize);
}

template <typename Row>
auto embedding(Row& row) noexcept
{
    return block(row).first(layout::embeddingSize);
}

template <typename Row>
auto classes(Row& row, std::size_t measurement = 0) noexcept
{
    return block(row, measurement).last(layout::classCount);
}

/// A probability above this settles a hit's class.
inline constexpr float confidence = 0.8f;

/// The first most probable class, when it is settled and a drum.
inline std::optional<std::size_t> confidentClass(std::span<const float> probabilities) noexcept
{
    const auto best = static_cast<std::size_t>(std::ranges::max_element(probabilities) - probabilities.begin());
    return probabilities[best] > confidence && best != Other ? std::optional(best) : std::nullopt;
}

/// Next to nothing becomes zero.
template <typename Values>
void scaleToUnitLength(Values&& values) noexcept
{
    double energy = 0.0;
    for (const double value : values)
        energy += value * value;
    const double scale = energy > 1.0e-30 ? 1.0 / std::sqrt(energy) : 0.0;
    for (auto& value : values)
        value = static_cast<std::remove_reference_t<decltype(value)>>(value * scale);
}

/// Of two vectors at unit length: 0 for the same direction, 2 for the opposite.
inline double cosineDistance(std::span<const double> a, std::span<const double> b) noexcept
{
    return std::clamp(1.0 - std::transform_reduce(a.begin(), a.end(), b.begin(), 0.0), 0.0, 2.0);
}

using BandProfile = std::array<double, layout::lowBins>;

/// The median of each low band over some rows, at unit length.
BandProfile medianProfile(std::span<const map::HitSpectrum> rows, std::span<const std::size_t> members);

/// Replaces an unrecognised hit's embedding and classes by an earlier measurement that is sure of a drum, as far as
/// the silence before the hit leaves room for one.
void preferRecognisedMeasurement(map::HitSpectrum& row, std::int64_t gapSamples, int sampleRate) noexcept;

/// Mixes a second opinion, from a linear classifier on the embedding, into uncertain classes.
void refineUncertainClasses(map::HitSpectrum& row) noexcept;

} // namespace bt6::ui::edit
