#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::paint {

/// The state of JUCE's software renderer under a context: its transform, clip, fill and target image. Painting that
/// writes pixels itself reads it to make exactly the pixels that the renderer's own calls would.
using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;

/// None when another renderer draws for `g`. Valid until the context saves or restores its state.
SoftwareState* softwareStateOf(juce::Graphics& g) noexcept;

} // namespace bt6::ui::paint
