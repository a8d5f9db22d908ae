#pragma once

#include "core/bytes/ByteCursor.h"
#include "map/hits/CoverageTable.h"
#include "map/hits/Hit.h"
#include "map/hits/HitEdit.h"
#include "state/block/PayloadWriter.h"

// The fixed-size records of a saved map. The caller checks the cursor.

namespace bt6::map {

inline constexpr std::size_t hitRecordBytes = 50;
inline constexpr std::size_t editRecordBytes = 44;
inline constexpr std::size_t spanRecordBytes = 21;

void writeHit(state::PayloadWriter& out, const Hit& hit);

/// Values that cannot be become "unknown".
Hit readHit(fmt::ByteCursor& in);

struct StoredEdit {
    HitEdit edit;           ///< its kind is not checked
    bool wellFormed = true; ///< its flag byte for the anchor held 0 or 1
};

void writeEdit(state::PayloadWriter& out, const HitEdit& edit);
StoredEdit readEdit(fmt::ByteCursor& in);

void writeSpan(state::PayloadWriter& out, const CoverageSpan& span);
CoverageSpan readSpan(fmt::ByteCursor& in);

} // namespace bt6::map
