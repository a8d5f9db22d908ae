#pragma once

#include "engine/voices/SampleGain.h"

#include <optional>
#include <vector>

namespace bt6 {
struct ProcessorContext;
}

namespace bt6::ui::editor {

/// A sample of a lane's own set, where it sounds for a hit. Positions are on the track's timeline.
struct Placement {
    std::int64_t hitPosition = 0;  ///< where the hit was detected or added
    std::int64_t playPosition = 0; ///< the same after a move
    std::int64_t start = 0;        ///< of the sample
    int sample = 0;                ///< from 1
    int startTrim = 0;             ///< frames skipped at its start
    float fraction = 0.0f;         ///< of a frame, by which it is delayed
    engine::HitStrength strength;
};

/// Those that the plan has for the lane's present set, and before them, in kit mode, what the lane played live for hits
/// that the plan does not have yet. Under the state lock; the lane must exist.
std::vector<Placement> placementsOf(const ProcessorContext& context, int lane);

} // namespace bt6::ui::editor
