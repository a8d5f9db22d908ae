#pragma once

#include "ui/edit/waves/LaneWave.h"

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::edit {

/// The rows of the other lanes are a little fainter than the current one.
constexpr float rowOpacity(bool isCurrent) noexcept
{
    return isCurrent ? 1.0f : 0.85f;
}

/// The peaks of one row of the overview, drawn mirrored about the row's centre line.
class RowWave {
public:
    /// Which samples go where.
    struct Placement {
        juce::Range<double> samples;
        int columnCount = 0;
        float left = 0.0f;
        float centreY = 0.0f;
        float amplitude = 0.0f;

        double samplesPerColumn() const noexcept { return columnCount < 1 ? 1.0 : samples.getLength() / columnCount; }
    };

    /// Copies the peaks. Returns the samples whose picture has changed; nothing when none has.
    std::optional<juce::Range<std::int64_t>> setPeaks(const PeakData&);

    std::int64_t coverage() const noexcept { return std::ssize(peaks) * pointSamples; }

    /// Draws `columns` as they look in the whole picture, and a little beyond them.
    void draw(juce::Graphics&, const Placement&, juce::Colour accent, float opacity, juce::Range<int> columns) const;

private:
    std::vector<float> peaks;
    int pointSamples = defaultPeakBlockSamples;
};

} // namespace bt6::ui::edit
