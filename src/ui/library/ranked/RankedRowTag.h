#pragma once

#include "ui/library/model/LibraryViewModel.h"

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::library {

/// A ranked row's name column and, when the community has an update of the set, its tag.
struct RankedNameAndTag {
    juce::Rectangle<int> name;
    juce::Rectangle<int> tag; ///< Empty without a tag or room for one.
    juce::String text;
    bool highlighted = false;
};

/// Only a file of the library that is not a store offer gets a tag.
RankedNameAndTag rowNameAndTag(const LibraryViewModel&, const QubEntry&, juce::Rectangle<int> nameColumn);

} // namespace bt6::ui::library
