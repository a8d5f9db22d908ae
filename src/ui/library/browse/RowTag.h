#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::library::browse {

/// The tag of a sample set that has a community update: "UPDATE", or the download's percentage while it runs.
struct UpdateTag {
    juce::String text;
    bool inProgress = false;

    bool operator==(const UpdateTag&) const = default;
};

/// A row's name column and the tag that shares it.
struct NameAndTag {
    juce::Rectangle<int> name;
    juce::Rectangle<int> tag; ///< Empty when there is no tag or no room for one.
};

/// Puts a tag whose text is `tagTextWidth` wide at the right end of a name column, when the column keeps at least
/// 54 px beside the text; otherwise the name keeps the whole column.
NameAndTag splitNameAndTag(juce::Rectangle<int> column, int tagTextWidth) noexcept;

} // namespace bt6::ui::library::browse
