#pragma once

#include "map/hits/HitMap.h"

// Which edits outlast detecting a track again: those that change or remove a detected hit, and those that take a hit
// to another lane, which are a removal followed at once by an addition.

namespace bt6::map {

/// For a removal, the latest earlier edit that added a hit there; else null.
const HitEdit* addedHitEditFor(const HitMap& map, const HitEdit& edit) noexcept;

/// Without `keepEdits` none survives.
RedetectLoss redetectLoss(const HitMap& map, bool keepEdits = true);

/// The edits that survive, ready to look for their hits by window start, and the onsets that they need for it.
struct SurvivingEdits {
    struct Onset {
        int lane = 0;
        std::int64_t position = 0;
        int index = noOnset;
    };

    std::vector<HitEdit> edits;
    std::vector<Onset> onsets;

    /// Makes them the edits of a map that has been emptied.
    void restoreInto(HitMap& map) const;
};

SurvivingEdits keepModifyingEdits(const HitMap& map, MapKind kind);

} // namespace bt6::map
