#pragma once

#include "ui/qubedit/QubEditDeps.h"

#include <functional>

namespace bt6::ui::edit {

class EditViewModel;

/// The hooks through which the set editor's room level sliders act on the lane as it plays: a drag writes the
/// lane's panel level of that room live, without an undo step, and its end leaves one "Panel setting" step, or puts
/// the old level back. `roomScale` may be empty; a scale that is not above 1 counts as 1. The model must outlive the
/// hooks. Message thread.
qubedit::QubEditDeps::LiveRoomLevelHooks makeLiveRoomLevelHooks(EditViewModel& model, int lane,
                                                                std::function<double(int room)> roomScale);

} // namespace bt6::ui::edit
