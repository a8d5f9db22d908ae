/*
 * Turns wheel notches, page moves, focus steps and thumb drags into one clamped pixel offset, and
 * that offset back into a thumb position. Every limit derives from contentHeight, so drawing, hit
 * testing and dragging agree as long as callers pass the same row count, visible height and least
 * thumb height. A drag starts in scrollBarMouseDown, which sets the anchor that scrollBarDrag
 * needs.
 */
#include "ui/library/browse/ListScroll.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::library::browse {

int ListScroll::contentHeight(int rows) const noexcept
{
    // With the default sizes ten rows take 22 + 280 + 6 = 308 px, so a 200 px view can scroll by
    // 108.
    return topInset + std::max(rows, 0) * rowHeight + bottomInset;
}

int ListScroll::maxScroll(int rows, int visibleHeight) const noexcept
{
    return std::max(0, contentHeight(rows) - visibleHeight);
}

void ListScroll::clamp(int rows, int visibleHeight) noexcept
{
    scrollY = std::clamp(scrollY, 0, maxScroll(rows, visibleHeight));
}

void ListScroll::wheel(float deltaY, bool atLeastOneRow, int rows, int visibleHeight) noexcept
{
    if (!std::isfinite(deltaY))
        return;
    // Wheels report fractions of a notch; fourteen rows a notch feels like a file manager.
    constexpr float rowsPerUnit = 14.0f;
    // With 28 px rows a delta of 0.25 moves 98 px towards the top. A delta of 0.001 moves nothing
    // at first but carries -0.392, and the third such event moves one pixel.
    float move = wheelRemainder - static_cast<float>(rowHeight) * rowsPerUnit * deltaY;
    if (atLeastOneRow && deltaY != 0.0f && std::abs(move) < static_cast<float>(rowHeight))
        move = deltaY > 0.0f ? -static_cast<float>(rowHeight) : static_cast<float>(rowHeight);

    const float whole = std::trunc(move);
    const int wanted = scrollY + static_cast<int>(whole);
    scrollY = wanted;
    clamp(rows, visibleHeight);
    // A move cut short by the clamp drops its fraction, so nothing gathered at an end of the list
    // leaks into the next move.
    wheelRemainder = scrollY == wanted ? move - whole : 0.0f;
}

bool ListScroll::page(PageMove move, int rows, int visibleHeight) noexcept
{
    const int before = scrollY;
    // One row of the old view stays in sight: a 200 px view pages by 172 px. A view less than two
    // rows high still moves a whole row.
    const int pageHeight = std::max(rowHeight, visibleHeight - rowHeight);
    switch (move) {
    case PageMove::up: scrollY -= pageHeight; break;
    case PageMove::down: scrollY += pageHeight; break;
    case PageMove::top: scrollY = 0; break;
    case PageMove::bottom: scrollY = maxScroll(rows, visibleHeight); break;
    }
    clamp(rows, visibleHeight);
    return scrollY != before;
}

bool ListScroll::ensureVisible(int index, int rows, int visibleHeight) noexcept
{
    if (index < 0 || index >= rows)
        return false;
    const int before = scrollY;
    const int top = topInset + index * rowHeight;
    if (top < scrollY)
        scrollY = top;
    else if (top + rowHeight > scrollY + visibleHeight)
        scrollY = top + rowHeight - visibleHeight;
    clamp(rows, visibleHeight);
    return scrollY != before;
}

ScrollThumb ListScroll::thumb(float leastHeight, int rows, int visibleHeight) const noexcept
{
    const auto content = static_cast<float>(contentHeight(rows));
    const auto visible = static_cast<float>(visibleHeight);
    if (visibleHeight <= 0 || content <= visible)
        return {};
    // A 200 px view of 308 px gets a thumb of about 130 px; the other 70 px of track stand for the
    // 108 px of scrolling.
    const float height = std::max(visible * visible / content, leastHeight);
    if (height >= visible)
        return {};
    return {(visible - height) * static_cast<float>(scrollY) / (content - visible), height, true};
}

bool ListScroll::hitsScrollBar(int x, int width, int rows, int visibleHeight, float leastHeight) const noexcept
{
    return x >= width - scrollBarZoneWidth && x < width && thumb(leastHeight, rows, visibleHeight).needed;
}

void ListScroll::scrollBarMouseDown(float y, int rows, int visibleHeight, float leastHeight) noexcept
{
    // Cleared first, so that a press beside the thumb, which pages, never leaves an older drag
    // running.
    dragAnchor = -1.0f;
    const auto bar = thumb(leastHeight, rows, visibleHeight);
    if (!bar.needed)
        return;
    if (y >= bar.top && y < bar.top + bar.height)
        dragAnchor = y - bar.top;
    else
        page(y < bar.top ? PageMove::up : PageMove::down, rows, visibleHeight);
}

bool ListScroll::scrollBarDrag(float y, int rows, int visibleHeight, float leastHeight) noexcept
{
    if (!isDragging())
        return false;
    const auto bar = thumb(leastHeight, rows, visibleHeight);
    const float track = static_cast<float>(visibleHeight) - bar.height;
    if (!bar.needed || track <= 0.0f)
        return false;
    // The reverse of the mapping in thumb. As the top stays within the track, the offset lands
    // between 0 and maxScroll without another clamp.
    const float top = std::clamp(y - dragAnchor, 0.0f, track);
    scrollY = static_cast<int>(std::lround(static_cast<float>(maxScroll(rows, visibleHeight)) * top / track));
    return true;
}

} // namespace bt6::ui::library::browse
