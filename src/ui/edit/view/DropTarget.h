#pragma once

#include "ui/widgets/sets/QubDrag.h"

namespace bt6::ui::edit {

/// The place in the hit editor under a dragged sample set.
struct DropTarget {
    enum class Kind { None, CardRow, LaneRow, Card };

    Kind kind = Kind::None;
    int lane = -1;
    int row = -1; ///< The class row of the hi-hat's or the toms' card.

    /// The articulation that the drag loads here: -1 on a class row and 0 elsewhere when it names none.
    /// Nothing when this place does not take it.
    std::optional<int> articulationFor(const library::logic::QubDrag&) const;

    bool operator==(const DropTarget&) const = default;
};

} // namespace bt6::ui::edit
