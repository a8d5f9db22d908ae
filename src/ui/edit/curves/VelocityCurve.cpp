/*
 * Computes what the velocity map draws: thinned level lists, the gain curve, and the bands of
 * velocity that belong to each layer. The two integer ranges and the exponents are kept in bounds
 * by their setters, and the gain and the bands are worked out from the fields at each call.
 * Clamping a velocity to a layer builds on those bands, so it follows the shape exponent and the
 * spread as they stand.
 */
#include "ui/edit/curves/VelocityCurve.h"

#include "engine/hits/SamplePicker.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bt6::ui::edit {
namespace {

constexpr float softestWeighted = 0.02f;
constexpr double steepestTilt = -2.15;

float toUnit(int velocity) noexcept
{
    return static_cast<float>(velocity) / VelocityCurve::topVelocity;
}

void setRange(int& storedLow, int& storedHigh, int low, int high) noexcept
{
    // The high end is settled first and limits the low one: 100 and 50 become 46 and 50, while a
    // high end of 0 becomes 4.
    storedHigh = std::clamp(high, VelocityCurve::narrowestRange, VelocityCurve::topVelocity);
    storedLow = std::clamp(low, 0, storedHigh - VelocityCurve::narrowestRange);
}

} // namespace

double clampCurve(double exponent) noexcept
{
    return std::isfinite(exponent) ? std::clamp(exponent, 0.25, 4.0) : 1.0;
}

std::vector<float> binLevels(std::span<const float> levels)
{
    constexpr std::size_t binCount = 128;
    if (levels.size() <= binCount)
        return {levels.begin(), levels.end()};

    struct Bin {
        double sum = 0.0;
        int count = 0;
    };
    std::array<Bin, binCount> bins{};
    for (const float level : levels) {
        // The upper limit puts a level of 1.0 into bin 127 instead of past the end; zero and
        // negative levels go to bin 0. The means therefore come out in ascending order, with empty
        // bins left out.
        auto& bin = bins[level > 0.0f ? static_cast<std::size_t>(std::min(level * binCount, binCount - 1.0f)) : 0];
        bin.sum += level;
        ++bin.count;
    }

    std::vector<float> means;
    for (const auto& bin : bins)
        if (bin.count > 0)
            means.push_back(static_cast<float>(bin.sum / bin.count));
    return means;
}

void VelocityCurve::setCurve(double exponent) noexcept
{
    levelExponent = clampCurve(exponent);
    if (linkShape)
        shapeExponent = levelExponent;
    // With both exponents equal, the tilt in gainAt is 1.
    if (linkPower)
        power = levelExponent;
}

void VelocityCurve::setWindow(int low, int high) noexcept
{
    setRange(windowLow, windowHigh, low, high);
}

void VelocityCurve::setClip(int low, int high) noexcept
{
    setRange(clipLow, clipHigh, low, high);
}

double VelocityCurve::gainAt(float velocity) const noexcept
{
    const double unit = std::clamp(velocity, 0.0f, 1.0f);
    // The floor of 0.02 keeps a negative exponent finite at velocity 0, and the limit of -2.15
    // holds the tilt below about 4500.
    const double tilt =
        std::pow(std::max<double>(unit, softestWeighted), std::max(steepestTilt, levelExponent - power));
    return tilt * ((1.0 - blend) * 0.5 + blend * std::pow(unit, power));
}

double VelocityCurve::displayScale() const noexcept
{
    constexpr int steps = 256;
    // With a negative tilt exponent the curve can peak at exactly 0.02, which lies between steps 5
    // and 6 of 256. A highest gain of 1.3 gives a scale of 2; one of 1 or less gives 1.
    double highest = std::max(1.0, gainAt(softestWeighted));
    for (int step = 0; step <= steps; ++step)
        highest = std::max(highest, gainAt(static_cast<float>(step) / steps));
    return std::exp2(std::ceil(std::log2(highest)));
}

std::vector<VelocityCurve::Band> VelocityCurve::layerBands() const
{
    auto distinct = points;
    // Drops neighbours of equal level, which relies on the ascending order. The first one's layer
    // stays; a layer dropped here gets no band, and clampToLayerBand then returns nothing for it.
    distinct.erase(std::ranges::unique(distinct, {}, &Point::level).begin(), distinct.end());

    std::vector<Band> bands;
    float lower = 0.0f;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        // Each border is the next band's lower end, so the bands cover 0..1 without gaps; a single
        // point gets all of it.
        const float upper = i + 1 == distinct.size() ? 1.0f
                                                     : engine::curvedVelocity(distinct[i].level, distinct[i + 1].level,
                                                                              static_cast<float>(shapeExponent),
                                                                              toUnit(windowLow), toUnit(windowHigh));
        bands.push_back({distinct[i].layer, lower, upper});
        lower = upper;
    }
    return bands;
}

std::optional<float> VelocityCurve::clampToLayerBand(float velocity, int layer, float margin) const
{
    float lower = toUnit(clipLow), upper = toUnit(clipHigh);
    if (layer > 0) {
        const auto bands = layerBands();
        const auto band = std::ranges::find(bands, layer, &Band::layer);
        if (band == bands.end())
            return std::nullopt;
        lower = std::max(lower, band->lower);
        upper = std::min(upper, band->upper);
    }
    if (!std::isfinite(velocity) || upper <= lower)
        return std::nullopt;

    // At most half the width, so the two insets can't cross. In a band of 0.4..0.6, a velocity of
    // 0.9 becomes 0.55 with a margin of 0.05, and 0.5 with a margin of 0.3.
    const float inset = std::clamp(margin, 0.0f, (upper - lower) * 0.5f);
    return std::min(std::max(velocity, lower > 0.0f ? lower + inset : lower), upper < 1.0f ? upper - inset : upper);
}

} // namespace bt6::ui::edit
