/*
 * Divides a name column between the name and a right-aligned, vertically centred tag.
 */
#include "ui/library/browse/RowTag.h"

#include <algorithm>

namespace bt6::ui::library::browse {

NameAndTag splitNameAndTag(juce::Rectangle<int> column, int tagTextWidth) noexcept
{
    constexpr int roomBesideText = 54, tagPadding = 12, gapBeforeTag = 6, tallestTag = 18;
    // The tag's padding and gap come out of the 54, so the name keeps at least 36: column 94 and
    // text 40 give a tag of 52 and a name of 36.
    if (tagTextWidth <= 0 || column.isEmpty() || column.getWidth() < tagTextWidth + roomBesideText)
        return {column, {}};
    const int height = std::min(column.getHeight(), tallestTag);
    const juce::Rectangle<int> tag{column.getRight() - tagTextWidth - tagPadding,
                                   column.getY() + (column.getHeight() - height) / 2, tagTextWidth + tagPadding, height};
    return {column.withWidth(column.getWidth() - tagTextWidth - tagPadding - gapBeforeTag), tag};
}

} // namespace bt6::ui::library::browse
