#pragma once

#include "ui/editor/edit/undo/SlotEditReport.h"
#include "ui/widgets/undo/UndoHost.h"

// Undoable changes of a lane's stack. A slot that is taken out stays loaded inside its undo step. The stack can change
// by other means meanwhile, so a step that does not find what it left says so, and does nothing from then on.
// Message thread. The loadout must outlive the history.

namespace bt6 {
struct Loadout;
}

namespace bt6::ui::editor {

/// Stacks the lane's own set once more.
void addStackedSample(Loadout& loadout, ui::shell::UndoHost& undoHost, int lane, SlotEditReport report);

/// Does nothing unless the slot holds a loaded set.
void removeStackedSample(Loadout& loadout, ui::shell::UndoHost& undoHost, int lane, int slot, SlotEditReport report);

} // namespace bt6::ui::editor
