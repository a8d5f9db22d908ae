#pragma once

#include "params/InputMode.h"
#include "state/SessionState.h"

/// Brings a state that was just read up to date with this program and this machine.
namespace bt6::state {

/// Where the state names a cached set that has since been retired, names the audio file that it was made of.
void repairRetiredCachePaths(SessionState& state);

/// A state from before the mode was saved has levels of its own, which a set that loads must not replace.
/// They are whole numbers if its parameters and its panel agree.
RoomMixMode resolveRoomMixMode(const SessionState& state, int lane);

} // namespace bt6::state

namespace bt6 {

/// A state from before tom splits followed the song keeps the splits that the user has moved.
void addMissingTomFit(state::SessionState& state);

/// None when the state does not say.
std::optional<params::InputMode> savedInputMode(const state::SessionState& state);

} // namespace bt6
