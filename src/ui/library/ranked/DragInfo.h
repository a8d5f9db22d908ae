#pragma once

#include "ui/widgets/sets/QubDrag.h"
#include "ui/widgets/sets/QubEntry.h"

namespace bt6::ui::library {

/// What dragging the entry of a lane's list carries: its path, its articulation (1..16, else the whole set), the lane's
/// drum type (unknown for an unclassified row) and its name. Invalid for an entry without a path or an offer that is
/// not installed.
logic::QubDrag dragInfoFor(const QubEntry&, int lane);

} // namespace bt6::ui::library
