#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace bt6::ui::edit {

/// The places in the lane overview. They are designed on a grid of 1000 by 130 units that stretches with the strip.
struct OverviewGeometry {
    int width = 0;
    int height = 0;
    bool fixedScale = false; ///< The label column keeps its width however wide the strip is.

    float xOf(float units) const noexcept
    {
        return units * (fixedScale ? 0.856f : static_cast<float>(width) / 1000.0f);
    }
    float yOf(float units) const noexcept { return units * static_cast<float>(height) / 130.0f; }

    float rowHeight() const noexcept { return yOf(21.0f); }
    float amplitude() const noexcept { return yOf(9.24f); }
    float labelWidth() const noexcept { return xOf(104.0f); }

    juce::Rectangle<float> row(int index) const noexcept
    {
        return {0.0f, static_cast<float>(index) * rowHeight(), static_cast<float>(width), rowHeight()};
    }

    /// The columns that hold the waveforms.
    juce::Range<int> plotArea() const noexcept { return {static_cast<int>(std::floor(labelWidth())), width}; }

    bool operator==(const OverviewGeometry&) const = default;
};

} // namespace bt6::ui::edit
