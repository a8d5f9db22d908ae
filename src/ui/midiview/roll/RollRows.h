#pragma once

#include "midi/NoteMap.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

namespace bt6::ui::midiview {

/// The piano roll's rows, stacked down its grid: one for each shown lane in lane order, one base height tall, and
/// a hi-hat or tom lane that the note map splits into articulations, when opened, one base height for each under a
/// header. It reads the roll's note map. Message thread.
class RollRows {
public:
    /// Every lane shown, none opened.
    explicit RollRows(const midi::NoteMap& map);

    /// Message thread. The rows for the lanes shown; false when those were the lanes shown already.
    bool show(const std::array<bool, 6>& lanes);
    /// Message thread. Opens an articulated lane into its sub-rows, or closes it.
    void toggleOpen(int lane) noexcept;
    /// Message thread. The grid the rows stand in and the height of one unit, in pixels.
    void place(juce::Rectangle<int> gridArea, int unitHeight) noexcept;

    /// The lane of each row, top first.
    const std::vector<int>& lanes() const noexcept { return rows; }
    /// The base heights of all the rows together.
    int unitCount() const noexcept;

    bool isArticulated(int lane) const noexcept;
    bool isExpanded(int lane) const noexcept;
    int subRowCount(int lane) const noexcept;
    int unitsOf(int row) const noexcept;
    int rowTop(int row) const noexcept;
    int rowHeight(int row) const noexcept;
    int heightOfRows(int count) const noexcept;
    /// The row under a height, the last below them all; none without rows.
    std::optional<int> rowAt(float y) const noexcept;
    std::optional<int> rowOfLane(int lane) const noexcept;
    /// The sub-row a note stands in: its stored articulation, else the range its measure falls in, else the sub-row
    /// of the lane's own note; 0 in a closed lane.
    int articulationIndex(int lane, float analysis, int stored) const noexcept;
    int subRowAt(int row, float y) const noexcept;
    /// Where the notes of a row's sub-row are drawn, inset from its edges.
    juce::Rectangle<float> bandOf(int row, int articulation) const noexcept;

private:
    const midi::NoteMap& noteMap;
    std::array<bool, 6> shownLanes{true, true, true, true, true, true};
    std::array<bool, 6> expanded{};
    std::vector<int> rows;
    juce::Rectangle<int> grid;
    int baseRowHeight = 26;
};

} // namespace bt6::ui::midiview
