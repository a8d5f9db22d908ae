#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace bt6::ui::editor {

/// Ties one view to the processor: its constructor takes the `EditorContext`, installs the view's page in the shell and
/// fills its hooks. It owns the view's backends: it is destroyed after all pages and before the shell.
/// Message thread.
class ViewWiring {
public:
    virtual ~ViewWiring() = default;

    /// Four times a second and after a change of the input mode, under the state lock.
    /// `sessionRestored` is set once after the host has replaced the whole state.
    virtual void tick(bool /*sessionRestored*/) {}

    /// Under the state lock. The user's set now plays in the lane, which is about to be selected.
    virtual void laneLoaded(int /*lane*/) {}

    /// Under the state lock. The lane plays its set anew after the set editor wrote it. What `laneLoaded` does, except
    /// that what the lane's panel leaves to be worked out from the set is worked out as an undo step of its own.
    virtual void laneReloaded(int lane) { laneLoaded(lane); }

    /// Under the state lock. The set editor wrote the lane's set and playing it anew failed: what a view shows of the
    /// lane's set may no longer be what the lane holds.
    virtual void laneReloadFailed(int /*lane*/) {}

    /// The standalone program's "Return to zero".
    virtual void returnToStart() {}

    /// Keeps the alignment's progress from covering what the user is dragging.
    virtual bool isEditGestureInProgress() const { return false; }

    /// Under the state lock, while the pages still exist.
    virtual void editorClosing() {}
};

/// The lanes, and the rows of the hi-hat and the toms, as places to drop files on. Points are the shell's.
class DropSurface {
public:
    static constexpr int nowhere = -1;

    virtual ~DropSurface() = default;

    virtual int laneAt(juce::Point<int>) const = 0;
    /// A row of the selected lane.
    virtual int rowAt(juce::Point<int>) const = 0;

    virtual void highlightLane(int lane) = 0;
    virtual void highlightRow(int lane, int row) = 0;
    virtual void clearDropHighlight() = 0;

    /// Gives the row a set of its own and picks the set's articulation for it.
    virtual void dropOnRow(int lane, int row, const std::string& setPath) = 0;
};

} // namespace bt6::ui::editor
