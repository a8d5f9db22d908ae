#pragma once

#include "dsp/math/Rng.h"
#include "dsp/routing/LayerTable.h"
#include "engine/hits/SamplePick.h"
#include "engine/params/DetectSettings.h"

#include <cstdint>

namespace bt6::engine {

/// What one stream of hits remembers from pick to pick.
struct PickerState {
    static constexpr std::int64_t longestElapsed = 1'000'000;

    std::int64_t elapsed = 0; ///< frames since the last pick
    int lastHand = 1;
    int lastRandomId = 0;
    int lastSampleId = 0;
    int lastPosition = 1;
    dsp::Rng rng;

    void addElapsed(std::int64_t frames) noexcept { elapsed = std::min(longestElapsed, elapsed + frames); }
};

struct VelocityWindow {
    float lo = 0.0f;
    float hi = 1.0f;

    bool isFull() const noexcept { return lo == 0.0f && hi == 1.0f; }
};

/// An input range brought inside 0..1 and widened to four MIDI steps; the full range for values that are not finite.
VelocityWindow velocityWindow(float low, float high) noexcept;

/// The input velocity at which the choice passes from a row of value `a` to one of value `b`.
float curvedVelocity(float a, float b, float power, float low, float high) noexcept;

/// Chooses the sample that a hit plays: the row by velocity, the column by articulation, and in that cell the first
/// sample or a random one, from one half of the cell for each hand while the hands alternate. Never allocates.
namespace SamplePicker {

/// The column that plays when routing gives none.
int defaultArticulation(const LayerTable& table, const DetectSettings& settings) noexcept;

/// Sample 0 when the instrument has nothing for the hit.
SamplePick pickForHit(const LayerTable& table, const DetectSettings& settings, PickerState& state, float velocity,
                      int articulation) noexcept;

/// The same row and hand in another column; `previous` when that cell is empty.
SamplePick pickInColumn(const LayerTable& table, const DetectSettings& settings, PickerState& state,
                        const SamplePick& previous, int articulation) noexcept;

/// Moves `state` on as if `pick`, which was chosen elsewhere, had been its own.
void adopt(const LayerTable& table, const DetectSettings& settings, PickerState& state,
           const SamplePick& pick) noexcept;

} // namespace SamplePicker

} // namespace bt6::engine
