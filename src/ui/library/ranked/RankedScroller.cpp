/*
 * Keeps the scroll offset within the rows now shown and settles when and how the selection comes
 * into view. `noteSelection` compares the selection and the list's signature with those last shown
 * and notes that a reveal is owed; `revealSelection` does the scrolling, and `revealed` clears the
 * debt. Offsets are pixels from the top of the first row, `rowPitch` to a row.
 */
#include "ui/library/ranked/RankedScroller.h"

#include <algorithm>

namespace bt6::ui::library {

RankedScroller::RankedScroller(RankedRows& rows, std::function<Geometry()> geometry)
    : rows(rows), layout(std::move(geometry))
{
}

int RankedScroller::maxOffset(int rowCount)
{
    return scroll.maxScroll(rowCount, geometry().scrollViewport());
}

void RankedScroller::clamp(int rowCount)
{
    const auto signature = rows.signature();
    // An offset into a list with other members or another order means nothing, so the new list
    // starts at its top.
    if (signature != scroll.listSignature) {
        scroll.listSignature = signature;
        scroll.scrollY = 0;
    }
    scroll.clamp(rowCount, geometry().scrollViewport());
}

void RankedScroller::setOffset(int offset)
{
    // Takes in a changed signature first; otherwise the next `clamp` would throw the new offset
    // away.
    clamp(static_cast<int>(rows.visible().size()));
    scroll.scrollY = std::clamp(offset, 0, maxOffset(static_cast<int>(rows.visible().size())));
}

int RankedScroller::currentPage()
{
    const auto g = geometry();
    if (!g.embedded)
        return 0;
    const int count = static_cast<int>(rows.visible().size());
    return Paging::of(count, g.listHeight()).currentPage(scroll.scrollY, maxOffset(count));
}

void RankedScroller::goToPage(int target, int rowCount)
{
    const auto paging = Paging::of(rowCount, geometry().listHeight());
    scroll.scrollY = paging.offsetForTarget(target, scroll.scrollY, maxOffset(rowCount));
}

bool RankedScroller::showKey(const RankedRowKey& key)
{
    if (key.path.empty())
        return false;
    const auto visible = rows.visible();
    const int position = rows.positionOf(visible, key);
    if (position < 0)
        return false;
    const int count = static_cast<int>(visible.size());
    anchored = false;
    clamp(count);
    scroll.scrollY = std::clamp(rowPitch * position, 0, maxOffset(count));
    return true;
}

void RankedScroller::noteSelection()
{
    const auto key = rows.selectedKey();
    const auto signature = rows.signature();
    if (key != shownKey || signature != shownSignature) {
        // The anchored entry goes back to the top when only the list around it changed. A newly
        // selected entry gets the ordinary reveal.
        realignAnchor = anchored && !key.path.empty() && key == anchorKey && signature != shownSignature;
        shownKey = key;
        shownSignature = signature;
        revealPending = true;
    }
}

void RankedScroller::markShown(const RankedRowKey& key)
{
    shownKey = key;
    shownSignature = rows.signature();
    revealPending = false;
}

bool RankedScroller::owesReveal(std::uint64_t revealCount) const noexcept
{
    return revealPending || revealCount != revealCountSeen;
}

bool RankedScroller::revealAlignsTop(std::uint64_t revealCount, std::uint64_t scrollRevealCount) const noexcept
{
    return (revealCount != revealCountSeen && revealCount == scrollRevealCount) || (revealPending && realignAnchor);
}

void RankedScroller::revealed(std::uint64_t revealCount) noexcept
{
    revealPending = false;
    realignAnchor = false;
    revealCountSeen = revealCount;
}

RankedScroller::Reveal RankedScroller::revealSelection(bool alignTop)
{
    const auto g = geometry();
    // Without a size nothing can be placed. The owed reveal is left standing for a later call.
    if (g.width < 1 || g.listHeight() == 0)
        return Reveal::NotLaidOut;

    const auto visible = rows.visible();
    const int count = static_cast<int>(visible.size());
    clamp(count);
    const int position = rows.selectedPosition(visible);
    if (position < 0)
        return Reveal::NotListed;

    const int most = maxOffset(count);
    if (alignTop) {
        scroll.scrollY = std::clamp(rowPitch * position, 0, most);
        anchored = true;
        anchorKey = rows.selectedKey();
        return Reveal::Shown;
    }
    anchored = false;
    const int rowTop = rowPitch * position;
    // A row that is only partly visible counts as in the window and is scrolled by `revealOffset`;
    // in the embedded layout a row wholly outside turns to its page instead.
    const bool inWindow = rowTop < scroll.scrollY + g.listHeight() && rowTop + rowPitch > scroll.scrollY;
    if (!g.embedded || inWindow) {
        scroll.scrollY = revealOffset(position, scroll.scrollY, g.listHeight(), most);
    } else {
        const auto paging = Paging::of(count, g.listHeight());
        // With 9 rows to a page, position 20 is on page 2, which starts at row 18.
        const int page = std::min(paging.lastPage(), position / paging.rowsPerPage);
        scroll.scrollY = std::clamp(rowPitch * paging.rowsPerPage * page, 0, most);
    }
    return Reveal::Shown;
}

} // namespace bt6::ui::library
