#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::edit {

/// The plug-in editor at or above `component`; without one, its outermost ancestor or the component itself.
juce::Component& findEditorRoot(juce::Component& component);

/// Options for a menu that opens against `target`, inside the editor's window.
juce::PopupMenu::Options menuOptionsFor(juce::Component& target);

} // namespace bt6::ui::edit
