#pragma once

#include "params/InputMode.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::shell {

/// The pages, in the order of their tabs.
enum class ViewId { Edit = 0, Mix = 1, Midi = 2, Library = 3 };
inline constexpr int viewCount = 4;

/// Owns one view of the workspace and ties it to the shell. Views know neither the shell nor each other: what a view
/// asks for goes out through hooks that its page fills, and what happens elsewhere comes in through these calls.
/// A new page is told the current state once, in the order below. Message thread.
class Page {
public:
    virtual ~Page() = default;

    virtual juce::Component& view() = 0;

    /// The host gives a short, wide room.
    virtual void setCompact(bool) {}
    virtual void laneSelected(int /*lane*/) {}

    /// The values are in the shell's `EngineMirror`.
    virtual void engineFieldsChanged() {}
    virtual void inputModeChanged(params::InputMode) {}

    /// Hits cannot be edited while Kit mode is not ready.
    virtual void setEditLocked(bool) {}

    /// A panel hides the whole workspace, so animations may rest.
    virtual void setCoveredByPanel(bool) {}

    /// The page has become the visible one.
    virtual void shown(ViewId /*previous*/) {}

    /// The user is about to change the input mode; open gestures belong to the old one.
    virtual void finishGestures() {}

    /// For the visible page: a key that nothing else wanted. True when it was used.
    virtual bool handleShortcut(const juce::KeyPress&) { return false; }

    /// For the visible page: a press anywhere in the shell that hit no button, slider, text field or drop-down.
    virtual void backgroundPressed(juce::Component& /*pressed*/) {}

    /// What the kit notice is centred on while this page is visible; null puts it near the top of the shell.
    virtual juce::Component* kitNoticeAnchor() { return nullptr; }
};

} // namespace bt6::ui::shell
