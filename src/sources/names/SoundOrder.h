#pragma once

#include "dsp/routing/LayerTable.h"

#include <optional>
#include <string>
#include <string_view>

// Puts a set's articulations in order, toms from low to high and hi-hats from closed to open: by their names where
// those tell, else by what was measured of them. Any thread.
namespace bt6::ui::edit::tomqub {

struct SlotChoice {
    int slot = 0; ///< The articulation, 1..16.
    std::string name;
    float measure = -1.0f; ///< The pitch in Hz or the openness; -1 when not measured.
};

/// Those of the articulations that `usable` holds. `measures` may be short.
std::vector<SlotChoice> slotChoices(std::span<const std::string> names, engine::ArticulationMask usable,
                                    std::span<const float> measures = {});

enum class OrderMethod : std::uint8_t { None, Names, Measures, Fallback };

struct SoundOrder {
    std::vector<int> slots;
    OrderMethod method = OrderMethod::None;
};

SoundOrder orderToms(std::vector<SlotChoice>);
SoundOrder orderHatRungs(std::vector<SlotChoice>, bool excludePedals, engine::ArticulationMask excludeMask);

/// The articulation for each of the zones floor, low, mid and high. When the track's hits fill as many zones as there
/// are toms, each of those zones gets one; otherwise the toms are spread evenly.
std::array<std::uint8_t, 4> assignTomZones(std::span<const int> lowToHigh, const std::array<int, 4>& hitsPerZone = {});

/// How many tom hits fall in each zone under the splits. A pitch of 0 or less was not measured and counts nowhere.
std::array<int, 4> tomHitsPerZone(std::span<const float> pitchesHz, const std::array<float, 3>& splitsHz);

/// The sounds of a set that was loaded for one class of the hi-hat or the toms.
struct ClassSounds {
    std::span<const std::string> names;
    engine::ArticulationMask usable = 0;
    std::span<const float> measures;
    bool excludePedals = false;
    engine::ArticulationMask pedalMask = 0;
};

/// The sound that suits the class best; 0 for none.
int pickSound(const ClassSounds&, int classIndex, bool hiHat);

} // namespace bt6::ui::edit::tomqub
