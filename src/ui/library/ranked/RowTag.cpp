/*
 * Splits a name column into a narrowed column and a tag at its right end, or returns it whole with
 * an empty tag.
 */
#include "ui/library/ranked/RowTag.h"

namespace bt6::ui::library {
namespace {

constexpr int tagHeight = 18;
constexpr int tagPadding = 12;
constexpr int tagGap = 6;
constexpr int leastNameRoom = 36;

} // namespace

RowTagFit fitRowTag(juce::Rectangle<int> column, int textWidth)
{
    // A 20 px text needs 74 px; a 100 px column gives a 32 px tag and keeps 62.
    if (textWidth <= 0 || column.isEmpty() || column.getWidth() < textWidth + tagPadding + tagGap + leastNameRoom)
        return {column, {}};

    const int height = std::min(column.getHeight(), tagHeight);
    const juce::Rectangle<int> tag(column.getRight() - textWidth - tagPadding,
                                   column.getY() + (column.getHeight() - height) / 2, textWidth + tagPadding, height);
    return {column.withWidth(column.getWidth() - textWidth - tagPadding - tagGap), tag};
}

} // namespace bt6::ui::library
