#pragma once

#include "params/lane/EditPanelState.h"
#include "ui/edit/backend/LaneInstruments.h"

namespace bt6::ui::edit {

/// A value of a lane's panel or of a stacked set's layer block. An index goes with it: the layer, route or cut.
/// Flags travel as 0 and 1, and an envelope time that is not set as -1.
enum class PanelField : std::uint8_t {
    Trim,
    Mute,
    Solo,
    CurveLink,
    LaneCurve,
    Level,
    RangeLow,
    RangeHigh,
    SpreadLow,
    SpreadHigh,
    LaneAttack,
    LaneHold,
    LaneRelease,
    Curve,
    Attack,
    Hold,
    Release,
    TomSlot,
    LadderCut,
    LadderMask,
};

inline constexpr float lowestTrimDb = -40.0f, highestTrimDb = 6.0f;

/// Whose layers are meant: a lane's own set, or one that is stacked on it.
struct LayerRef {
    int lane = 0;
    int slot = laneItself;
    std::uint64_t key = 0; ///< Finds a stacked set again after it has moved; 0 trusts `lane` and `slot`.

    bool operator==(const LayerRef&) const = default;
};

/// Whether only a lane's own panel has the field.
bool isLaneLevel(PanelField) noexcept;

float layerBlockValue(const state::LayerBlock&, PanelField, int layer) noexcept;
float lanePanelValue(const state::LanePanel&, PanelField, int index) noexcept;

/// Both bring the value into the field's range. The lane's curve and envelope follow those of its first layer.
void setLayerBlockField(state::LayerBlock&, PanelField, int layer, float value) noexcept;
void setLanePanelField(state::LanePanel&, PanelField, int index, float value) noexcept;

} // namespace bt6::ui::edit
