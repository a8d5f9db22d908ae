/*
 * Decides which rows the note map box shows, and supplies the words, zones and vertical spans for
 * the articulations. Only the hi-hat and toms have several articulations, and their count in one
 * place sets how many rows the list gets.
 */
#include "ui/midiview/logic/NoteMapRows.h"

#include "dsp/math/UnitRange.h"

#include <algorithm>

namespace bt6::ui::midiview::logic {

int articulationCount(int lane) noexcept
{
    return lane == core::Lane::Hat ? 3 : lane == core::Lane::Toms ? 4 : 1;
}

std::vector<NoteMapRow> buildNoteMapRows(bool allLanes, int lane, bool showArticulations, const midi::NoteMap& map)
{
    std::vector<NoteMapRow> rows;
    const int first = allLanes ? 0 : std::clamp(lane, 0, core::laneCount - 1);
    const int last = allLanes ? core::laneCount - 1 : first;
    for (int shown = first; shown <= last; ++shown) {
        const bool articulated = shown == core::Lane::Hat || shown == core::Lane::Toms;
        if (!showArticulations || !articulated) {
            rows.push_back({NoteMapRow::Kind::LaneRow, shown, -1, 0});
            continue;
        }
        rows.push_back({NoteMapRow::Kind::ArticulationHeader, shown, -1, 0});
        // Automatic articulation gives a row for each articulation; otherwise one lane row stands
        // under the header, marked by single = 1. With all six lanes shown and both automatic,
        // that makes 4 + (1 + 3) + (1 + 4) = 13 rows.
        if (shown == core::Lane::Hat ? map.hatAuto : map.tomAuto)
            for (int i = 0; i < articulationCount(shown); ++i)
                rows.push_back({NoteMapRow::Kind::ArticulationRow, shown, i, 0});
        else
            rows.push_back({NoteMapRow::Kind::LaneRow, shown, -1, 1});
    }
    return rows;
}

// Lanes other than the hi-hat read the toms' words, so call it only for those two. The index is
// limited to the words there are.
const char* articulationWord(int lane, int articulation) noexcept
{
    static constexpr const char* hat[] = {"CLOSED", "HALF", "OPEN"};
    static constexpr const char* toms[] = {"FLOOR", "LOW", "MID", "HIGH"};
    return lane == core::Lane::Hat ? hat[std::clamp(articulation, 0, 2)] : toms[std::clamp(articulation, 0, 3)];
}

int zoneOfMeasure(const midi::NoteMap& map, int lane, float value) noexcept
{
    if (lane == core::Lane::Toms)
        return dsp::zoneOfValue(value, map.tomSplits);
    // A value equal to a split belongs to the zone above it. Lanes other than the toms are
    // measured by the hi-hat's splits.
    return value < map.hatSplits[0] ? 0 : value < map.hatSplits[1] ? 1 : 2;
}

// Index 0 is the lowest row. With top 0, height 100, header 20 and 4 rows, each row is 20 high:
// index 0 spans 80 to 100 and index 3 spans 20 to 40. A single row takes the full height and no
// header.
std::pair<float, float> subRowSpan(float top, float height, float header, int count, int index) noexcept
{
    const int n = std::max(count, 1);
    const float start = n > 1 ? top + header : top;
    const float shared = n > 1 ? height - header : height;
    const float row = shared / static_cast<float>(n);
    const float bottom = start + static_cast<float>(n - index) * row;
    return {bottom - row, bottom};
}

} // namespace bt6::ui::midiview::logic
