#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::library {

/// A name column with a small tag at its right end.
struct RowTagFit {
    juce::Rectangle<int> column;
    juce::Rectangle<int> tag; ///< Empty when the tag does not fit.
};

/// Puts a tag whose text is `textWidth` wide at the right of the column, at most 18 px high and vertically centred, and
/// narrows the column by the tag and a 6 px gap. The tag is left out unless the column keeps 36 px beside it.
RowTagFit fitRowTag(juce::Rectangle<int> column, int textWidth);

} // namespace bt6::ui::library
