/*
 * Turns lanes into rows and rows into pixels, and back again for hit tests. `show` picks the
 * lanes, `toggleOpen` marks lanes as opened and `place` sets the grid and the unit height; the
 * remaining methods derive their answers from that state and the note map on each call, so no
 * stored geometry has to be kept in step. Methods that take a row index the list unchecked: pass a
 * row from `rowAt` or `rowOfLane`, or one below the size of `lanes()`.
 */
#include "ui/midiview/roll/RollRows.h"

#include "core/Lane.h"
#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/roll/RollMetrics.h"

#include <algorithm>

namespace bt6::ui::midiview {

using namespace rollmetrics;

// The list matches the initial `shownLanes`, so a first `show` with all six lanes may return false
// without leaving the rows empty.
RollRows::RollRows(const midi::NoteMap& map) : noteMap(map), rows{0, 1, 2, 3, 4, 5} {}

bool RollRows::show(const std::array<bool, 6>& lanes)
{
    if (lanes == shownLanes)
        return false;
    shownLanes = lanes;
    // Only the rows are rebuilt. `expanded` goes by lane, so a lane that is hidden and shown again
    // comes back opened or closed as it was.
    rows.clear();
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (shownLanes[lane])
            rows.push_back(lane);
    return true;
}

void RollRows::toggleOpen(int lane) noexcept
{
    if (core::isLane(lane))
        expanded[lane] = !expanded[lane];
}

void RollRows::place(juce::Rectangle<int> gridArea, int unitHeight) noexcept
{
    grid = gridArea;
    baseRowHeight = unitHeight;
}

int RollRows::unitCount() const noexcept
{
    int units = 0;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        units += unitsOf(row);
    return units;
}

bool RollRows::isArticulated(int lane) const noexcept
{
    return (lane == core::Lane::Hat && noteMap.hatAuto) || (lane == core::Lane::Toms && noteMap.tomAuto);
}

// The flag alone does not open a lane: when the note map no longer splits it, it reads as closed,
// but the flag stays and opens it again once the split returns.
bool RollRows::isExpanded(int lane) const noexcept
{
    return core::isLane(lane) && isArticulated(lane) && expanded[lane];
}

int RollRows::subRowCount(int lane) const noexcept
{
    return logic::articulationCount(lane);
}

int RollRows::unitsOf(int row) const noexcept
{
    const int lane = rows[static_cast<std::size_t>(row)];
    return isExpanded(lane) ? subRowCount(lane) : 1;
}

int RollRows::rowHeight(int row) const noexcept
{
    return unitsOf(row) * baseRowHeight;
}

// A count beyond the last row gives the full height. With a unit of 26, a closed row above one
// opened into 4 sub-rows gives 26 + 104 = 130 for a count of 2.
int RollRows::heightOfRows(int count) const noexcept
{
    int height = 0;
    for (int row = 0; row < std::min<int>(count, static_cast<int>(rows.size())); ++row)
        height += rowHeight(row);
    return height;
}

int RollRows::rowTop(int row) const noexcept
{
    return grid.getY() + heightOfRows(row);
}

std::optional<int> RollRows::rowAt(float y) const noexcept
{
    if (rows.empty() || baseRowHeight <= 0)
        return std::nullopt;
    // Only bottoms are compared, so a height above the grid lands in row 0.
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        if (y < static_cast<float>(rowTop(row) + rowHeight(row)))
            return row;
    return static_cast<int>(rows.size()) - 1;
}

std::optional<int> RollRows::rowOfLane(int lane) const noexcept
{
    const auto found = std::ranges::find(rows, lane);
    return found != rows.end() ? std::optional(static_cast<int>(found - rows.begin())) : std::nullopt;
}

int RollRows::articulationIndex(int lane, float analysis, int stored) const noexcept
{
    if (!isExpanded(lane))
        return 0;
    const int n = subRowCount(lane);
    // A negative value and 255 both mean that no articulation is stored; any other is capped to
    // the last sub-row.
    if (stored >= 0 && stored != 255)
        return std::min(stored, n - 1);
    if (analysis >= 0.0f)
        return logic::zoneOfMeasure(noteMap, lane, analysis);
    for (int k = 0; k < n; ++k)
        if (noteMap.articulationNote(lane, k) == noteMap.lanes[lane].note)
            return k;
    return 0;
}

int RollRows::subRowAt(int row, float y) const noexcept
{
    const int lane = rows[static_cast<std::size_t>(row)];
    const int n = subRowCount(lane);
    // Index n - 1 is tried first and takes everything above its bottom, the header included. A
    // height that no span takes falls to 0.
    for (int k = n - 1; k >= 0; --k) {
        const auto [top, bottom] = logic::subRowSpan(static_cast<float>(rowTop(row)),
                                                     static_cast<float>(rowHeight(row)), expandedHeaderHeight, n, k);
        if (y < bottom && (k == n - 1 || y >= top))
            return y < top ? n - 1 : k;
    }
    return 0;
}

juce::Rectangle<float> RollRows::bandOf(int row, int articulation) const noexcept
{
    const auto top = static_cast<float>(rowTop(row)), height = static_cast<float>(rowHeight(row));
    const int lane = rows[static_cast<std::size_t>(row)];
    float bandTop = top, bandHeight = height;
    if (isExpanded(lane)) {
        const auto [subTop, subBottom] =
            logic::subRowSpan(top, height, expandedHeaderHeight, subRowCount(lane), articulation);
        bandTop = subTop;
        bandHeight = subBottom - subTop;
    }
    // A band 26 high gets an inset of 4 and leaves 18 for the notes; one lower than 4 leaves 0,
    // not a negative height.
    const float inset = bandHeight >= 40.0f ? 6.0f : bandHeight >= 22.0f ? 4.0f : 2.0f;
    return {static_cast<float>(grid.getX()), bandTop + inset, static_cast<float>(grid.getWidth()),
            std::max(bandHeight - 2.0f * inset, 0.0f)};
}

} // namespace bt6::ui::midiview
