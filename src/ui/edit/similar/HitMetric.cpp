#include "ui/edit/similar/HitMetric.h"

namespace bt6::ui::edit {
namespace {

constexpr double spectrumScale = 0.18;
constexpr double embeddingScale = 0.2;
constexpr double sameClassCap = 0.5;
constexpr double otherClassFactor = 1.5;

/// Bins below this share of the strongest are not raised further.
constexpr double whiteningFloor = 0.05;

} // namespace

HitMetric::HitMetric(std::span<const map::HitSpectrum> rows) : items(rows.size())
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& item = items[i];
        std::copy_n(rows[i].begin(), item.spectrum.size(), item.spectrum.begin());
        std::ranges::copy(features::embedding(rows[i]), item.embedding.begin());
        features::scaleToUnitLength(item.spectrum);
        features::scaleToUnitLength(item.embedding);
        item.hitClass = features::confidentClass(features::classes(rows[i]));
    }
    whitenSpectra();
}

void HitMetric::whitenSpectra() noexcept
{
    decltype(Item::spectrum) mean{};
    for (const auto& item : items)
        for (std::size_t bin = 0; bin < mean.size(); ++bin)
            mean[bin] += std::max(item.spectrum[bin], 0.0) / static_cast<double>(items.size());

    const double floor = std::max(whiteningFloor * std::ranges::max(mean), 1.0e-20);
    for (auto& value : mean)
        value = std::sqrt(std::max(value, floor));

    for (auto& item : items) {
        std::ranges::transform(item.spectrum, mean, item.spectrum.begin(), std::divides{});
        features::scaleToUnitLength(item.spectrum);
    }
}

double HitMetric::spectral(std::size_t a, std::size_t b) const noexcept
{
    return features::cosineDistance(items[a].spectrum, items[b].spectrum);
}

double HitMetric::combined(std::size_t a, std::size_t b) const noexcept
{
    const auto &first = items[a], &second = items[b];
    const double byEmbedding = features::cosineDistance(first.embedding, second.embedding) / embeddingScale;
    const double distance = static_cast<float>(std::min(byEmbedding, spectral(a, b) / spectrumScale));
    if (!first.hitClass || !second.hitClass)
        return distance;
    return first.hitClass == second.hitClass ? std::min(distance, sameClassCap) : distance * otherClassFactor;
}

void HitMetric::blendSpectra(std::size_t into, double intoWeight, std::size_t from, double fromWeight) noexcept
{
    auto& spectrum = items[into].spectrum;
    std::ranges::transform(spectrum, items[from].spectrum, spectrum.begin(), [=](double own, double other) {
        return (intoWeight * own + fromWeight * other) / (intoWeight + fromWeight);
    });
}

} // namespace bt6::ui::edit
