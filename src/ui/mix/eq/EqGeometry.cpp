/*
 * Converts between an EQ's values and pixels in both directions, and finds, draws and moves bands
 * on top of those conversions. Hit testing and dragging go through the same xOf and yOf that place
 * the nodes, so what is drawn and what is grabbed agree. No results are kept: band values and
 * responses are read from the stage on demand.
 */
#include "ui/mix/eq/EqGeometry.h"

namespace bt6::ui::mix {
namespace {

/// How far from the middle the ends of the gain range lie, as a share of the height.
constexpr float rangeShare = 0.38f;

/// The band that is on and has the least distance, if that is less than `reach`.
template <typename Distance>
std::optional<int> nearestBand(const EqStage& stage, float reach, Distance distanceOf)
{
    std::optional<int> nearest;
    for (int band = 0; band < eqBandCount; ++band) {
        // `reach` shrinks to the best distance so far, and an exact tie stays with the lower band.
        if (const float distance = distanceOf(band); stage.band(band).on && distance < reach) {
            reach = distance;
            nearest = band;
        }
    }
    return nearest;
}

} // namespace

float EqGeometry::xOf(double hz) const
{
    return width * static_cast<float>(freqToUnit(hz));
}

float EqGeometry::yOf(double db) const
{
    // With a height of 100, +12 dB lies at 50 - 38 = 12, 0 dB at 50 and -12 dB at 88.
    return height * (0.5f - static_cast<float>(db) / rangeDb * rangeShare);
}

float EqGeometry::freqAt(float x) const
{
    return static_cast<float>(unitToFreq(x / width));
}

float EqGeometry::dbAt(float y) const
{
    return (0.5f - y / height) / rangeShare * rangeDb;
}

juce::Point<float> EqGeometry::nodeOf(int index) const
{
    const auto& band = stage.band(index);
    const double db = hasGain(band.type) ? band.gainDb : stage.response().bandDb(index, band.freqHz);
    return {xOf(band.freqHz), yOf(std::clamp<double>(db, -rangeDb, rangeDb))};
}

std::optional<int> EqGeometry::bandAt(juce::Point<float> point) const
{
    constexpr float nodeMargin = 6.0f, curveMargin = 8.0f;

    if (const auto band = nearestBand(stage, nodeRadius() + nodeMargin,
                                      [&](int index) { return nodeOf(index).getDistanceFrom(point); }))
        return band;
    if (std::abs(point.y - yOf(stage.response().responseDb(freqAt(point.x)))) > curveMargin)
        return std::nullopt;
    return nearestBand(stage, std::numeric_limits<float>::max(),
                       [&](int index) { return std::abs(nodeOf(index).x - point.x); });
}

juce::Path EqGeometry::curveOf(std::optional<int> band) const
{
    // The least count of 40 also keeps the division below defined while the width is 0.
    const int segments = std::max(static_cast<int>(std::ceil(width)), 40);
    juce::Path curve;
    for (int i = 0; i <= segments; ++i) {
        const double unit = static_cast<double>(i) / segments, hz = unitToFreq(unit);
        const double db = band ? stage.response().bandDb(*band, hz) : stage.response().responseDb(hz);
        const juce::Point point(width * static_cast<float>(unit), yOf(db));
        i == 0 ? curve.startNewSubPath(point) : curve.lineTo(point);
    }
    return curve;
}

dsp::EqBand EqGeometry::dragged(dsp::EqBand band, juce::Point<float> offset) const
{
    constexpr float pixelsPerOctaveOfQ = 40.0f;

    // A purely vertical drag keeps the exact frequency instead of sending it through pixels and
    // back.
    if (offset.x != 0.0f)
        band.freqHz = freqAt(xOf(band.freqHz) + offset.x);
    // At a height of 100, 38 pixels up add 12 dB; without a gain, 40 pixels up double Q. Limits
    // are applied later, by EqStage::setBand.
    if (hasGain(band.type))
        band.gainDb -= offset.y / (rangeShare * height) * rangeDb;
    else
        band.q *= std::exp2(-offset.y / pixelsPerOctaveOfQ);
    return band;
}

} // namespace bt6::ui::mix
