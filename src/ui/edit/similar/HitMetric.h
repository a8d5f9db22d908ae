#pragma once

#include "ui/edit/similar/HitFeatures.h"

namespace bt6::ui::edit {

/// The distances between hits. Spectra are whitened first, so that what all hits share counts for less.
class HitMetric {
public:
    HitMetric() = default;

    /// The rows are read by `prepare`, and must outlive it.
    explicit HitMetric(std::span<const map::HitSpectrum> rows) : source(rows) {}

    /// Takes in the rows in slices, as thousands of them would hold the message thread too long; a unit of the budget
    /// pays for about one distance. Returns whether work remains; the distances may be asked for once it is done.
    bool prepare(std::uint64_t& budget);

    /// 0..2.
    double spectral(std::size_t a, std::size_t b) const noexcept;

    /// The nearer of spectrum and embedding, scaled so that 1 is the limit of "similar". Hits of one class are drawn
    /// together, and hits of different classes pushed apart.
    double combined(std::size_t a, std::size_t b) const noexcept;

    /// Moves a spectrum to the weighted mean of both. `spectral` then gives the mean distance of all their members.
    void blendSpectra(std::size_t into, double intoWeight, std::size_t from, double fromWeight) noexcept;

private:
    struct Item {
        std::array<double, layout::wideBins> spectrum;
        std::array<double, layout::embeddingSize> embedding;
        std::optional<std::size_t> hitClass;
    };

    enum class Stage { Reading, Whitening, Ready };

    void read(const map::HitSpectrum& row);
    void startWhitening() noexcept;

    std::span<const map::HitSpectrum> source;
    Stage stage = Stage::Reading;
    std::size_t whitened = 0;
    decltype(Item::spectrum) mean{}; ///< of the spectra's positive bins, then what each bin is divided by
    std::vector<Item> items;
};

} // namespace bt6::ui::edit
