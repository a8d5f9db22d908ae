/*
 * Joins the ranked list's scroller, painter, input and load fence in one component and keeps a
 * linked peer pane in step. Mouse and keys go to the input object, which calls back here to
 * activate entries, open menus and report changes. A load takes two steps: activation arms the
 * fence, which is told of each paint, and the fence's callback then runs the load. A reveal
 * requested through the model stays owed until it succeeds, so syncing, painting, resizing and
 * visibility changes each try it again.
 */
#include "ui/library/ranked/RankedPane.h"

#include "core/Utf8.h"
#include "core/log/Trace.h"
#include "platform/Trash.h"
#include "ui/library/browse/DeletePrompt.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/services/EditorRoot.h"

namespace bt6::ui::library {
namespace {

constexpr int scrollbarShowMs = 900;
constexpr int scrollbarFadeTickMs = 120;

} // namespace

RankedPane::RankedPane(LibraryViewModel& viewModel) : model(viewModel)
{
    setNameAndTitle(*this, "Ranked samples");
    // Must follow the call above: the last name set is the one the component keeps.
    setName("Library ranked");
    setWantsKeyboardFocus(true);

    searchBox.setPlaceholder("Search samples");
    searchBox.onTextChanged = [this](const juce::String& text) { searchChanged(text); };
    addChildComponent(searchBox);

    // The fence may report after the pane is gone; the SafePointer is null by then and the load is
    // dropped.
    fence.onDone = [self = SafePointer(this)] {
        if (self != nullptr)
            self->loadAfterFence();
    };
}

RankedPane::~RankedPane()
{
    stopTimer();
    unlink();
}

void RankedPane::setEmbedded(bool shouldEmbed, bool shouldBeBare)
{
    embedded = shouldEmbed;
    bare = shouldBeBare;
    searchBox.setVisible(embedded);
    resized();
    repaint();
}

void RankedPane::setTopPad(int pixels)
{
    scroller.scroll.topInset = pixels;
    repaint();
}

Geometry RankedPane::geometry() const noexcept
{
    return {getWidth(), getHeight(), embedded};
}

void RankedPane::listChanged()
{
    if (onChanged)
        onChanged();
}

// --- Syncing, revealing and the peer ---------------------------------------------------------------------------

void RankedPane::syncFromModel()
{
    searchBox.setTextIfDifferent(core::utf8(model.shared.filters.searchText));
    scroller.noteSelection();
    revealSelectionIfNeeded();
    repaint();
}

void RankedPane::revealSelectionIfNeeded()
{
    const auto count = model.shared.revealCount;
    if (!scroller.owesReveal(count))
        return;
    // Returning without calling revealed() leaves the reveal owed, so it happens once the list is
    // shown again.
    if (model.shared.mode == "browser" || !isVisible())
        return;
    // The count is marked as served only when the selection was really shown. A pane with no
    // layout yet gets false here and tries again on its next resize or paint.
    if (scrollToSelection(false, scroller.revealAlignsTop(count, model.shared.scrollRevealCount)))
        scroller.revealed(count);
}

bool RankedPane::scrollToSelection(bool propagate, bool alignTop)
{
    const auto reveal = scroller.revealSelection(alignTop);
    if (reveal == RankedScroller::Reveal::NotLaidOut)
        return false;
    if (reveal == RankedScroller::Reveal::Shown)
        repaint();
    // The peer is called with propagate off, or two linked panes would call each other without
    // end.
    if (propagate)
        if (auto* other = dynamic_cast<RankedPane*>(peer.get()))
            other->scrollToSelection(false, false);
    return reveal == RankedScroller::Reveal::Shown;
}

void RankedPane::link(RankedPane& pagePane, RankedPane& samplePane)
{
    // Both panes leave their old partners first, so no third pane keeps pointing at either of
    // them. The final followPeer() makes the page pane the leader: the sample pane scrolls to
    // match it.
    pagePane.unlink();
    samplePane.unlink();
    pagePane.peer = &samplePane;
    samplePane.peer = &pagePane;
    pagePane.followPeer();
}

void RankedPane::unlink()
{
    // The other side is cleared only if it still points back here, so a link it has since made
    // with another pane survives.
    if (auto* other = dynamic_cast<RankedPane*>(peer.get()); other != nullptr && other->peer.get() == this)
        other->peer = nullptr;
    peer = nullptr;
}

void RankedPane::followPeer()
{
    auto* other = dynamic_cast<RankedPane*>(peer.get());
    const auto visible = rows.visible();
    if (other == nullptr || visible.empty())
        return;
    const int count = static_cast<int>(visible.size());
    scroller.clamp(count);
    // The position of the row at the top edge, held within the list: a scrollY of 100 gives 100 /
    // 34 = 2.
    const int start = std::min(count - 1, scroller.scroll.scrollY / rowPitch);
    const auto showInOther = [&](int i) {
        if (!other->scroller.showKey(rows.keyOf(visible[static_cast<std::size_t>(i)])))
            return false;
        other->repaint();
        return true;
    };
    // The peer may not list the top entry, so the rows below it are tried in order and then those
    // above, nearest first. If it has none of them, it stays where it is.
    for (int i = start; i < count; ++i)
        if (showInOther(i))
            return;
    for (int i = start - 1; i >= 0; --i)
        if (showInOther(i))
            return;
}

// --- Scrolling -------------------------------------------------------------------------------------------------

void RankedPane::setScrollOffset(int offset)
{
    scroller.setOffset(offset);
    repaint();
}

int RankedPane::currentPage()
{
    return scroller.currentPage();
}

void RankedPane::flashScrollbar()
{
    // Each flash pushes the deadline out again. The timer repaints every 120 ms meanwhile, and its
    // first tick at or past 900 ms stops it.
    scroller.barVisibleUntilMs = wallClockMs() + scrollbarShowMs;
    startTimer(scrollbarFadeTickMs);
    repaint();
}

void RankedPane::timerCallback()
{
    if (wallClockMs() >= scroller.barVisibleUntilMs)
        stopTimer();
    // Also runs on the tick that stops the timer; without that last repaint the expired bar would
    // stay on screen.
    repaint();
}

void RankedPane::searchChanged(const juce::String& text)
{
    scroller.dropAnchor();
    model.setSearchText(text.toStdString());
    scroller.scroll.scrollY = 0;
    repaint();
    listChanged();
    // Comes last because it reads the filtered rows and the offset just reset to 0; earlier, it
    // would line the peer up with the old list.
    followPeer();
}

// --- Input -----------------------------------------------------------------------------------------------------

void RankedPane::mouseEnter(const juce::MouseEvent& event) { input.mouseEnter(event); }
void RankedPane::mouseMove(const juce::MouseEvent& event) { input.mouseMove(event); }
void RankedPane::mouseExit(const juce::MouseEvent&) { input.mouseExit(); }
void RankedPane::mouseDown(const juce::MouseEvent& event) { input.mouseDown(event); }
void RankedPane::mouseDrag(const juce::MouseEvent& event) { input.mouseDrag(event); }
void RankedPane::mouseUp(const juce::MouseEvent&) { input.mouseUp(); }

void RankedPane::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    input.mouseWheelMove(event, wheel);
}

bool RankedPane::keyPressed(const juce::KeyPress& key)
{
    return input.keyPressed(key);
}

bool RankedPane::stepSelection(int step)
{
    return input.stepSelection(step);
}

void RankedPane::focusGained(FocusChangeType)
{
    input.noteFocusGained();
}

// --- Painting --------------------------------------------------------------------------------------------------

void RankedPane::paint(juce::Graphics& g)
{
    // Scrolls before the painter reads the offset, so a reveal still owed shows in this very
    // frame.
    revealSelectionIfNeeded();
    painter.paint(g, {model, getLocalBounds(), bare, input.hoveredRow(), input.isMouseInside(), wallClockMs});
    // Told after the painter has run, so the fence counts a frame that already holds the new
    // selection.
    fence.painted();
}

// --- Loading ---------------------------------------------------------------------------------------------------

void RankedPane::activateEntry(int entryIndex, logic::ListPreviewGesture gesture)
{
    // Set anew for each activation, and before activateRow(), so the callback in place is this
    // pane's when the model reports the activation. Arming the fence there defers the load to
    // loadAfterFence().
    model.onActivate = [self = SafePointer(this)] {
        if (self != nullptr)
            self->fence.arm();
    };
    model.activateRow(entryIndex, static_cast<std::uint8_t>(gesture));
}

void RankedPane::loadAfterFence()
{
    // Traced before the load, so the logged cursor is the one the load starts from.
    traceInput(0x779, {traceSource, static_cast<int>(fence.lastReason()), fence.lastElapsedMs(), model.current.cursor});
    model.afterActivate();
}

void RankedPane::traceInput(std::uint16_t code, std::initializer_list<diag::TraceValue> values)
{
    if (onTrace)
        onTrace(core::utf8(core::formatTraceLine(code, diag::TraceArgs(values))));
}

// --- The menu --------------------------------------------------------------------------------------------------

RankedMenuFacts RankedPane::menuFactsFor(const QubEntry& entry)
{
    // The last two facts say merely whether a callback is set; runMenuItem() relies on that before
    // calling it.
    return {model.canPreview(entry), editAllowed, onEditQub != nullptr, onShareQub != nullptr};
}

void RankedPane::openEntryMenu(int entryIndex, juce::Point<int> screenPos)
{
    showContextMenu(entryIndex, screenPos);
}

void RankedPane::showContextMenu(int entryIndex, juce::Point<int> screenPos)
{
    const auto* entry = rows.entryOf(entryIndex);
    if (entry == nullptr)
        return;
    const auto lines = rankedMenuLines(*entry, menuFactsFor(*entry));
    if (lines.empty())
        return;

    juce::PopupMenu menu;
    for (const auto& line : lines)
        menu.addItem(static_cast<int>(line.item), line.text, line.enabled);
    auto& root = edit::findEditorRoot(*this);
    const auto options = juce::PopupMenu::Options()
                             .withParentComponent(&root == this ? nullptr : &root)
                             .withTargetScreenArea({screenPos.x, screenPos.y, 1, 1});
    // The menu names its entry by key: the list may be re-sorted while it is open.
    menu.showMenuAsync(options, [self = SafePointer(this), key = rows.keyOf(entryIndex)](int result) {
        if (self != nullptr)
            self->runMenuItem(result, key);
    });
}

void RankedPane::runMenuItem(int result, const RankedRowKey& key)
{
    const int row = rows.rowOf(key);
    const auto* entry = rows.entryOf(row);
    // JUCE answers 0 for a dismissed menu, which is why the items are numbered from 1. A null
    // entry means the key no longer leads to a row.
    if (result == 0 || entry == nullptr)
        return;
    const auto item = static_cast<RankedMenuItem>(result);
    // Asked again because the entry or the callbacks may have changed while the menu was open. It
    // also guards the calls to onEditQub and onShareQub below, which do not test for an empty
    // callback themselves.
    if (!isRankedMenuItemEnabled(item, *entry, menuFactsFor(*entry)))
        return;

    const juce::File file(core::utf8(entry->path));
    switch (item) {
    case RankedMenuItem::Preview: model.previewRow(row, -1); break;
    case RankedMenuItem::Delete: confirmDelete(file); break;
    case RankedMenuItem::EditQub: onEditQub(file); break;
    case RankedMenuItem::Favourite: model.toggleFavourite(row); break;
    case RankedMenuItem::Share: onShareQub(file); break;
    }
    listChanged();
}

void RankedPane::confirmDelete(const juce::File& file)
{
    browse::confirmDelete(*this, {file}, [self = SafePointer(this)](const std::vector<juce::File>& files) {
        if (self == nullptr)
            return;
        // An empty trashFolder stands for the user's own trash.
        const auto folder = self->trashFolder.empty() ? platform::userTrashFolder() : self->trashFolder;
        // onDeleted runs only when nothing failed; otherwise the failures are shown and the owner
        // hears of no deletion.
        if (const auto failed = browse::trashFiles(files, folder); !failed.empty()) {
            browse::showDeleteFailures(*self, failed);
            return;
        }
        if (self->onDeleted)
            self->onDeleted(files);
    });
}

std::unique_ptr<juce::AccessibilityHandler> RankedPane::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::list);
}

void RankedPane::visibilityChanged()
{
    revealSelectionIfNeeded();
}

void RankedPane::resized()
{
    // Placed even when the box is hidden: setEmbedded() decides whether it shows.
    searchBox.setBounds(geometry().searchBoxBounds());
    revealSelectionIfNeeded();
}

} // namespace bt6::ui::library
