#pragma once

#include "ui/edit/similar/HitFeatures.h"

namespace bt6::ui::edit {

/// The distances between hits. Spectra are whitened first, so that what all hits share counts for less.
class HitMetric {
public:
    HitMetric() = default;
    explicit HitMetric(std::span<const map::HitSpectrum> rows);

    /// 0..2.
    double spectral(std::size_t a, std::size_t b) const noexcept;

    /// The nearer of spectrum and embedding, scaled so that 1 is the limit of "similar". Hits of one class are drawn
    /// together, and hits of different classes pushed apart.
    double combined(std::size_t a, std::size_t b) const noexcept;

    /// Moves a spectrum to the weighted mean of both. `spectral` then gives the mean distance of all their members.
    void blendSpectra(std::size_t into, double intoWeight, std::size_t from, double fromWeight) noexcept;

private:
    struct Item {
        std::array<double, features::layout::wideBins> spectrum;
        std::array<double, features::layout::embeddingSize> embedding;
        std::optional<std::size_t> hitClass;
    };

    void whitenSpectra() noexcept;

    std::vector<Item> items;
};

} // namespace bt6::ui::edit
