#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// Where a band column puts its chips and where a chip puts its cells. Painting and hit testing both read these.
// Pure functions; any thread.
namespace bt6::ui::qubedit {

inline constexpr int chipTopPx = 14;   ///< the first row's top, below the column's header strip
inline constexpr int chipPitchPx = 26; ///< from one row's top to the next
inline constexpr int chipHeightPx = 22;
inline constexpr int maxChipWidthPx = 176;
inline constexpr int columnHeaderPx = 15;   ///< a press above this is on the header strip
inline constexpr int chipsPerRefresh = 256; ///< the chips that one refresh pass fills across all columns

/// How the column splits its samples: one or two sub-columns of `rows` rows.
struct ColumnGrid {
    int subColumns = 1;
    int rows = 1;

    bool operator==(const ColumnGrid&) const = default;
};

ColumnGrid columnGrid(int count, int viewportHeight) noexcept;

/// The rows from `first` up to `end` (exclusive) that lie inside the visible span of the band area.
struct RowSpan {
    int first = 0;
    int end = 0;

    bool operator==(const RowSpan&) const = default;
};

RowSpan visibleRows(int rows, int visibleTop, int visibleBottom) noexcept;

/// The band positions whose chips are visible, sub-column by sub-column, cut to what is left of `chipBudget`,
/// which loses as many as are returned.
std::vector<std::uint32_t> visiblePositions(ColumnGrid grid, int count, RowSpan span, int& chipBudget);

/// Widths across a column of `columnWidth` pixels.
struct ChipGeometry {
    int subColumnWidth = 1;
    int chipWidth = 1;
    int gap = 0; ///< the room beside a chip inside its sub-column, split between both sides

    bool operator==(const ChipGeometry&) const = default;
};

ChipGeometry chipGeometry(int columnWidth, int subColumns) noexcept;

/// The bounds of the chip at band position `position`.
juce::Rectangle<int> chipBounds(const ChipGeometry& geometry, const ColumnGrid& grid, std::uint32_t position) noexcept;

/// The cells of a chip of that size; an empty cell is absent. All span the chip's height.
struct ChipCells {
    juce::Rectangle<float> name;
    juce::Rectangle<float> solo;
    juce::Rectangle<float> mute;
    juce::Rectangle<float> play;
};

ChipCells chipCells(float width, float height, bool soloed) noexcept;

/// Whether a pointer at `x`, `y` of the chip lies in the cell.
bool inCell(const juce::Rectangle<float>& cell, float x, float y, float chipHeight) noexcept;

/// The column's delete cross at its top right.
juce::Rectangle<int> deleteCrossArea(int columnWidth) noexcept;

/// The column's band swatch at its top left.
juce::Rectangle<float> bandSwatchArea(int columnWidth) noexcept;

/// Dark text on a light fill or a bright flash, else white.
juce::Colour chipTextColour(juce::Colour fill, float flashAmount) noexcept;

} // namespace bt6::ui::qubedit
