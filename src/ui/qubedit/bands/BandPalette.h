#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::qubedit {

/// The colour of a dynamics band, shared by its chips, its column swatch and the drag ghost. A negative index wraps
/// into the table too. Any thread.
juce::Colour bandPalette(int bandIndex) noexcept;

} // namespace bt6::ui::qubedit
