#pragma once

#include "ui/library/browse/ListScroll.h"
#include "ui/library/ranked/RankedLayout.h"
#include "ui/library/ranked/RankedRows.h"

#include <functional>

namespace bt6::ui::library {

/// The ranked list's scroll offset and what keeps the selection in view: the row it was anchored to by a reveal
/// at the top, the selection and list last shown, the reveal still owed, the pages of the embedded layout and how
/// long the scrollbar stays shown. It moves the offset only; the pane repaints. Message thread.
class RankedScroller {
public:
    /// `geometry` answers the pane's current layout.
    RankedScroller(RankedRows&, std::function<Geometry()> geometry);

    Geometry geometry() const { return layout(); }

    browse::ListScroll scroll{rowPitch, headerHeight, 6};
    /// Until this wall-clock time, in ms, the scrollbar stays shown.
    juce::int64 barVisibleUntilMs = 0;

    /// Back to the top when the list has changed since the last call, then within range.
    void clamp(int rowCount);
    int maxOffset(int rowCount);
    void setOffset(int offset);
    /// 0 outside the embedded layout.
    int currentPage();
    /// Page `target`, or the previous (-2) or next (-3) one.
    void goToPage(int target, int rowCount);
    /// The offset that shows the row with this key at the top; false when it is not listed.
    bool showKey(const RankedRowKey&);

    /// A user's scroll or step: the selection is no longer held at the top.
    void dropAnchor() noexcept { anchored = false; }

    /// Notes the model's selection and list; a change owes a reveal.
    void noteSelection();
    /// Takes this key, with the current list, as shown, and owes nothing.
    void markShown(const RankedRowKey&);
    /// Whether a reveal is owed, given the model's reveal count.
    bool owesReveal(std::uint64_t revealCount) const noexcept;
    /// Whether the owed reveal brings the selection to the top rather than just into view.
    bool revealAlignsTop(std::uint64_t revealCount, std::uint64_t scrollRevealCount) const noexcept;
    /// The owed reveal was done.
    void revealed(std::uint64_t revealCount) noexcept;

    enum class Reveal { NotLaidOut, NotListed, Shown };
    /// Scrolls the selection into view, or to the top with `alignTop`.
    Reveal revealSelection(bool alignTop);

private:
    RankedRows& rows;
    std::function<Geometry()> layout;
    bool anchored = false;
    RankedRowKey anchorKey;
    bool realignAnchor = false;
    RankedRowKey shownKey;
    std::uint64_t shownSignature = 0;
    bool revealPending = false;
    std::uint64_t revealCountSeen = 0;
};

} // namespace bt6::ui::library
