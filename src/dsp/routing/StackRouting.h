#pragma once

#include "dsp/routing/LayerTable.h"

namespace bt6::engine {

/// Up to sixteen articulation numbers, each at most once.
struct ArticulationList {
    std::array<std::uint8_t, maxArticulations> slots{};
    int count = 0;

    auto begin() const noexcept { return slots.begin(); }
    auto end() const noexcept { return slots.begin() + count; }
};

/// How a lane turns what was measured of a hit (hi-hat openness, tom pitch) into the articulation that plays.
///
/// The value falls into a zone, and a zone may name its articulation, here called a slot or column (1..16). Hi-hat
/// zones that name none spread over the instrument's articulations from closed to open. A plain value for any thread.
struct StackRouting {
    enum class Mode : std::uint8_t { None, HiHat, Toms };

    static constexpr int noZone = -1;
    static constexpr float lowestTomSplitHz = 70.0f;
    static constexpr float highestTomSplitHz = 320.0f;

    Mode mode = Mode::None;
    bool enabled = false;
    bool unpitchedToZone2 = false;           ///< toms: a hit that was not measured goes to zone 2
    bool useExclusion = false;               ///< hi-hat: automatic matching leaves out the pedal articulations
    std::array<float, 3> splits{};           ///< ascending: two openness values, or three frequencies in Hz
    std::array<std::uint8_t, 4> zoneSlots{}; ///< the slot of each zone, 0 for none
    ArticulationMask allowedMask = 0;        ///< the slots open to automatic matching; 0 allows all
    std::array<std::uint8_t, maxArticulations - 1> percentages{}; ///< custom splits 1..99; 0 splits evenly there
    std::array<std::uint8_t, maxArticulations> slotList{};        ///< a custom order, unless it starts with 0

    /// A copy with every field brought into range and order, as the other operations expect.
    static StackRouting fromLaneStack(StackRouting routing) noexcept;

    /// 3 for the hi-hat, 4 for toms, else 0.
    int zoneCount() const noexcept;

    /// The zone of a measured value (negative: not measured), or `noZone`.
    int zoneFor(float value) const noexcept;

    /// Which of `count` layers (from 0) a value in 0..1 selects.
    int layerForVelocity(int count, float velocity) const noexcept;

    /// The openness that stands for a hi-hat zone in automatic matching.
    float splitRange(int zone) const noexcept;

    /// Those of the given articulations that automatic matching may use, in its order.
    ArticulationList inRoutingOrder(ArticulationMask available) const noexcept;

    /// What automatic matching chooses from: without the pedal articulations, if so set and any others remain.
    ArticulationList autoSlots(ArticulationMask available, ArticulationMask pedalMask) const noexcept;
    ArticulationList autoSlots(const LayerTable& table) const noexcept;

    /// The articulation for a given zone; `fallback` when routing is off or finds none.
    int slotForZone(int zone, const LayerTable& table, int fallback) const noexcept;

    /// The articulation for a measured value. Automatic matching goes by the value itself, not just its zone.
    int columnForValue(float value, const LayerTable& table, int fallback) const noexcept;

    bool operator==(const StackRouting&) const = default;

private:
    int route(int zone, float openness, const LayerTable& table, int fallback) const noexcept;
};

} // namespace bt6::engine
