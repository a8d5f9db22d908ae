#pragma once

#include "ui/edit/panels/VelocityMap.h"

namespace bt6::ui::edit {

constexpr bool isHighEnd(VelocityMap::Handle handle) noexcept
{
    return handle == VelocityMap::Handle::RangeHigh || handle == VelocityMap::Handle::SpreadHigh;
}

constexpr bool limitsRange(VelocityMap::Handle handle) noexcept
{
    return handle == VelocityMap::Handle::RangeLow || handle == VelocityMap::Handle::RangeHigh;
}

/// The velocities at the two ends of the pair that the handle belongs to.
std::pair<int, int> pairOf(const VelocityCurve&, VelocityMap::Handle) noexcept;
int valueOf(const VelocityCurve&, VelocityMap::Handle) noexcept;

/// The picture of a velocity map as it stands: where its parts lie, and how they are painted.
class VelocityPlot {
public:
    using Handle = VelocityMap::Handle;

    explicit VelocityPlot(const VelocityMap&);

    juce::Point<float> positionOf(Handle) const;
    std::optional<Handle> handleAt(juce::Point<float>) const;

    void paint(juce::Graphics&, std::optional<Handle> dragged) const;

    const juce::Rectangle<float> plot;
    const juce::Rectangle<float> curveArea; ///< Between the two rows of handles.

private:
    float xOfVelocity(int velocity) const;
    juce::Point<float> curvePoint(float position, double scale) const;

    void paintBands(juce::Graphics&, const std::vector<VelocityCurve::Band>&) const;
    void paintCurve(juce::Graphics&, double scale) const;
    void paintExcluded(juce::Graphics&, juce::Rectangle<float> part) const;
    void paintSampleRange(juce::Graphics&) const;
    void paintHandles(juce::Graphics&, std::optional<Handle> dragged) const;
    void paintFlash(juce::Graphics&, double scale) const;
    void paintCaption(juce::Graphics&, std::optional<Handle> dragged, double scale) const;

    const VelocityMap& map;
    const VelocityCurve& curve;
};

} // namespace bt6::ui::edit
