// The ranked list under the mouse and the keyboard: selection, the deferred load, the drag out and scrolling.

#include "ui/library/ranked/DragInfo.h"
#include "ui/library/ranked/RankedPane.h"
#include "ui/library/ranked/RankedRowTag.h"

#include "core/Utf8.h"
#include "ui/widgets/displays/B6HoverName.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::library {

// The pointer's height is kept because a key can scroll the rows while the pointer rests;
// `afterScrollKey` and `stepSelection` then work out the hovered row from it.
void RankedPane::mouseEnter(const juce::MouseEvent& event)
{
    mouseInside = true;
    lastMouseY = event.y;
    hoverRow = geometry().positionAt(event.y, scroll.scrollY);
    repaint();
    updateHoverName();
}

void RankedPane::mouseMove(const juce::MouseEvent& event)
{
    lastMouseY = event.y;
    if (const int row = geometry().positionAt(event.y, scroll.scrollY); row != hoverRow) {
        hoverRow = row;
        repaint();
    }
    updateHoverName();
}

void RankedPane::mouseExit(const juce::MouseEvent&)
{
    mouseInside = false;
    hoverRow = -1;
    repaint();
    widgets::hideHoverNameFor(*this);
}

// Shows the full name over a row whose name is cut short. It measures against the name column as
// `rowNameAndTag` leaves it, so an update tag can be what makes a name too long. Every path that
// does not show a name ends in hiding the last one.
void RankedPane::updateHoverName()
{
    const auto rows = rankedRows();
    if (mouseInside && juce::isPositiveAndBelow(hoverRow, static_cast<int>(rows.size())))
        if (const auto* entry = entryOfRow(rows[static_cast<std::size_t>(hoverRow)])) {
            const auto g = geometry();
            const auto columns = g.rowAt(hoverRow, scroll.scrollY);
            const auto name = rowNameAndTag(model, *entry, columns.name).name;
            const auto text = utf8(entry->name);
            // A row half scrolled out at the top or bottom of the list gets no hover name.
            const bool inBand =
                columns.row.getY() >= g.listTop() && columns.row.getBottom() <= g.listTop() + g.listHeight();
            // Half a pixel of tolerance: in a column of 120 a text of 120.4 counts as fitting, one
            // of 120.6 does not.
            if (textWidth(text, type::body) > static_cast<float>(name.getWidth()) + 0.5f &&
                getLocalBounds().contains(columns.row) && inBand) {
                widgets::showHoverNameFor(*this, name, text, makeFont(type::body),
                                          themeColour(ThemeColour::textStrong));
                return;
            }
        }
    widgets::hideHoverNameFor(*this);
}

// Tries the lasso's clear area, the pager, the scrollbar and the rows in that order, and the first
// that matches takes the press. Clearing the lasso is the one case that leaves the keyboard focus
// where it was.
void RankedPane::mouseDown(const juce::MouseEvent& event)
{
    // Cursor and fence are read before the press changes either, since a drag out of the list has
    // to put both back.
    const int prevSelected = model.current.cursor;
    const bool fenceWasArmed = fence.isArmed();
    anchored = false;
    int position = -1, entryIndex = -1;
    PressOutcome outcome = PressOutcome::Nothing;
    const auto g = geometry();
    const int x = event.x, y = event.y;

    if (model.current.lasso.has_value() && g.lassoClearArea().contains(x, y)) {
        model.current.lasso.reset();
        model.shared.lassoCapture.reset();
        model.rebuild(false, false);
        changed();
        outcome = PressOutcome::LassoCleared;
    } else {
        grabKeyboardFocus();
        const auto rows = rankedRows();
        const int count = static_cast<int>(rows.size());
        // The row under the pointer is worked out from the offset, so the offset must first suit
        // the list as it is now.
        clampScroll(count);
        // These are the boxes of the last `paintPager`, so a press is judged by what was on
        // screen. The plain layout does not run it, hence the test of `embedded` below.
        const auto pagerHit = std::find_if(pagerHits.begin(), pagerHits.end(),
                                           [&](const PagerHit& hit) { return hit.area.contains(x, y); });
        const bool inScrollBand = !embedded || (y >= g.listTop() && y < g.scrollViewport() + g.listTop());

        if (embedded && pagerHit != pagerHits.end()) {
            goToPage(pagerHit->target, count);
            syncPeerScroll();
            outcome = PressOutcome::Pager;
        } else if (inScrollBand && x >= g.width - scrollbarBand &&
                   scroll.thumb(browse::leastThumbHeight, count, g.scrollViewport()).needed) {
            outcome = PressOutcome::Scrollbar;
            scroll.scrollBarMouseDown(static_cast<float>(y - g.scrollOrigin()), count, g.scrollViewport());
            flashScrollbar();
            syncPeerScroll();
        } else if (y >= g.listTop() && y < g.rowsBottom()) {
            position = g.positionAt(y, scroll.scrollY);
            // Empty space below the last row of a short list is traced as `NoRow`; a press that
            // misses the list area altogether stays `Nothing`.
            if (!juce::isPositiveAndBelow(position, count)) {
                outcome = PressOutcome::NoRow;
            } else {
                entryIndex = rows[static_cast<std::size_t>(position)];
                outcome = pressRow(event, position, entryIndex, prevSelected, fenceWasArmed);
            }
        }
    }

    // An ignored press keeps the flag set, so the third click of a quick series is ignored like
    // the second.
    lastPressSelected = outcome == PressOutcome::Selected || outcome == PressOutcome::DoubleClickIgnored;
    // Position and entry stay -1 for a press that reached no row. The focus value counts the gains
    // since the previous press was traced.
    traceLine(0x778, {traceSource, static_cast<int>(outcome), position, entryIndex,
                      embedded ? currentPage() : scroll.scrollY, prevSelected, model.current.cursor,
                      hasKeyboardFocus(false) ? 1 : 0, focusGains - focusGainsTraced, fenceWasArmed ? 1 : 0});
    focusGainsTraced = focusGains;
}

// The order of the tests decides: a right click opens the menu even over the tag or the heart, and
// a press on the tag or the heart returns before the cursor is moved or a drag armed.
RankedPane::PressOutcome RankedPane::pressRow(const juce::MouseEvent& event, int position, int entryIndex,
                                              int prevSelected, bool fenceWasArmed)
{
    const auto* entry = entryOfRow(entryIndex);
    if (event.mods.isPopupMenu()) {
        model.setCursor(entryIndex);
        changed();
        showContextMenu(entryIndex, event.getScreenPosition());
        return PressOutcome::Menu;
    }
    if (entry != nullptr) {
        const auto tag = rowNameAndTag(model, *entry, geometry().rowAt(position, scroll.scrollY).name);
        // A row without a tag has an empty rectangle, which contains no point, so its presses fall
        // through to the tests below.
        if (tag.tag.contains(event.x, event.y)) {
            if (model.communityUpdateFor(entry->path) != nullptr && model.updateCommunityFile)
                model.updateCommunityFile(entry->path);
            changed();
            return PressOutcome::UpdateTag;
        }
    }
    if (event.x >= getWidth() - favouriteBand) {
        model.toggleFavourite(entryIndex);
        changed();
        return PressOutcome::Favourite;
    }
    // The first press has already selected the entry and started its load. When that first press
    // was on the heart or the tag, the flag is false and this one selects as usual.
    if (event.getNumberOfClicks() >= 2 && lastPressSelected) {
        changed();
        return PressOutcome::DoubleClickIgnored;
    }

    // `StoreOffer` leaves `lastPressSelected` false, so a quick second click on an offer calls
    // `activate` again.
    const auto outcome =
        entry != nullptr && entry->isUninstalledOffer() ? PressOutcome::StoreOffer : PressOutcome::Selected;
    // Arming the drag comes before `activate`, so that the fence is already held for the release
    // when the click's load starts to wait.
    if (entry != nullptr)
        beginQubDrag(entryIndex, prevSelected, fenceWasArmed);
    activate(entryIndex, logic::ListPreviewGesture::Click);
    changed();
    return outcome;
}

void RankedPane::beginQubDrag(int entryIndex, int prevSelected, bool fenceWasArmed)
{
    const auto* entry = entryOfRow(entryIndex);
    if (entry == nullptr)
        return;
    // The callback may run after the pane has gone, so it holds a safe pointer and carries its own
    // copies of the earlier state.
    const auto onDragOut = [self = SafePointer(this), prevSelected, fenceWasArmed] {
        if (self != nullptr)
            self->restoreAfterDragOut(prevSelected, fenceWasArmed);
    };
    // The held fence and the pending key belong together: `finishPress` settles both on release.
    // The entry is kept by key because rows can move while the button is down.
    if (dragGesture.arm(dragInfoFor(*entry, laneOfRow(entryIndex)), onDragOut)) {
        fence.holdForRelease();
        pendingKey = keyOfRow(entryIndex);
    }
}

// Takes back what the press did, because dragging a set out is not meant to select it. The
// restored selection is marked as already shown, so that putting it back does not scroll the list.
void RankedPane::restoreAfterDragOut(int prevSelected, bool fenceWasArmed)
{
    fence.clear();
    pendingKey = {};
    shownKey = keyOfRow(prevSelected);
    shownSignature = model.listSignature();
    revealPending = false;
    model.setCursor(prevSelected < 0 ? -1 : prevSelected);
    if (prevSelected < 0)
        model.rebuild(false, false);
    // `clear` above also dropped a load that was waiting before the press, so that one is armed
    // again.
    if (fenceWasArmed)
        fence.arm();
    changed();
}

void RankedPane::mouseDrag(const juce::MouseEvent& event)
{
    // The drag of a set has first claim on the movement; what remains matters only while the
    // scrollbar's thumb is held.
    if (dragGesture.mouseDrag(*this, event) || !scroll.isDragging())
        return;
    anchored = false;
    const auto g = geometry();
    const int count = static_cast<int>(rankedRows().size());
    clampScroll(count);
    const int before = scroll.scrollY;
    scroll.scrollBarDrag(static_cast<float>(event.y - g.scrollOrigin()), count, g.scrollViewport());
    // Pulling the thumb on past the end of its track changes nothing and does not disturb the
    // peer.
    if (scroll.scrollY != before) {
        flashScrollbar();
        syncPeerScroll();
    }
}

void RankedPane::mouseUp(const juce::MouseEvent&)
{
    const bool wasArmed = dragGesture.finish();
    scroll.dragAnchor = -1.0f;
    if (wasArmed)
        finishPress();
}

// Ends a press that did not become a drag. If the list was re-sorted meanwhile, say from row 4 to
// row 6, the key finds row 6 and the cursor follows; an entry that has gone gives -1 and leaves
// the cursor alone. The fence is released last, so the load sees the corrected cursor.
void RankedPane::finishPress()
{
    const int row = rowOfKey(pendingKey);
    pendingKey = {};
    if (row >= 0 && row != model.current.cursor) {
        model.setCursor(row);
        changed();
    }
    fence.release();
}

void RankedPane::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    anchored = false;
    const int count = static_cast<int>(rankedRows().size());
    clampScroll(count);
    scroll.wheel(wheel.deltaY, false, count, geometry().scrollViewport());
    lastMouseY = event.y;
    // The rows move under a pointer that stands still, so no mouse move would correct the hovered
    // row.
    hoverRow = geometry().positionAt(event.y, scroll.scrollY);
    updateHoverName();
    flashScrollbar();
    syncPeerScroll();
}

bool RankedPane::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) {
        anchored = false;
        return stepSelection(code == juce::KeyPress::upKey ? -1 : 1);
    }
    // Other keys return false so that they travel on to the parent components. The four keys
    // handled below move the view and leave the selection where it is.
    if (code != juce::KeyPress::pageUpKey && code != juce::KeyPress::pageDownKey && code != juce::KeyPress::homeKey &&
        code != juce::KeyPress::endKey)
        return false;

    anchored = false;
    const int count = static_cast<int>(rankedRows().size());
    clampScroll(count);
    const int viewport = geometry().scrollViewport();
    if (code == juce::KeyPress::homeKey)
        scroll.scrollY = 0;
    else if (code == juce::KeyPress::endKey)
        scroll.scrollY = maxOffset(count);
    else if (embedded)
        goToPage(code == juce::KeyPress::pageUpKey ? previousPage : nextPage, count);
    else
        scroll.page(code == juce::KeyPress::pageUpKey ? browse::PageMove::up : browse::PageMove::down, count, viewport);
    afterScrollKey();
    return true;
}

void RankedPane::afterScrollKey()
{
    hoverRow = mouseInside ? geometry().positionAt(lastMouseY, scroll.scrollY) : -1;
    updateHoverName();
    flashScrollbar();
    syncPeerScroll();
}

// Without a selection, Down enters at the first row and Up at the last: of 10 rows, position 0 or
// 9. Store offers are stepped over. From position 3 of 6 with offers at 4 and 5, the target runs
// to 6, outside the list, and nothing changes.
bool RankedPane::stepSelection(int step)
{
    const auto rows = rankedRows();
    const int count = static_cast<int>(rows.size());
    if (count == 0)
        return true;

    const int selected = selectedPosition(rows);
    int target = selected >= 0 ? selected + step : (step <= 0 ? count - 1 : 0);
    const auto isOffer = [&](int position) {
        const auto* entry = entryOfRow(rows[static_cast<std::size_t>(position)]);
        return entry != nullptr && entry->isUninstalledOffer();
    };
    while (step != 0 && juce::isPositiveAndBelow(target, count) && isOffer(target))
        target += step;
    // A step of 0 cannot move past an offer, so it stops here instead.
    if (!juce::isPositiveAndBelow(target, count) || (step == 0 && isOffer(target)))
        return true;

    clampScroll(count);
    scroll.scrollY = revealOffset(target, scroll.scrollY, geometry().listHeight(), maxOffset(count));
    hoverRow = mouseInside ? geometry().positionAt(lastMouseY, scroll.scrollY) : -1;
    // A quick click after a key step selects again and is not taken for the second half of a
    // double click.
    lastPressSelected = false;
    // The key came while a row was still pressed. The press is given up, or its release would pull
    // the cursor back to the pressed row. This must precede `activate`, since `clear` would also
    // drop the step's own load.
    if (dragGesture.finish()) {
        fence.clear();
        pendingKey = {};
    }
    activate(rows[static_cast<std::size_t>(target)], logic::ListPreviewGesture::Step);
    updateHoverName();
    flashScrollbar();
    changed();
    return true;
}

} // namespace bt6::ui::library
