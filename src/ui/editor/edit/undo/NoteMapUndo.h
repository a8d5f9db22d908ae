#pragma once

#include "midi/NoteMap.h"
#include "ui/widgets/undo/UndoHost.h"

namespace bt6 {
struct Loadout;
}

namespace bt6::ui::midiview {

/// Makes changes of the MIDI note map undoable. A step takes back only the fields that it changed, so it can be undone
/// after others have. Message thread; the loadout must outlive the history.
class NoteMapUndo {
public:
    NoteMapUndo(shell::UndoHost& undoHost, Loadout& lanes) noexcept : host(undoHost), loadout(lanes) {}

    /// What it records joins the step.
    std::function<void(const midi::NoteMapState& before, const midi::NoteMapState& after)> onMapEdited;

    /// After an undo or redo. Each step keeps a copy.
    std::function<void()> afterApply;

    midi::NoteMapState read() const;

    /// A step of its own, unless it comes between `begin` and `commit`.
    void set(const midi::NoteMapState& state);

    void begin();
    void commit();
    bool isEditing() const noexcept { return gestureStart.has_value(); }

private:
    struct Snapshot {
        midi::NoteMapState state;
        bool tomsFit = true;
    };

    class MapAction;

    Snapshot snapshot() const;

    shell::UndoHost& host;
    Loadout& loadout;
    std::optional<Snapshot> gestureStart;
};

/// Sets the standalone program's tempo, limited to its range, as an undo step.
void changeTempo(shell::UndoHost& undoHost, double oldBpm, double newBpm, std::function<void(double)> apply);

} // namespace bt6::ui::midiview
