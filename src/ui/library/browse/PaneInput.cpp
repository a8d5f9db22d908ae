/*
 * Maps a point in the pane, or a key press, to a plain description of what it is for. Presses are
 * sorted by zone first and then by the parts within the zone, while hovering uses the same helpers
 * but reports crumb, button and row separately. The view's crumbs and scroll pointers are read
 * without a check, so they must be set before a point in the crumb bar or the list is tested.
 */
#include "ui/library/browse/PaneInput.h"

#include "ui/library/browse/ChromePainter.h"

namespace bt6::ui::library::browse {
namespace {

// These edges repeat the figures in paneZones: the toolbar spans y 4 to 35, the crumb bar 36 to
// 65, and the sidebar ends at 6 + 168 = 174. Change both together, or presses will miss what is
// drawn.
constexpr int chromeLeft = 6, toolbarTop = 4, crumbBarTop = 36, crumbBarBottom = 66;
constexpr int sidebarRight = 174;

int navButtonsShown(bool compact)
{
    return compact ? navButtonCount + 1 : navButtonCount;
}

int navButtonAt(juce::Point<int> point, bool compact)
{
    for (int i = 0; i < navButtonsShown(compact); ++i)
        if (navButtonBounds(i).contains(point))
            return i;
    return -1;
}

bool inCrumbBar(juce::Point<int> point, int innerWidth)
{
    return point.x >= chromeLeft && point.y >= crumbBarTop && point.x < chromeLeft + innerWidth &&
           point.y < crumbBarBottom;
}

/// The row at a content y (list y plus the scroll offset), or -1 above the first.
int rowAtContentY(int contentY, const ListScroll& scroll)
{
    // The test comes before the division because integer division rounds towards zero, which would
    // put a point just above the first row into row 0. With a 22 px inset and 28 px rows, y 21
    // gives -1, y 49 gives 0 and y 50 gives 1. The result has no upper limit, so callers compare
    // it with the row count.
    return contentY < scroll.topInset ? -1 : (contentY - scroll.topInset) / scroll.rowHeight;
}

bool onHeaderStrip(int contentY, bool compact)
{
    // Takes a content y, not a list y: the strip scrolls away with the rows, and once the offset
    // reaches 22 no point in the list is on it.
    return !compact && contentY <= headerStripHeight - 1;
}

PaneTarget toolbarTarget(juce::Point<int> point, const PaneView& view)
{
    if (const int button = navButtonAt(point, view.compact); button >= 0)
        return {.part = PaneTarget::Part::navButton, .index = button};
    const int w = view.zones.innerWidth;
    if (view.importShown && importPillBounds(w).contains(point))
        return {.part = PaneTarget::Part::importPill};
    // The pill's bounds depend on whether the import pill is shown and on the sort direction, so
    // both must match what was painted. They travel with the target to spare the caller working
    // them out again.
    if (const auto pill = sortPillBounds(w, view.importShown, view.ascending); pill.contains(point))
        return {.part = PaneTarget::Part::sortPill, .pill = pill};
    return {};
}

PaneTarget listTarget(juce::Point<int> point, const PaneView& view)
{
    PaneTarget target{.listX = point.x - view.zones.list.getX(), .listY = point.y - listTop};
    const auto& scroll = *view.scroll;
    // Tested before the offset is added, as the bar stays in place while the content moves. It
    // wins over the header and the rows beneath it.
    if (scroll.hitsScrollBar(target.listX, view.zones.list.getWidth(), view.rowCount, view.visibleListHeight)) {
        target.part = PaneTarget::Part::scrollBar;
        return target;
    }
    const int contentY = target.listY + scroll.scrollY;
    if (onHeaderStrip(contentY, view.compact)) {
        target.part = PaneTarget::Part::header;
        return target;
    }
    const int index = rowAtContentY(contentY, scroll);
    // An index of -1 ends here too, when the point is in a top inset that is not a header strip.
    if (index < 0 || index >= view.rowCount) {
        target.part = PaneTarget::Part::belowRows;
        return target;
    }
    target.part = PaneTarget::Part::row;
    target.index = index;
    return target;
}

} // namespace

int crumbAt(const std::vector<CrumbBox>& crumbs, juce::Point<int> point)
{
    for (std::size_t i = 0; i < crumbs.size(); ++i)
        if (crumbs[i].bounds.contains(point))
            return static_cast<int>(i);
    return -1;
}

PaneTarget pressTarget(juce::Point<int> point, const PaneView& view)
{
    const int x = point.x, y = point.y, w = view.zones.innerWidth;
    if (x >= chromeLeft && y >= toolbarTop && x < chromeLeft + w && y < crumbBarTop)
        return toolbarTarget(point, view);
    if (inCrumbBar(point, w)) {
        const int crumb = crumbAt(*view.crumbs, point);
        return crumb < 0 ? PaneTarget{} : PaneTarget{.part = PaneTarget::Part::crumb, .index = crumb};
    }
    // The gap between the crumb bar and listTop belongs to no zone, so a press there falls through
    // to an empty target.
    if (!view.compact && x >= chromeLeft && x < sidebarRight && y >= listTop && y < listTop + view.zones.listHeight) {
        const int place = placeRowAt(y);
        if (place < 0 || place >= view.placeCount)
            return {};
        return {.part = PaneTarget::Part::place, .index = place};
    }
    if (view.zones.list.contains(point))
        return listTarget(point, view);
    return {};
}

PaneHover hoverAt(juce::Point<int> point, const PaneView& view)
{
    PaneHover hover;
    if (inCrumbBar(point, view.zones.innerWidth))
        hover.crumb = crumbAt(*view.crumbs, point);
    hover.navButton = navButtonAt(point, view.compact);
    // The scroll bar is not singled out here, so a pointer over it still reports the row beneath,
    // where a press would report the bar.
    if (view.zones.list.contains(point)) {
        const int contentY = point.y - listTop + view.scroll->scrollY;
        const int index = rowAtContentY(contentY, *view.scroll);
        if (!onHeaderStrip(contentY, view.compact) && index >= 0 && index < view.rowCount)
            hover.row = index;
    }
    return hover;
}

std::optional<KeyRoute> routeKey(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const auto mods = key.getModifiers();
    const auto page = [](PageMove move) { return KeyRoute{.command = KeyCommand::page, .move = move}; };
    if (code == juce::KeyPress::returnKey)
        return KeyRoute{.command = KeyCommand::activateFocus};
    if (code == juce::KeyPress::backspaceKey)
        return KeyRoute{.command = KeyCommand::upOneFolder};
    // Only Shift matters for the arrows; with it, the focus step extends the selection.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        return KeyRoute{.command = code == juce::KeyPress::upKey ? KeyCommand::focusUp : KeyCommand::focusDown,
                        .extend = mods.isShiftDown()};
    if (code == juce::KeyPress::pageUpKey)
        return page(PageMove::up);
    if (code == juce::KeyPress::pageDownKey)
        return page(PageMove::down);
    if (code == juce::KeyPress::homeKey)
        return page(PageMove::top);
    if (code == juce::KeyPress::endKey)
        return page(PageMove::bottom);
    // A letter's key code may arrive in either case, so both are accepted. Without Ctrl, the
    // letter A and the left and right arrows reach the end and stay with the parents.
    if (mods.isCtrlDown() && (code == 'A' || code == 'a'))
        return KeyRoute{.command = KeyCommand::selectAll};
    if (mods.isCtrlDown() && code == juce::KeyPress::leftKey)
        return KeyRoute{.command = KeyCommand::back};
    if (mods.isCtrlDown() && code == juce::KeyPress::rightKey)
        return KeyRoute{.command = KeyCommand::forward};
    return std::nullopt;
}

} // namespace bt6::ui::library::browse
