#pragma once

#include "ui/edit/HitKey.h"

#include <vector>

namespace bt6::ui::edit {

/// What a similar-hit scan looked at.
struct SimilarInfo {
    std::uint64_t candidateCount = 0;
    std::uint64_t analysedCount = 0;
    std::uint64_t similarCount = 0;
    std::uint64_t workCount = 0; ///< distances determined
    bool referenceAnalysed = false;
    HitKey reference; ///< the hit the others were compared with, where it was when the scan ended
    std::vector<HitKey> analysedHits;
    std::vector<HitKey> unavailableHits; ///< their sound is not known
};

namespace logic::similarrefusal {

/// Why "Keep similar" or "Remove similar" changed nothing. The numbers appear in traces.
enum class Reason { None, NoSelection, HitNotPlaying, NotHeardYet, HitsChanged };

} // namespace logic::similarrefusal
} // namespace bt6::ui::edit
