/*
 * Computes the pixel geometry of a band column from plain numbers, without touching a component.
 * The sample count and viewport height give a grid, the scroll span gives the rows in view, and
 * both together give the band positions that need a chip. A position then becomes bounds, and a
 * chip's size becomes its cells.
 */
#include "ui/qubedit/bands/ColumnLayout.h"

#include <algorithm>

namespace bt6::ui::qubedit {

namespace {

constexpr int cellInsetPx = 7;
constexpr int cellWidthPx = 14;
constexpr int buttonAreaPx = 30;
constexpr int twoColumnInsetPx = 4;
constexpr int sideMarginPx = 3;
constexpr int lightFillLuma = 150;
const juce::Colour darkText{0xFF141B2E};

} // namespace

ColumnGrid columnGrid(int count, int viewportHeight) noexcept
{
    const int fit = std::max(1, (viewportHeight - chipTopPx) / chipPitchPx);
    // The second sub-column opens only when one would overflow the viewport, and the first is
    // filled to the viewport before the split evens out. With a height of 300, 11 rows fit: 12
    // samples give 11 rows, 30 samples give 15.
    if (count > fit)
        return {2, std::max(fit, (count + 1) / 2)};
    return {1, std::max(1, count)};
}

RowSpan visibleRows(int rows, int visibleTop, int visibleBottom) noexcept
{
    if (visibleBottom <= 0 || rows <= 0)
        return {};
    const int first = std::max(0, (visibleTop - chipTopPx) / chipPitchPx);
    // Rounds up so that a partly visible last row counts: a bottom of 100 gives 111 / 26 = 4, and
    // row 3 starts at 92.
    const int end = std::max(0, (visibleBottom + chipPitchPx - chipTopPx - 1) / chipPitchPx);
    if (first < rows && first < end)
        return {first, std::min(end, rows)};
    return {};
}

std::vector<std::uint32_t> visiblePositions(ColumnGrid grid, int count, RowSpan span, int& chipBudget)
{
    std::vector<std::uint32_t> positions;
    // With 15 rows and a span of 2 to 4 this yields 2, 3, 17 and 18; positions past the last
    // sample are dropped.
    for (int column = 0; column < grid.subColumns; ++column)
        for (int row = span.first; row < span.end; ++row)
            if (const int position = row + column * grid.rows; position < count)
                positions.push_back(static_cast<std::uint32_t>(position));
    // A negative budget counts as zero; cast directly it would become a huge size.
    const auto kept = std::min<std::size_t>(static_cast<std::size_t>(std::max(chipBudget, 0)), positions.size());
    positions.resize(kept);
    chipBudget -= static_cast<int>(kept);
    return positions;
}

ChipGeometry chipGeometry(int columnWidth, int subColumns) noexcept
{
    const int subColumnWidth = std::max(1, (columnWidth - 2 * sideMarginPx) / std::max(1, subColumns));
    const int inset = subColumns == 2 ? twoColumnInsetPx : 0;
    const int chipWidth = std::clamp(subColumnWidth - inset, 1, maxChipWidthPx);
    // The gap is what the width cap leaves over: a single column of 400 has 394 usable, a chip of
    // 176 and a gap of 218.
    return {subColumnWidth, chipWidth, std::max(1, subColumnWidth - inset) - chipWidth};
}

juce::Rectangle<int> chipBounds(const ChipGeometry& geometry, const ColumnGrid& grid, std::uint32_t position) noexcept
{
    const int p = static_cast<int>(position);
    const int rows = std::max(1, grid.rows);
    return {geometry.gap / 2 + (p / rows) * geometry.subColumnWidth + sideMarginPx,
            (p % rows) * chipPitchPx + chipTopPx, geometry.chipWidth, chipHeightPx};
}

// The buttons claim their room first, play before mute, and the name gets what remains. A soloed
// chip 60 wide has 46 inside: play 39 to 53, mute 25 to 39, solo 9 to 23, name 7 to 9.
ChipCells chipCells(float width, float height, bool soloed) noexcept
{
    const float inner = std::max(width - 2.0f * cellInsetPx, 0.0f);
    const float innerEnd = cellInsetPx + inner;
    const float area = std::min(inner, static_cast<float>(buttonAreaPx));
    const float playWidth = std::min(area, static_cast<float>(cellWidthPx));
    const float muteWidth = std::clamp(area - playWidth, 0.0f, static_cast<float>(cellWidthPx));
    const float rest = inner - area;
    const float soloWidth = soloed ? std::min(rest, static_cast<float>(cellWidthPx)) : 0.0f;

    ChipCells cells;
    cells.play = {innerEnd - playWidth, 0.0f, playWidth, height};
    cells.mute = {innerEnd - playWidth - muteWidth, 0.0f, muteWidth, height};
    cells.solo = {cellInsetPx + rest - soloWidth, 0.0f, soloWidth, height};
    cells.name = {static_cast<float>(cellInsetPx), 0.0f, rest - soloWidth, height};
    return cells;
}

bool inCell(const juce::Rectangle<float>& cell, float x, float y, float chipHeight) noexcept
{
    // The right edge is exclusive, so a point between two touching cells belongs to one of them
    // only.
    return cell.getWidth() > 0.0f && x >= cell.getX() && x < cell.getRight() && y >= 0.0f && y < chipHeight;
}

juce::Rectangle<int> deleteCrossArea(int columnWidth) noexcept
{
    const int size = std::min(columnWidth, 16);
    return {columnWidth - size, 0, size, 14};
}

juce::Rectangle<float> bandSwatchArea(int columnWidth) noexcept
{
    // The swatch starts at 7 in a wide column and slides left to 2 once the column is 12 or
    // narrower.
    const float x = static_cast<float>(std::min(std::max(columnWidth - 12, 0), 10) - 8) * 0.5f + 6.0f;
    return {x, 3.0f, 8.0f, 8.0f};
}

juce::Colour chipTextColour(juce::Colour fill, float flashAmount) noexcept
{
    // The weights add up to 1000, so luma stays within 0 to 255.
    const int luma = (fill.getRed() * 299 + fill.getGreen() * 587 + fill.getBlue() * 114) / 1000;
    return luma > lightFillLuma || flashAmount >= 0.5f ? darkText : juce::Colours::white;
}

} // namespace bt6::ui::qubedit
