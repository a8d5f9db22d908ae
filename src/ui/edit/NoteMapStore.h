#pragma once

#include "midi/NoteMap.h"

namespace bt6::ui::edit {

/// The note map, which lives in the processor. Message thread.
class NoteMapStore {
public:
    virtual ~NoteMapStore() = default;

    virtual midi::NoteMapState noteMapState() const = 0;
    /// One undo step "MIDI map", unless a gesture is open.
    virtual void setNoteMapState(const midi::NoteMapState&) = 0;
    /// A gesture over the trigger ranges, which becomes one undo step.
    virtual void beginNoteMapEdit() {}
    virtual void endNoteMapEdit() {}
};

} // namespace bt6::ui::edit
