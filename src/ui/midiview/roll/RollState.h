#pragma once

#include "midi/NoteMap.h"
#include "ui/midiview/Viewport.h"
#include "ui/midiview/logic/MusicalTime.h"
#include "ui/midiview/notes/Note.h"
#include "ui/midiview/roll/PlayheadFollow.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace bt6::ui::midiview {

/// Where the piano roll's parts lie, in the roll's coordinates.
struct RollLayout {
    juce::Rectangle<int> toolbar, ruler, rulerHeader, keys, grid, velocityHeader, velocityLabel, velocityBody,
        scrollbar, status, snapCaption, bpmCaption;
};

/// What the piano roll shows and how, which the roll shares with its geometry, painter and input: the view, the
/// tempo, the layout, the notes and the note map, the loop, the edit cursor and the tool. The roll owns it. Message
/// thread.
struct RollState {
    Viewport view;
    logic::TempoInfo tempo;
    RollLayout layout;
    std::vector<logic::Note> notes;
    midi::NoteMap noteMap;
    std::array<std::uint8_t, 6> laneNotes{36, 38, 42, 45, 51, 49};
    std::array<bool, 6> velocityFilter{true, true, true, true, true, true};
    std::uint8_t rulerMode = 0;
    std::int64_t loopStart = 0, loopEnd = 0;
    bool loopOn = false;
    std::int64_t editCursor = -1;
    int currentTool = 0;
    FollowState follow;
    bool manualView = false, singleDrum = false, tempoLabelShown = false;
};

} // namespace bt6::ui::midiview
