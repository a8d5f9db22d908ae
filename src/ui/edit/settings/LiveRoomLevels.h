#pragma once

#include "ui/qubedit/QubEditDeps.h"

#include <functional>
#include <memory>

namespace bt6::ui::edit {

class EditViewModel;

/// How the set editor's room level sliders act on the lane as it plays: a drag writes the lane's panel level of that
/// room live, without an undo step, and its end leaves one "Panel setting" step, or puts the old level back.
/// `roomScale` may be empty; a scale that is not above 1 counts as 1. The model must outlive what this returns.
/// Message thread.
std::shared_ptr<qubedit::LiveRoomLevels> makeLiveRoomLevels(EditViewModel& model, int lane,
                                                            std::function<double(int room)> roomScale);

} // namespace bt6::ui::edit
