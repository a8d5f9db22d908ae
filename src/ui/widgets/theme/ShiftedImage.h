#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::paint {

/// Draws `image` stretched over `destination`, as `juce::Graphics::drawImage` with `stretchToFit` does, to the pixel.
/// When the image lands unscaled at a fraction of a pixel, the software renderer resamples it pixel by pixel; this
/// makes the same pixels with the same arithmetic, but skips what is transparent on both sides and reads each row
/// in one run. Returns whether it resampled the image itself. Message thread only, like the context.
bool drawImageStretched(juce::Graphics&, const juce::Image&, juce::Rectangle<float> destination);

} // namespace bt6::ui::paint
