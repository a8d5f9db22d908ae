#pragma once

#include "ui/edit/waves/LaneWave.h"
#include "ui/edit/waves/StripMirror.h"

namespace bt6::ui::edit {

/// The heights that a lane's metrics are given for: under the kit's overview, and with the plot to itself.
inline constexpr int kitReferenceHeight = 170;
inline constexpr int fullReferenceHeight = 300;

/// The room above full scale, in the same units.
inline constexpr int waveHeadroom = 4;

/// Everything but the position that the picture of a waveform depends on.
struct StripView {
    int width = 1;
    int height = 1;
    double spp = 1.0;
    int referenceHeight = kitReferenceHeight;
    int colourLane = -1; ///< For `waveColour`.

    /// The height of full scale.
    float amplitude() const noexcept
    {
        return static_cast<float>((referenceHeight - waveHeadroom) * height) / static_cast<float>(referenceHeight);
    }

    bool operator==(const StripView&) const = default;
};

/// The picture of a `LaneWave`, twice as wide as its view: scrolling only moves it, and data that grow at the end
/// redraw only their own columns. Message thread.
class WaveStrip {
public:
    explicit WaveStrip(LaneWave& source) : wave(source) {}

    /// Brings the picture up to date. Returns how many columns the view starts right of the strip's first.
    float prepareStrip(juce::Graphics&, const StripView&, double viewStart);

    /// Draws the prepared picture at the current opacity.
    void draw(juce::Graphics&, float offset);

    /// The columns of the prepared picture.
    const ColumnGrid& grid() const noexcept { return columns; }

    StripMirror mirror;
    std::uint64_t fullRenders = 0;
    std::uint64_t partialRenders = 0;

private:
    struct Look {
        StripView view;
        float scale = 0.0f;
        bool colourSafe = false;
        bool operator==(const Look&) const = default;
    };

    void catchUp();
    void renderFull();
    void renderPartial(int firstColumn);
    void renderInto(juce::Image&, juce::Rectangle<int> pixels, int firstColumn, int lastColumn);
    void drawEnvelope(juce::Graphics&, int firstColumn, int lastColumn);
    void drawCurve(juce::Graphics&);
    void drawSampleDots(juce::Graphics&) const;

    LaneWave& wave;
    Look look;
    ColumnGrid columns;
    std::uint64_t renderedGeneration = 0;
    juce::Image canvas; ///< Holds what was rendered last; only the mirror has the whole picture.
};

} // namespace bt6::ui::edit
