#pragma once

#include "core/log/Trace.h"
#include "ui/library/model/ListPreview.h"
#include "ui/library/ranked/ClickLoadFence.h"
#include "ui/library/ranked/RankedPainter.h"
#include "ui/widgets/sets/QubDrag.h"

#include <initializer_list>

namespace bt6::ui::library {

/// What the ranked list's input asks of its pane.
class RankedInputOwner {
public:
    virtual ~RankedInputOwner() = default;

    /// The list's selection, favourites or scroll changed in a way the pane's owner mirrors.
    virtual void listChanged() = 0;
    /// Selects and auditions the entry; its load waits behind the pane's fence.
    virtual void activateEntry(int entryIndex, logic::ListPreviewGesture) = 0;
    virtual void openEntryMenu(int entryIndex, juce::Point<int> screenPos) = 0;
    virtual void flashScrollbar() = 0;
    /// Brings the linked list to the entry at this one's top.
    virtual void followPeer() = 0;
    virtual void traceInput(std::uint16_t code, std::initializer_list<diag::TraceValue>) = 0;
};

/// The ranked list under the mouse and the keyboard: the hovered row, presses and what they hit, the drag of a
/// set out of the list, wheel and scroll keys, and stepping the selection. Message thread.
class RankedInput {
public:
    /// How a press ended, as traced.
    enum class PressOutcome {
        Selected = 0,
        Pager = 1,
        Nothing = 2,
        NoRow = 3,
        Favourite = 4,
        Menu = 5,
        UpdateTag = 6,
        LassoCleared = 7,
        Scrollbar = 8,
        StoreOffer = 9,
        DoubleClickIgnored = 10,
    };

    struct Parts {
        juce::Component& pane;
        RankedInputOwner& owner;
        LibraryViewModel& model;
        RankedRows& rows;
        RankedScroller& scroller;
        const RankedPainter& painter;
        ClickLoadFence& fence;
        logic::QubDragStarter& dragGesture;
        const int& traceSource;
    };

    explicit RankedInput(Parts parts) : parts(parts) {}

    void mouseEnter(const juce::MouseEvent&);
    void mouseMove(const juce::MouseEvent&);
    void mouseExit();
    void mouseDown(const juce::MouseEvent&);
    void mouseDrag(const juce::MouseEvent&);
    void mouseUp();
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&);
    bool keyPressed(const juce::KeyPress&);
    /// Up and Down. Always true: the key is this list's even when nothing moves.
    bool stepSelection(int step);
    void noteFocusGained() noexcept { ++focusGains; }

    int hoveredRow() const noexcept { return hoverRow; }
    bool isMouseInside() const noexcept { return mouseInside; }

private:
    PressOutcome pressRow(const juce::MouseEvent&, int position, int entryIndex, int prevSelected, bool fenceWasArmed);
    void beginQubDrag(int entryIndex, int prevSelected, bool fenceWasArmed);
    void restoreAfterDragOut(int prevSelected, bool fenceWasArmed);
    void finishPress();
    void afterScrollKey();
    void updateHoverName();

    Parts parts;
    int focusGains = 0;
    int focusGainsTraced = 0;
    bool lastPressSelected = false;
    RankedRowKey pendingKey;
    int lastMouseY = -1;
    bool mouseInside = false;
    int hoverRow = -1;
};

} // namespace bt6::ui::library
