#pragma once

#include "midi/NoteMap.h"

#include <utility>
#include <vector>

namespace bt6::ui::midiview::logic {

/// A row of the NOTE MAP box.
struct NoteMapRow {
    enum class Kind { LaneRow, ArticulationHeader, ArticulationRow };

    Kind kind = Kind::LaneRow;
    int lane = 0;
    int articulation = -1;
    int single = 0; ///< 1 for the lane row under a header while the lane's auto articulation is off

    bool operator==(const NoteMapRow&) const = default;
};

/// All six lanes, or just `lane`; the hi-hat and toms get a header and their articulations when those are shown.
std::vector<NoteMapRow> buildNoteMapRows(bool allLanes, int lane, bool showArticulations, const midi::NoteMap&);

/// How many articulations the hi-hat and the toms have; 1 for the other lanes.
int articulationCount(int lane) noexcept;

/// "CLOSED", "HALF", "OPEN" for the hi-hat; "FLOOR", "LOW", "MID", "HIGH" for the toms.
const char* articulationWord(int lane, int articulation) noexcept;

/// The range that a hi-hat's measured openness or a tom's pitch falls in by the map's splits.
int zoneOfMeasure(const midi::NoteMap&, int lane, float value) noexcept;

/// Top and bottom of sub-row `index`, counted from the bottom, below a header when there are several.
std::pair<float, float> subRowSpan(float top, float height, float header, int count, int index) noexcept;

} // namespace bt6::ui::midiview::logic
