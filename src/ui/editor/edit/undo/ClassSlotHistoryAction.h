#pragma once

#include "processor/loading/Stacks.h"
#include "ui/editor/edit/undo/SlotEditReport.h"
#include "ui/widgets/undo/UndoHost.h"

namespace bt6 {
struct Loadout;
}

namespace bt6::core {

constexpr state::SlotKind classSlotKind(int lane) noexcept
{
    return lane == lanes::Hat ? state::SlotKind::Hat : state::SlotKind::Class;
}

/// Gives one zone of the hi-hat or the toms a set of its own as an undo step; an empty slot hands the zone back to the
/// lane's set. Says whether there was a step. Message thread; the loadout must outlive the history.
bool performClassSlotEdit(Loadout& loadout, ui::shell::UndoHost& undoHost, int lane, int zone, RetainedStackSlot slot,
                          ui::editor::SlotEditReport report);

} // namespace bt6::core
