/*
 * Turns the ranked list's mouse and key events into selection, scrolling, favourites, menus and
 * drags. A press goes from mouseDown to pressRow, which may arm a drag through beginQubDrag; it
 * then ends in finishPress, on release, or in restoreAfterDragOut, when the entry is dragged out.
 * In between, the fence holds back the load and pendingKey remembers the pressed row. Hover is
 * kept as a row position and worked out again after wheel and key scrolling.
 */
#include "ui/library/ranked/RankedInput.h"

#include "ui/library/ranked/RankedRowTag.h"
#include "ui/widgets/sets/QubDrag.h"

#include "core/Utf8.h"
#include "ui/widgets/displays/B6HoverName.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::library {

void RankedInput::mouseEnter(const juce::MouseEvent& event)
{
    mouseInside = true;
    lastMouseY = event.y;
    hoverRow = parts.scroller.geometry().positionAt(event.y, parts.scroller.scroll.scrollY);
    parts.pane.repaint();
    updateHoverName();
}

void RankedInput::mouseMove(const juce::MouseEvent& event)
{
    lastMouseY = event.y;
    if (const int row = parts.scroller.geometry().positionAt(event.y, parts.scroller.scroll.scrollY);
        row != hoverRow) {
        hoverRow = row;
        parts.pane.repaint();
    }
    updateHoverName();
}

void RankedInput::mouseExit()
{
    mouseInside = false;
    hoverRow = -1;
    parts.pane.repaint();
    widgets::hideHoverNameFor(parts.pane);
}

// Shows the full name over a row whose own name is cut off. Every path but the early return
// reaches the hide call, so a name that no longer applies goes away.
void RankedInput::updateHoverName()
{
    const auto visible = parts.rows.visible();
    if (mouseInside && juce::isPositiveAndBelow(hoverRow, static_cast<int>(visible.size())))
        if (const auto* entry = parts.rows.entryOf(visible[static_cast<std::size_t>(hoverRow)])) {
            const auto g = parts.scroller.geometry();
            const auto columns = g.rowAt(hoverRow, parts.scroller.scroll.scrollY);
            const auto name = rowNameAndTag(parts.model, *entry, columns.name).name;
            const auto text = core::utf8(entry->name);
            const bool inBand =
                columns.row.getY() >= g.listTop() && columns.row.getBottom() <= g.listTop() + g.listHeight();
            // Half a pixel of tolerance: with a name area of 120, a text of 120.4 counts as
            // fitting and one of 121 does not.
            if (textWidth(text, type::body) > static_cast<float>(name.getWidth()) + 0.5f &&
                parts.pane.getLocalBounds().contains(columns.row) && inBand) {
                widgets::showHoverNameFor(parts.pane, name, text, makeFont(type::body),
                                          themeColour(ThemeColour::textStrong));
                return;
            }
        }
    widgets::hideHoverNameFor(parts.pane);
}

void RankedInput::mouseDown(const juce::MouseEvent& event)
{
    auto& model = parts.model;
    auto& scroll = parts.scroller.scroll;
    // The cursor and the fence's state are read before anything changes, as a drag out of the list
    // puts them back.
    const int prevSelected = model.current.cursor;
    const bool fenceWasArmed = parts.fence.isArmed();
    parts.scroller.dropAnchor();
    int position = -1, entryIndex = -1;
    PressOutcome outcome = PressOutcome::Nothing;
    const auto g = parts.scroller.geometry();
    const int x = event.x, y = event.y;

    if (model.current.lasso.has_value() && g.lassoClearArea().contains(x, y)) {
        model.current.lasso.reset();
        model.shared.lassoCapture.reset();
        model.rebuild(false, false);
        parts.owner.listChanged();
        outcome = PressOutcome::LassoCleared;
    } else {
        parts.pane.grabKeyboardFocus();
        const auto visible = parts.rows.visible();
        const int count = static_cast<int>(visible.size());
        parts.scroller.clamp(count);
        const auto& pagerHits = parts.painter.pagerHits();
        const auto pagerHit = std::find_if(pagerHits.begin(), pagerHits.end(),
                                           [&](const RankedPagerHit& hit) { return hit.area.contains(x, y); });
        // An embedded list limits the scrollbar to its own band: with listTop 40 and a viewport of
        // 300, y from 40 to 339 counts.
        const bool inScrollBand = !g.embedded || (y >= g.listTop() && y < g.scrollViewport() + g.listTop());

        if (g.embedded && pagerHit != pagerHits.end()) {
            parts.scroller.goToPage(pagerHit->target, count);
            parts.owner.flashScrollbar();
            parts.owner.followPeer();
            outcome = PressOutcome::Pager;
        } else if (inScrollBand && x >= g.width - scrollbarBand &&
                   scroll.thumb(browse::leastThumbHeight, count, g.scrollViewport()).needed) {
            // Checked ahead of the rows, so the right edge scrolls while a thumb is needed;
            // otherwise the press falls through to the row and its favourite band.
            outcome = PressOutcome::Scrollbar;
            scroll.scrollBarMouseDown(static_cast<float>(y - g.scrollOrigin()), count, g.scrollViewport());
            parts.owner.flashScrollbar();
            parts.owner.followPeer();
        } else if (y >= g.listTop() && y < g.rowsBottom()) {
            position = g.positionAt(y, scroll.scrollY);
            if (!juce::isPositiveAndBelow(position, count)) {
                outcome = PressOutcome::NoRow;
            } else {
                entryIndex = visible[static_cast<std::size_t>(position)];
                outcome = pressRow(event, position, entryIndex, prevSelected, fenceWasArmed);
            }
        }
    }

    // DoubleClickIgnored keeps the flag set, so a third quick click is ignored as well; a press
    // with another outcome clears it.
    lastPressSelected = outcome == PressOutcome::Selected || outcome == PressOutcome::DoubleClickIgnored;
    parts.owner.traceInput(0x778, {parts.traceSource, static_cast<int>(outcome), position, entryIndex,
                                   g.embedded ? parts.scroller.currentPage() : scroll.scrollY, prevSelected,
                                   model.current.cursor, parts.pane.hasKeyboardFocus(false) ? 1 : 0,
                                   focusGains - focusGainsTraced, fenceWasArmed ? 1 : 0});
    focusGainsTraced = focusGains;
}

// The order of the checks sets who wins: menu, tag, favourite band, double click, then selection.
// position is the place among the visible rows, used for geometry, while entryIndex names the
// entry to the model.
RankedInput::PressOutcome RankedInput::pressRow(const juce::MouseEvent& event, int position, int entryIndex,
                                                int prevSelected, bool fenceWasArmed)
{
    auto& model = parts.model;
    const auto* entry = parts.rows.entryOf(entryIndex);
    if (event.mods.isPopupMenu()) {
        model.setCursor(entryIndex);
        parts.owner.listChanged();
        parts.owner.openEntryMenu(entryIndex, event.getScreenPosition());
        return PressOutcome::Menu;
    }
    if (entry != nullptr) {
        const auto columns = parts.scroller.geometry().rowAt(position, parts.scroller.scroll.scrollY);
        const auto tag = rowNameAndTag(model, *entry, columns.name);
        if (tag.tag.contains(event.x, event.y)) {
            // The tag uses up the press even when no update is started, so the row is not
            // selected.
            if (model.communityUpdateFor(entry->path) != nullptr && model.hooks.community != nullptr)
                model.hooks.community->updateCommunityFile(entry->path);
            parts.owner.listChanged();
            return PressOutcome::UpdateTag;
        }
    }
    if (event.x >= parts.pane.getWidth() - favouriteBand) {
        model.toggleFavourite(entryIndex);
        parts.owner.listChanged();
        return PressOutcome::Favourite;
    }
    // The first click has already activated the entry. After one that did not select, such as on a
    // store offer, the second click goes on as a new press.
    if (event.getNumberOfClicks() >= 2 && lastPressSelected) {
        parts.owner.listChanged();
        return PressOutcome::DoubleClickIgnored;
    }

    const auto outcome =
        entry != nullptr && entry->isUninstalledOffer() ? PressOutcome::StoreOffer : PressOutcome::Selected;
    // The drag comes before activateEntry, so that a load deferred by the activation finds the
    // fence already held and waits for the button.
    if (entry != nullptr)
        beginQubDrag(entryIndex, prevSelected, fenceWasArmed);
    parts.owner.activateEntry(entryIndex, logic::ListPreviewGesture::Click);
    parts.owner.listChanged();
    return outcome;
}

void RankedInput::beginQubDrag(int entryIndex, int prevSelected, bool fenceWasArmed)
{
    const auto* entry = parts.rows.entryOf(entryIndex);
    if (entry == nullptr)
        return;
    // The pane owns this input, so while the pane lives so does `this`.
    const auto onDragOut = [pane = juce::Component::SafePointer<juce::Component>(&parts.pane), this, prevSelected,
                            fenceWasArmed] {
        if (pane != nullptr)
            restoreAfterDragOut(prevSelected, fenceWasArmed);
    };
    // The fence is held only when the gesture takes the press, because finishPress, which releases
    // it, runs only after an armed gesture.
    if (parts.dragGesture.arm(logic::QubDrag::fromEntry(*entry, parts.rows.laneOf(entryIndex)), onDragOut)) {
        parts.fence.holdForRelease();
        // A key, not an index, as the rows can change order while the button is down.
        pendingKey = parts.rows.keyOf(entryIndex);
    }
}

// Undoes the press: with row 2 selected and a load waiting, a press on row 5 that turns into a
// drag out puts the cursor back on 2 and arms the fence again with a fresh wait. clear() has to
// come first, since arm() starts no timer while the fence is held for a release.
void RankedInput::restoreAfterDragOut(int prevSelected, bool fenceWasArmed)
{
    parts.fence.clear();
    pendingKey = {};
    parts.scroller.markShown(parts.rows.keyOf(prevSelected));
    parts.model.setCursor(prevSelected < 0 ? -1 : prevSelected);
    if (prevSelected < 0)
        parts.model.rebuild(false, false);
    if (fenceWasArmed)
        parts.fence.arm();
    parts.owner.listChanged();
}

void RankedInput::mouseDrag(const juce::MouseEvent& event)
{
    auto& scroll = parts.scroller.scroll;
    if (parts.dragGesture.mouseDrag(parts.pane, event) || !scroll.isDragging())
        return;
    parts.scroller.dropAnchor();
    const auto g = parts.scroller.geometry();
    const int count = static_cast<int>(parts.rows.visible().size());
    parts.scroller.clamp(count);
    // Read after the clamp, so that a correction of the offset alone does not flash the scrollbar.
    const int before = scroll.scrollY;
    scroll.scrollBarDrag(static_cast<float>(event.y - g.scrollOrigin()), count, g.scrollViewport());
    if (scroll.scrollY != before) {
        parts.owner.flashScrollbar();
        parts.owner.followPeer();
    }
}

void RankedInput::mouseUp()
{
    const bool wasArmed = parts.dragGesture.finish();
    parts.scroller.scroll.dragAnchor = -1.0f;
    if (wasArmed)
        finishPress();
}

void RankedInput::finishPress()
{
    // If the pressed row sat at 4 and now sits at 7, the cursor follows it to 7; a negative result
    // leaves the cursor alone.
    const int row = parts.rows.rowOf(pendingKey);
    pendingKey = {};
    if (row >= 0 && row != parts.model.current.cursor) {
        parts.model.setCursor(row);
        parts.owner.listChanged();
    }
    // Last, because it can complete the fence, and the load should meet the corrected cursor.
    parts.fence.release();
}

void RankedInput::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    auto& scroll = parts.scroller.scroll;
    parts.scroller.dropAnchor();
    const int count = static_cast<int>(parts.rows.visible().size());
    parts.scroller.clamp(count);
    scroll.wheel(wheel.deltaY, false, count, parts.scroller.geometry().scrollViewport());
    lastMouseY = event.y;
    hoverRow = parts.scroller.geometry().positionAt(event.y, scroll.scrollY);
    updateHoverName();
    parts.owner.flashScrollbar();
    parts.owner.followPeer();
}

bool RankedInput::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // The arrows move the selection; the keys below scroll and leave it as it is. Other keys
    // return false, so JUCE offers them to the parent.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) {
        parts.scroller.dropAnchor();
        return stepSelection(code == juce::KeyPress::upKey ? -1 : 1);
    }
    if (code != juce::KeyPress::pageUpKey && code != juce::KeyPress::pageDownKey && code != juce::KeyPress::homeKey &&
        code != juce::KeyPress::endKey)
        return false;

    auto& scroll = parts.scroller.scroll;
    parts.scroller.dropAnchor();
    const int count = static_cast<int>(parts.rows.visible().size());
    parts.scroller.clamp(count);
    const auto g = parts.scroller.geometry();
    const int viewport = g.scrollViewport();
    if (code == juce::KeyPress::homeKey) {
        scroll.scrollY = 0;
    } else if (code == juce::KeyPress::endKey) {
        scroll.scrollY = parts.scroller.maxOffset(count);
    } else if (g.embedded) {
        parts.scroller.goToPage(code == juce::KeyPress::pageUpKey ? previousPage : nextPage, count);
        parts.owner.flashScrollbar();
    } else {
        scroll.page(code == juce::KeyPress::pageUpKey ? browse::PageMove::up : browse::PageMove::down, count, viewport);
    }
    afterScrollKey();
    return true;
}

void RankedInput::afterScrollKey()
{
    // A key press brings no new pointer position, so the last one seen is used, or -1 when the
    // pointer is outside.
    hoverRow = mouseInside ? parts.scroller.geometry().positionAt(lastMouseY, parts.scroller.scroll.scrollY) : -1;
    updateHoverName();
    parts.owner.flashScrollbar();
    parts.owner.followPeer();
}

bool RankedInput::stepSelection(int step)
{
    const auto visible = parts.rows.visible();
    const int count = static_cast<int>(visible.size());
    if (count == 0)
        return true;

    const int selected = parts.rows.selectedPosition(visible);
    int target = selected >= 0 ? selected + step : (step <= 0 ? count - 1 : 0);
    const auto isOffer = [&](int position) {
        const auto* entry = parts.rows.entryOf(visible[static_cast<std::size_t>(position)]);
        return entry != nullptr && entry->isUninstalledOffer();
    };
    // Offers that are not installed are stepped over: from 3 with offers at 4 and 5, down lands on
    // 6. With six rows, 6 is out of range, so the selection stays and the key still counts as
    // handled.
    while (step != 0 && juce::isPositiveAndBelow(target, count) && isOffer(target))
        target += step;
    if (!juce::isPositiveAndBelow(target, count) || (step == 0 && isOffer(target)))
        return true;

    auto& scroll = parts.scroller.scroll;
    parts.scroller.clamp(count);
    const auto g = parts.scroller.geometry();
    scroll.scrollY = revealOffset(target, scroll.scrollY, g.listHeight(), parts.scroller.maxOffset(count));
    hoverRow = mouseInside ? g.positionAt(lastMouseY, scroll.scrollY) : -1;
    // Keeps the next click from passing for the second half of a double click on the old row.
    lastPressSelected = false;
    // A step during a held press gives that press up. This precedes activateEntry, as clear()
    // would otherwise drop the load the step itself defers.
    if (parts.dragGesture.finish()) {
        parts.fence.clear();
        pendingKey = {};
    }
    parts.owner.activateEntry(visible[static_cast<std::size_t>(target)], logic::ListPreviewGesture::Step);
    updateHoverName();
    parts.owner.flashScrollbar();
    parts.owner.listChanged();
    return true;
}

} // namespace bt6::ui::library
