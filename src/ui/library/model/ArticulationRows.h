#pragma once

#include "ui/widgets/sets/QubEntry.h"

#include <vector>

namespace bt6::ui::library {

/// One row per sample set in place of one per articulation: the rows that name the same file (same path, same
/// unclassified flag) become their best row, ranked before unranked, carrying the tags of all of them. Its articulation
/// moves to `altArticulation`. Ranked sets keep their order, the others are sorted by name and path, and rows without a
/// path follow unchanged.
std::vector<QubEntry> collapseArticulationRows(const std::vector<QubEntry>& rows);

} // namespace bt6::ui::library
