/*
 * Turns mouse and key events on the file browser into edits of the shared selection and calls on
 * the pane's owner. A press is hit-tested against the current pane view, and one on a row goes on
 * to `rowClick`. A plain first press on a file selects it at once, but if a drag could be armed
 * its activation waits in `pendingClick` until `mouseUp`. Once the drag's callback has run, that
 * click is gone and the earlier selection is back. Hover is worked out again on each move and each
 * wheel turn over the list, and it feeds the tooltip and the hover name.
 */
#include "ui/library/browse/BrowserInput.h"

#include "core/Utf8.h"
#include "ui/library/browse/PaneLayout.h"
#include "ui/library/browse/RowPainter.h"
#include "ui/widgets/displays/B6HoverName.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::library::browse {
namespace {

using Gesture = logic::ListPreviewGesture;

// An empty path becomes an empty `juce::File`; any other must be absolute, as `juce::File`
// expects.
juce::File fileOf(const std::string& path)
{
    return path.empty() ? juce::File() : juce::File(core::utf8(path));
}

} // namespace

void BrowserInput::mouseDown(const juce::MouseEvent& event)
{
    using Part = PaneTarget::Part;
    auto& owner = parts.owner;
    // Key presses go to the focused component, so without this the shortcuts in `keyPressed` would
    // not follow a click here.
    parts.pane.grabKeyboardFocus();
    // The crumbs are laid out before the hit test, so that the press meets boxes that fit the
    // pane's present width.
    owner.layoutCrumbs();
    const auto view = owner.paneView();
    const auto target = pressTarget(event.getPosition(), view);
    switch (target.part) {
    case Part::navButton: owner.navButtonClick(target.index); break;
    case Part::importPill: owner.importClick(); break;
    case Part::sortPill: owner.sortPillClick(target.pill); break;
    case Part::crumb: owner.crumbClick(target.index); break;
    case Part::place: owner.placeClick(target.index); break;
    case Part::header: owner.headerClick(target.listX); break;
    case Part::scrollBar:
        parts.listScroll.scrollBarMouseDown(static_cast<float>(target.listY), static_cast<int>(parts.listed.size()),
                                            view.visibleListHeight);
        owner.scrolled();
        break;
    // A press on the empty space drops a pending reveal too, or the pane could still select that
    // row later.
    case Part::belowRows:
        parts.shared.revealPath.clear();
        parts.shared.selected.clear();
        owner.selectionChanged();
        parts.pane.repaint();
        break;
    case Part::row: rowClick(event, target); break;
    case Part::none: break;
    }
}

void BrowserInput::rowClick(const juce::MouseEvent& event, const PaneTarget& target)
{
    auto& shared = parts.shared;
    const auto& listed = parts.listed;
    // Taken before anything changes, since a drag that starts from this press puts this state
    // back.
    SelectionSnapshot snapshot{shared.selected, shared.revealPath};
    shared.revealPath.clear();
    const int index = target.index;
    // A copy, not a reference: the owner is called below while the row is still read, and a list
    // rebuilt in such a call would leave a reference dangling.
    const auto row = listed[static_cast<std::size_t>(index)];

    // A popup click on a row that is already selected keeps the whole selection, so the menu acts
    // on all of it. The owner hears of the selection before the menu opens.
    if (event.mods.isPopupMenu()) {
        if (!shared.selected.contains(row.path))
            shared.selected.selectOnly(listed, index);
        parts.owner.selectionChanged();
        parts.owner.showContextMenu(event.getScreenPosition());
        parts.pane.repaint();
        return;
    }

    // A file row may carry an update tag inside its name column, and a press on the tag counts as
    // an update click and leaves the selection alone. The row's top is relative to the list: with
    // an inset of 22, rows of 20 and a scroll of 30, row 3 starts at 22 + 60 - 30 = 52.
    if (!row.isFolder()) {
        const auto& scroll = parts.listScroll;
        const int rowTop = scroll.topInset + index * scroll.rowHeight - scroll.scrollY;
        const int listWidth = paneZones(parts.pane.getWidth(), parts.pane.getHeight(), parts.compact).list.getWidth();
        const auto columns = rowColumns(row, rowTop, listWidth, {parts.compact, parts.matchColumn});
        if (nameAndTag(row, columns.name, parts.owner.updateTagFor(row)).tag.contains(target.listX, target.listY)) {
            parts.owner.updateClicked(row.path);
            return;
        }
    }

    const bool shift = event.mods.isShiftDown(), ctrl = event.mods.isCtrlDown();
    shared.selected.selectWithModifiers(listed, index, shift, ctrl);
    parts.owner.selectionChanged();
    parts.pane.repaint();
    // Only a plain press that leaves one present row selected may go on to open or activate
    // something.
    if (shift || ctrl || shared.selected.paths.size() != 1 || row.missing)
        return;
    // A folder opens on the second click of a double click. A file reacts to the first click
    // alone, so the second press neither activates it again nor arms another drag.
    if (row.isFolder()) {
        if (event.getNumberOfClicks() > 1)
            parts.owner.activate(index, Gesture::Click);
    } else if (event.getNumberOfClicks() == 1 && !beginQubDrag(index, std::move(snapshot))) {
        parts.owner.activate(index, Gesture::Click);
    }
}

// Returns false when the starter refuses the file, and the caller then activates the row at once.
// When it returns true, the click is left for the release. The callback empties `pendingClick`, so
// the release after a drag activates nothing, and restores the selection from before the press.
bool BrowserInput::beginQubDrag(int index, SelectionSnapshot snapshot)
{
    const auto& row = parts.listed[static_cast<std::size_t>(index)];
    logic::QubDrag payload{.path = row.path, .name = fileOf(row.path).getFileNameWithoutExtension().toStdString()};
    const bool armed = parts.dragStarter.arm(std::move(payload), [this, snapshot = std::move(snapshot)] {
        pendingClick = {};
        parts.shared.selected = snapshot.selection;
        parts.shared.revealPath = snapshot.revealPath;
        parts.owner.selectionChanged();
        parts.pane.repaint();
    });
    if (!armed)
        return false;
    pendingClick = {index, row.path, true};
    return true;
}

void BrowserInput::firePendingClick()
{
    if (!pendingClick.armed)
        return;
    // Emptied before the owner is called, so a nested call finds nothing armed. The file goes by
    // path, because the rows may have moved between press and release.
    const auto click = std::exchange(pendingClick, {});
    parts.owner.activateFile(click.path, Gesture::Click);
}

void BrowserInput::mouseMove(const juce::MouseEvent& event)
{
    const auto hover = hoverAt(event.getPosition(), parts.owner.paneView());
    // Repaints only when the hovered part changes, while the tooltip below is set on each move.
    if (hover != hovering) {
        hovering = hover;
        parts.pane.repaint();
    }

    juce::String tip;
    if (hover.crumb >= 0) {
        const auto& box = parts.crumbs[static_cast<std::size_t>(hover.crumb)];
        tip = box.isCollapsed() ? juce::String("Folders between") : core::utf8(box.path);
    } else if (hover.navButton >= 0) {
        // The order must match the button indices; index 3 is the places button of the compact
        // layout.
        const char* names[] = {"Back", "Forward", "Up one folder", "Places"};
        tip = names[hover.navButton];
    } else if (hover.row >= 0) {
        const auto& entry = parts.listed[static_cast<std::size_t>(hover.row)];
        // A subtitle wins over the path of a missing file. Other rows give an empty string, which
        // clears the previous tooltip.
        tip = !entry.subtitle.empty() ? core::utf8(entry.subtitle)
              : entry.missing         ? core::utf8(entry.path)
                                      : juce::String();
    }
    parts.tooltips.setTooltip(tip);
    updateHoverName();
}

// Shows the full name over a hovered row whose name is cut off, and hides it otherwise. It
// measures the text against the same name area that the click on a tag uses, moved from list to
// pane coordinates.
void BrowserInput::updateHoverName()
{
    const auto& listed = parts.listed;
    const auto& scroll = parts.listScroll;
    const auto zones = paneZones(parts.pane.getWidth(), parts.pane.getHeight(), parts.compact);
    if (!hovered || hovering.row < 0 || hovering.row >= static_cast<int>(listed.size())) {
        widgets::hideHoverNameFor(parts.pane);
        return;
    }
    const auto& row = listed[static_cast<std::size_t>(hovering.row)];
    const int rowTop = scroll.topInset + hovering.row * scroll.rowHeight - scroll.scrollY;
    const auto columns = rowColumns(row, rowTop, zones.list.getWidth(), {parts.compact, parts.matchColumn});
    const auto nameArea = nameAndTag(row, columns.name, parts.owner.updateTagFor(row)).name +
                          juce::Point<int>(zones.list.getX(), listTop);
    const auto name = core::utf8(row.name);
    // Half a pixel of excess is tolerated: in an area 120 wide, a text of 120.4 fits and one of
    // 120.6 is cut.
    const bool cut = textWidth(name, type::body) > static_cast<float>(nameArea.getWidth()) + 0.5f;
    if (!cut || !nameArea.intersects(zones.list)) {
        widgets::hideHoverNameFor(parts.pane);
        return;
    }
    const juce::Rectangle<int> anchor{zones.list.getX() + 4, rowTop + listTop, zones.list.getWidth() - 8, rowHeight};
    widgets::showHoverNameFor(parts.pane, nameArea, name, makeFont(type::body),
                              nameColour(row, parts.shared.selected.contains(row.path)), anchor);
}

void BrowserInput::mouseEnter()
{
    hovered = true;
    parts.pane.repaint();
}

void BrowserInput::mouseExit()
{
    hovered = false;
    // Forgets the hovered part as well, so that no highlight stays behind.
    hovering = {};
    parts.pane.repaint();
    widgets::hideHoverNameFor(parts.pane);
}

void BrowserInput::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto view = parts.owner.paneView();
    if (!view.zones.list.contains(event.getPosition()))
        return;
    parts.listScroll.wheel(wheel.deltaY, false, static_cast<int>(parts.listed.size()), view.visibleListHeight);
    parts.owner.scrolled();
    // Scrolling puts another row under a pointer that has not moved, so the hover, tooltip and
    // hover name are worked out again.
    mouseMove(event);
}

void BrowserInput::mouseDrag(const juce::MouseEvent& event)
{
    // The file drag has the first claim on the event; the scrollbar gets it only when the starter
    // does not take it.
    if (parts.dragStarter.mouseDrag(parts.pane, event))
        return;
    auto& scroll = parts.listScroll;
    if (scroll.isDragging() &&
        scroll.scrollBarDrag(static_cast<float>(event.y - listTop), static_cast<int>(parts.listed.size()),
                             parts.owner.paneView().visibleListHeight))
        parts.owner.scrolled();
}

void BrowserInput::mouseUp()
{
    parts.listScroll.dragAnchor = -1.0f;
    parts.dragStarter.finish();
    // Does nothing unless a press armed a drag and its callback has not run since.
    firePendingClick();
}

bool BrowserInput::keyPressed(const juce::KeyPress& key)
{
    const auto route = routeKey(key);
    // False lets JUCE offer the key to the parent component. A routed key is consumed even if its
    // command finds nothing to do.
    if (!route)
        return false;
    auto& owner = parts.owner;
    auto& shared = parts.shared;
    const int count = static_cast<int>(parts.listed.size());
    switch (route->command) {
    case KeyCommand::activateFocus:
        shared.revealPath.clear();
        owner.selectionChanged();
        // The focus index may be -1, or lie past the end of a list that has become shorter.
        if (shared.selected.focusIndex >= 0 && shared.selected.focusIndex < count)
            owner.activate(shared.selected.focusIndex, Gesture::Return);
        break;
    case KeyCommand::upOneFolder: owner.goUp(); break;
    case KeyCommand::focusUp: owner.stepFocus(-1, route->extend); break;
    case KeyCommand::focusDown: owner.stepFocus(1, route->extend); break;
    case KeyCommand::page:
        parts.listScroll.page(route->move, count, owner.paneView().visibleListHeight);
        owner.scrolled();
        break;
    case KeyCommand::selectAll:
        shared.revealPath.clear();
        shared.selected.selectAllFiles(parts.listed);
        owner.selectionChanged();
        parts.pane.repaint();
        break;
    case KeyCommand::back: owner.goBack(); break;
    case KeyCommand::forward: owner.goForward(); break;
    }
    return true;
}

} // namespace bt6::ui::library::browse
