#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace bt6::ui::edit {

/// What the mirrors of a page cost, for its frame report.
struct MirrorStats {
    std::uint64_t uploads = 0; ///< Draws of a mirror that had changed.
    double uploadBytes = 0.0;
    double copiedBytes = 0.0;
};

/// The copy of a software ARGB image in the renderer's own format, patched by regions. Message thread.
class StripMirror {
public:
    /// Takes over the whole of `strip`, and its size.
    void rebuild(const juce::Image& strip);

    /// Takes over a region of an image of the same size.
    void update(const juce::Image& source, juce::Rectangle<int> area);

    /// Stretches the picture over `destination`, at the current opacity.
    void drawMirror(juce::Graphics&, juce::Rectangle<float> destination);

    MirrorStats* stats = nullptr;

private:
    juce::Image image;
    bool changedSinceDrawn = false;
};

} // namespace bt6::ui::edit
