#pragma once

#include "midi/NoteMap.h"
#include "ui/widgets/services/LastArticulationInfo.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace bt6::ui::edit {

/// What the sample-set card needs from its owner. Any may be empty.
struct CardHooks {
    std::function<midi::NoteMap()> noteMap;
    std::function<void(const midi::NoteMap&)> setNoteMap;
    std::function<void()> openTriggerRanges;
    std::function<midiview::LastArticulationInfo()> lastArticulation; ///< Of the current lane.
    std::function<void(const juce::String&)> logLine;
    std::function<bool()> speedRevealed;
    std::function<void(bool)> setSpeedRevealed;
    std::function<bool()> hasRangesEditor; ///< Unless it says so, the gear is hidden.
    std::function<bool()> hasSetChooser;   ///< Unless it says so, a class row offers no set of its own.
    std::function<void()> layoutChanged;   ///< The card's height has changed.
};

} // namespace bt6::ui::edit
