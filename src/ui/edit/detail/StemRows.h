#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace bt6::ui::edit {

/// Fills the markers' stems, where nothing else is drawn, row by row once all markers are drawn, instead of stem by
/// stem down the lane. Each pixel gets the same blends in the same order as filling each stem in turn gives, so the
/// picture is the same to the pixel; the blends of neighbouring columns are then done together. Within one paint, on
/// the message thread.
class StemRows {
public:
    /// Takes over the stems when JUCE's software renderer draws for `g` through a list of rectangles; otherwise
    /// `fill` only fills.
    void begin(juce::Graphics&);

    /// Before the first stem: something other than a stem will be drawn within `area`.
    void reserve(juce::Graphics&, juce::Rectangle<float> area);

    /// What `g.fillRect(rectangle)` does in the current colour.
    void fill(juce::Graphics&, juce::Rectangle<float> rectangle);

    /// Fills what was held back. Nothing but `fill` may draw between `begin` and this.
    void finish();

private:
    /// Pixels that the renderer's solid fill blends alike. Its replacing, and its blending without an extra alpha,
    /// both give what a blend at an extra alpha of 256 gives.
    struct Run {
        int x, y, width, height;
        juce::PixelARGB colour;
        juce::uint32 alpha;
    };

    /// The rows of one column's run that wait for `finish`.
    struct Waiting {
        int column, top, bottom;
        juce::uint32 colour, alpha;
    };

    friend struct StemRecorder;
    void take(const Run&);
    void fillWaiting();
    template <class Target>
    void takeInto(const Run&);
    template <class Target>
    void fillWaitingInto();

    bool takingOver = false;
    bool opaqueTarget = false; ///< The target has no alpha channel.
    juce::Image target;
    std::unique_ptr<juce::Image::BitmapData> pixels;
    std::vector<int> freeFrom; ///< For each column of the target, the first row that only stems reach.
    std::vector<Waiting> waiting;

    /// The waiting runs as layers: each column's first run, each column's second, and so on, one entry per column.
    std::vector<juce::uint32> layerColour, layerAlpha;
    std::vector<int> layerTop, layerBottom;
};

} // namespace bt6::ui::edit
