#pragma once

#include "ara/model/Document.h"
#include "ara/plan/RegionTimeline.h"

#include <cstdint>

namespace bt6::ara {

/// A number that changes whenever anything that matters to a track's analysis changes: the active sources that the
/// track plays, the placement of its active regions, and the count of edit events. `filtered` leaves out the sources
/// that no region of the track plays; `covers` picks the track's regions.
std::uint64_t documentSignature(const Document& document, std::uint64_t editEventCount, bool filtered,
                                const RegionFilter& covers);

} // namespace bt6::ara
