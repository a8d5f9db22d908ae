/*
 * Answers peak queries on a short run of samples, either from the samples themselves or from a
 * curve with eight points per sample. curvePeak builds that curve when first asked, by filtering
 * with a 32-tap Lanczos kernel, and keeps it. Unknown samples are NaN and spread through the
 * filter to the points around them, so a query that meets one returns nothing.
 */
#include "ui/edit/waves/SampleWindow.h"

#include "dsp/resample/WindowedSinc.h"

#include <array>
#include <cmath>
#include <numeric>

namespace bt6::ui::edit {
namespace {

constexpr int phaseCount = 8;
constexpr int tapCount = 32;
constexpr int centreTap = 15;

using Kernel = std::array<std::array<float, tapCount>, phaseCount>;

Kernel makeLanczosKernel()
{
    constexpr double lobes = tapCount / 2;
    Kernel kernel{};
    for (std::size_t phase = 0; phase < phaseCount; ++phase) {
        std::array<double, tapCount> weights{};
        for (std::size_t tap = 0; tap < tapCount; ++tap) {
            // The taps run from 15 samples before the current one to 16 after, and x is the
            // distance from each to the point `phase` / 8 past the current sample.
            const double x = static_cast<double>(phase) / phaseCount - (static_cast<double>(tap) - centreTap);
            weights[tap] = std::abs(x) < lobes ? dsp::sinc(x) * dsp::sinc(x / lobes) : 0.0;
        }
        // Scaling each phase to a sum of 1 keeps a constant signal at its level, away from the
        // ends.
        const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
        std::ranges::transform(weights, kernel[phase].begin(), [sum](double w) { return static_cast<float>(w / sum); });
    }
    return kernel;
}

std::vector<float> upsample(std::span<const float> values)
{
    static const Kernel kernel = makeLanczosKernel();
    std::vector<float> result;
    result.reserve(values.size() * phaseCount);
    for (std::ptrdiff_t i = 0; i < std::ssize(values); ++i) {
        // Near the ends the missing taps are skipped: for i = 3 the sum starts at sample 0 with
        // weight 12.
        const auto first = std::max<std::ptrdiff_t>(i - centreTap, 0);
        const auto end = std::min(i - centreTap + tapCount, std::ssize(values));
        for (const auto& weights : kernel)
            result.push_back(std::inner_product(values.begin() + first, values.begin() + end,
                                                weights.begin() + (first - i + centreTap), 0.0f));
    }
    return result;
}

std::optional<float> peakOf(std::span<const float> values, double first, double end, float peak) noexcept
{
    for (auto i = static_cast<std::size_t>(first); i < static_cast<std::size_t>(end); ++i) {
        // std::max would drop a NaN here, so it needs its own test.
        if (std::isnan(values[i]))
            return std::nullopt;
        peak = std::max(peak, std::abs(values[i]));
    }
    return peak;
}

} // namespace

SampleWindow::SampleWindow(std::int64_t firstSample, std::vector<float> samples)
    : start(firstSample), values(std::move(samples))
{}

std::optional<float> SampleWindow::sampleAt(std::int64_t position) const noexcept
{
    if (!range().contains(position))
        return std::nullopt;
    const float value = values[static_cast<std::size_t>(position - start)];
    return std::isnan(value) ? std::nullopt : std::optional(value);
}

std::optional<float> SampleWindow::samplePeak(double from, double to) const noexcept
{
    const double first = std::floor(from - static_cast<double>(start));
    // A column narrower than a sample still reads one: 10.2 to 10.9 in a window from 0 reads
    // sample 10.
    const double end = std::max(first + 1.0, std::floor(to - static_cast<double>(start)));
    if (first < 0.0 || end > static_cast<double>(values.size()))
        return std::nullopt;
    return peakOf(values, first, end, 0.0f);
}

std::optional<float> SampleWindow::curvePeak(double from, double to)
{
    // LaneWave swaps in a whole new object for new samples, so the stored curve does not go stale.
    if (upsampled.empty())
        upsampled = upsample(values);

    const auto size = static_cast<double>(upsampled.size());
    const double left = (from - static_cast<double>(start)) * phaseCount;
    const double right = (to - static_cast<double>(start)) * phaseCount;
    // For 10 to 10.1 in a window that starts at 0, left is 80, right 80.8 and the centre 80.4, so
    // atCentre mixes 0.6 of point 80 with 0.4 of point 81.
    const double centre = (left + right) / 2.0, below = std::floor(centre);
    if (centre < 0.0 || below + 1.0 >= size)
        return std::nullopt;

    const auto index = static_cast<std::size_t>(below);
    const float atCentre =
        upsampled[index] + (upsampled[index + 1] - upsampled[index]) * static_cast<float>(centre - below);
    if (std::isnan(atCentre))
        return std::nullopt;
    const double end = std::clamp(std::max(std::floor(left) + 1.0, std::floor(right)), 0.0, size);
    return peakOf(upsampled, std::max(std::floor(left), 0.0), end, std::abs(atCentre));
}

} // namespace bt6::ui::edit
