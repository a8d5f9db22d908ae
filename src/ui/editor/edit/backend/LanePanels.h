#pragma once

#include "params/lane/EditPanelState.h"
#include "params/lane/LaneParamContext.h"

// The hit editor's panel values in the processor: those of the live lanes, or with a `store` the parked ones.
// Message thread.

namespace bt6 {
struct Loadout;
}

namespace bt6::ui::edit {

/// The first layer shows the lane's envelope.
state::EditPanelState readPanelState(Loadout& loadout, std::optional<params::ParkingStore> store);

/// Writes only what differs between the two, so that automation of the other values is not taken back.
void applyPanelStateChange(Loadout& loadout, std::optional<params::ParkingStore> store,
                           const state::EditPanelState& before, const state::EditPanelState& after);

} // namespace bt6::ui::edit
