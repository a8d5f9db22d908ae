#pragma once

#include "core/log/Trace.h"
#include "ui/library/model/LibraryViewModel.h"
#include "ui/library/ranked/ClickLoadFence.h"
#include "ui/library/ranked/RankedInput.h"
#include "ui/library/ranked/RankedLayout.h"
#include "ui/library/ranked/RankedMenu.h"
#include "ui/library/ranked/RankedRowKey.h"
#include "ui/library/search/LibSearchBox.h"
#include "ui/widgets/sets/QubDrag.h"

#include <functional>
#include <string>
#include <vector>

namespace bt6::ui::library {

/// The current lane's sample sets ranked by similarity, "RANKED BY SIMILARITY": one row per entry with its percent, a
/// favourite mark and, when the community has one, an update tag. A click selects and loads, arrow keys step, a right
/// click opens the entry's menu, and pressing a row and leaving the list drags the set out. The load that a click or
/// step starts waits behind a `ClickLoadFence` until the new highlight has been painted.
///
/// The library page shows the plain layout; the hit editor's sample pane the embedded one, with its own search box
/// and a pager. The two lists are linked as peers, so that scrolling one brings the other to the same entry.
/// Message thread.
class RankedPane : public juce::Component, private juce::Timer, private RankedInputOwner {
public:
    explicit RankedPane(LibraryViewModel&);
    ~RankedPane() override;

    /// After a selection, favourite, menu action or scroll that the owner mirrors.
    std::function<void()> onChanged;
    /// Diagnostic lines; built only when this is set.
    std::function<void(const juce::String&)> onTrace;
    std::function<void(const juce::File&)> onEditQub;
    /// The files that went to the Trash.
    std::function<void(const std::vector<juce::File>&)> onDeleted;
    /// When empty, the menu offers no sharing.
    std::function<void(const juce::File&)> onShareQub;

    /// Starts sample-set drags out of the list; the owner fills its `startDrag`.
    logic::QubDragStarter dragGesture;

    int traceSource = 0;     ///< 1 for the library page's list, 0 for the sample pane's; first value of every trace.
    bool editAllowed = true; ///< Offers "Edit QUB".
    /// Where deleted files go; the user's Trash when empty.
    std::string trashFolder;

    /// The embedded layout: own search box, paging, and no panel of its own when `bare`.
    void setEmbedded(bool embedded, bool bare);
    bool isEmbedded() const noexcept { return embedded; }
    /// Space above the first row; 28 on the library page, 0 in the sample pane.
    void setTopPad(int pixels);

    /// The owners' refresh.
    void syncFromModel();

    /// Up and Down. Always true: the key is this list's even when nothing moves.
    bool stepSelection(int step);

    /// The entry's menu, also for a right click on a map dot. Nothing for an entry that is no longer listed.
    void showContextMenu(int entryIndex, juce::Point<int> screenPos);

    /// Brings the selection into view; with `propagate` the peer follows. False when it is not listed.
    bool scrollToSelection(bool propagate, bool alignTop);

    /// Unlinks both, then links them and brings the second to the first's position.
    static void link(RankedPane& pagePane, RankedPane& samplePane);
    void unlink();

    // What tests and the owners read.
    int scrollOffset() const noexcept { return scroller.scroll.scrollY; }
    void setScrollOffset(int offset);
    Geometry geometry() const noexcept;
    int currentPage();
    const ClickLoadFence& loadFence() const noexcept { return fence; }
    ClickLoadFence& loadFence() noexcept { return fence; }
    LibSearchBox& embeddedSearchBox() noexcept { return searchBox; }

    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /// Milliseconds of the wall clock, for the scrollbar's fade.
    std::function<juce::int64()> wallClockMs = [] { return juce::Time::currentTimeMillis(); };

    /// How a press ended, as traced.
    using PressOutcome = RankedInput::PressOutcome;

private:
    // What the input asks of the pane.
    void listChanged() override;
    void activateEntry(int entryIndex, logic::ListPreviewGesture) override;
    void openEntryMenu(int entryIndex, juce::Point<int> screenPos) override;
    void flashScrollbar() override;
    void followPeer() override;
    void traceInput(std::uint16_t code, std::initializer_list<diag::TraceValue>) override;

    void timerCallback() override;
    void revealSelectionIfNeeded();
    void loadAfterFence();
    void searchChanged(const juce::String&);

    // The menu.
    RankedMenuFacts menuFactsFor(const QubEntry&);
    void runMenuItem(int result, const RankedRowKey&);
    void confirmDelete(const juce::File&);

    LibraryViewModel& model;
    bool embedded = false;
    bool bare = false;
    juce::WeakReference<juce::Component> peer;
    LibSearchBox searchBox;
    ClickLoadFence fence{*this};
    RankedRows rows{model};
    RankedScroller scroller{rows, [this] { return geometry(); }};
    RankedPainter painter{rows, scroller};
    RankedInput input{{*this, *this, model, rows, scroller, painter, fence, dragGesture, traceSource}};
};

} // namespace bt6::ui::library
