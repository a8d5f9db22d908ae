/*
 * Measures how far apart two hits are, by spectrum alone or by spectrum, embedding and class
 * together. `prepare` first reads all rows while summing their mean spectrum, then turns that mean
 * into divisors and applies them to each stored spectrum. The two rounds can't be merged, as the
 * divisors depend on every row.
 */
#include "ui/edit/similar/HitMetric.h"

namespace bt6::ui::edit {
namespace {

constexpr double spectrumScale = 0.18;
constexpr double embeddingScale = 0.2;
constexpr double sameClassCap = 0.5;
constexpr double otherClassFactor = 1.5;

/// Bins below this share of the strongest are not raised further.
constexpr double whiteningFloor = 0.05;

/// A row's pass over its spectrum costs about as much as this many distances.
constexpr std::uint64_t rowPassCost = 16;

} // namespace

bool HitMetric::prepare(std::uint64_t& budget)
{
    // Each turn handles one row or one change of stage, so 100 rows take 202 turns, or 3232 units.
    // What is left of the budget stays with the caller, and the `min` keeps the unsigned value
    // from wrapping.
    for (; stage != Stage::Ready && budget > 0; budget -= std::min(budget, rowPassCost)) {
        if (stage == Stage::Reading && items.size() < source.size()) {
            read(source[items.size()]);
        } else if (stage == Stage::Reading) {
            startWhitening();
        } else if (whitened < items.size()) {
            auto& spectrum = items[whitened++].spectrum;
            std::ranges::transform(spectrum, mean, spectrum.begin(), std::divides{});
            scaleToUnitLength(spectrum);
        } else {
            stage = Stage::Ready;
        }
    }
    return stage != Stage::Ready;
}

void HitMetric::read(const map::HitSpectrum& row)
{
    if (items.empty())
        items.reserve(source.size());
    auto& item = items.emplace_back();
    std::copy_n(row.begin(), item.spectrum.size(), item.spectrum.begin());
    std::ranges::copy(embedding(row), item.embedding.begin());
    scaleToUnitLength(item.spectrum);
    scaleToUnitLength(item.embedding);
    item.hitClass = confidentClass(classes(row));
    // Dividing by the full row count here makes the sum a mean once the last row is in.
    for (std::size_t bin = 0; bin < mean.size(); ++bin)
        mean[bin] += std::max(item.spectrum[bin], 0.0) / static_cast<double>(source.size());
}

void HitMetric::startWhitening() noexcept
{
    // With a strongest mean of 0.04 the floor is 0.002, so a bin at 0.0001 is divided by about
    // 0.045 and not by 0.01. The tiny constant keeps the divisor above zero when all bins are
    // zero.
    const double floor = std::max(whiteningFloor * std::ranges::max(mean), 1.0e-20);
    for (auto& value : mean)
        value = std::sqrt(std::max(value, floor));
    stage = Stage::Whitening;
}

double HitMetric::spectral(std::size_t a, std::size_t b) const noexcept
{
    return cosineDistance(items[a].spectrum, items[b].spectrum);
}

double HitMetric::combined(std::size_t a, std::size_t b) const noexcept
{
    const auto &first = items[a], &second = items[b];
    const double byEmbedding = cosineDistance(first.embedding, second.embedding) / embeddingScale;
    const double distance = static_cast<float>(std::min(byEmbedding, spectral(a, b) / spectrumScale));
    if (!first.hitClass || !second.hitClass)
        return distance;
    // A distance of 0.7 becomes 0.5 within one class and 1.05, past the limit of similar, between
    // two.
    return first.hitClass == second.hitClass ? std::min(distance, sameClassCap) : distance * otherClassFactor;
}

void HitMetric::blendSpectra(std::size_t into, double intoWeight, std::size_t from, double fromWeight) noexcept
{
    auto& spectrum = items[into].spectrum;
    // The mean is not scaled back to unit length, and the embedding and class of `into` stay as
    // they were.
    std::ranges::transform(spectrum, items[from].spectrum, spectrum.begin(), [=](double own, double other) {
        return (intoWeight * own + fromWeight * other) / (intoWeight + fromWeight);
    });
}

} // namespace bt6::ui::edit
