/*
 * Prepares hit feature rows for comparison and condenses several of them into a median low-band
 * profile. The two functions that alter a row write only to its first block, the one that
 * embedding() and classes() read by default. One may copy an earlier measurement there, the other
 * blends classifier scores into the classes it finds there.
 */
#include "ui/edit/similar/HitFeatures.h"

#include "ui/edit/similar/HitTypeClassifier.h"

namespace bt6::ui::edit {
namespace {

/// How much earlier than the first each further measurement starts, at 44.1 kHz.
constexpr std::array<std::int64_t, layout::blockCount - 1> measurementLeads{529, 1058, 1588, 2117};
constexpr std::int64_t previousHitLength = 1764;

constexpr float unrecognised = 0.4f;
constexpr float leastImprovement = 0.15f;
constexpr float recognised = 0.6f;

constexpr double classifierSharpness = 14.0;
constexpr double classifierShare = 0.75;

} // namespace

BandProfile medianProfile(std::span<const map::HitSpectrum> rows, std::span<const std::size_t> members)
{
    BandProfile profile{};
    std::vector<float> values(members.size());
    const auto middle = values.begin() + std::ssize(values) / 2;
    for (std::size_t band = 0; band < profile.size(); ++band) {
        std::ranges::transform(members, values.begin(), [&](auto row) { return rows[row][layout::wideBins + band]; });
        std::ranges::nth_element(values, middle);
        // nth_element leaves nothing larger before the middle, so for an even count the largest of
        // those is the other middle value: 0.1, 0.2, 0.4 and 0.9 give 0.3. There must be at least
        // one member, as there is no value to read otherwise.
        profile[band] = values.size() % 2 != 0 ? *middle : 0.5 * (*middle + *std::max_element(values.begin(), middle));
    }
    scaleToUnitLength(profile);
    return profile;
}

void preferRecognisedMeasurement(map::HitSpectrum& row, std::int64_t gapSamples, int sampleRate) noexcept
{
    if (sampleRate <= 0 || classes(row)[Other] < unrecognised)
        return;

    const std::int64_t gap = std::llround(static_cast<double>(gapSamples) * map::defaultRate / sampleRate);
    // A gap of 3000 leaves min(1500, 1236) = 1236, enough for the leads 529 and 1058 but not for
    // 1588. A short gap makes this negative and rules out all of them.
    const auto room = std::min(gap / 2, gap - previousHitLength);
    for (std::size_t k = 1; k < layout::blockCount && room >= measurementLeads[k - 1]; ++k) {
        const auto earlier = classes(row, k);
        // The first block may already have been replaced, so each further measurement has to beat
        // the best so far: after going from 0.7 to 0.5, the next must be below 0.35.
        if (classes(row)[Other] - leastImprovement > earlier[Other] &&
            std::ranges::max(earlier.first(Other)) > recognised)
            std::ranges::copy(block(row, k), block(row).begin());
    }
}

void refineUncertainClasses(map::HitSpectrum& row) noexcept
{
    const auto probabilities = classes(row);
    if (std::ranges::max(probabilities) >= confidence)
        return;

    std::array<double, layout::classCount> scores{};
    std::ranges::transform(hitTypeClassifier, scores.begin(), [&](const auto& weights) {
        return classifierSharpness * std::inner_product(weights.begin(), weights.end(), embedding(row).begin(), 0.0);
    });
    const double highest = std::ranges::max(scores);
    // With the highest score subtracted, the largest term is 1, so the exponentials cannot
    // overflow and the total cannot be zero.
    for (auto& score : scores)
        score = std::exp(score - highest);

    const double total = std::reduce(scores.begin(), scores.end());
    // Three quarters come from the classifier: 0.4 in the row and 0.8 from the scores give 0.7.
    for (std::size_t c = 0; c < scores.size(); ++c)
        probabilities[c] = static_cast<float>(std::lerp(double{probabilities[c]}, scores[c] / total, classifierShare));
}

} // namespace bt6::ui::edit
