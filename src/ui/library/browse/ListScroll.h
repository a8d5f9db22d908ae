#pragma once

#include <cstdint>

namespace bt6::ui::library::browse {

/// Where the scroll bar's thumb lies on its track, in pixels from the track's top.
struct ScrollThumb {
    float top = 0.0f;
    float height = 0.0f;
    bool needed = false; ///< False when everything fits and no bar is drawn.
};

/// The moves of `ListScroll::page`.
enum class PageMove { up = 0, down = 1, top = 2, bottom = 3 };

/// The least thumb of the library's lists, px.
inline constexpr float leastThumbHeight = 24.0f;

/// The width at the right end of a list that belongs to its scroll bar, px.
inline constexpr int scrollBarZoneWidth = 12;

/// The vertical scroll state of a list of equal rows. A plain value that the list holds; every operation takes the
/// row count and the visible height and keeps `scrollY` between 0 and `maxScroll`. Message thread.
struct ListScroll {
    int rowHeight = 28;   ///< Distance between row tops, px.
    int topInset = 22;    ///< Space above the first row, px.
    int bottomInset = 6;  ///< Space below the last row, px.
    int scrollY = 0;      ///< 0 at the top, px.
    std::uint64_t listSignature = 0; ///< Lets a list notice that the rows it scrolled have changed.
    float dragAnchor = -1.0f;        ///< Pointer to thumb top while the thumb is dragged; -1 otherwise.
    float wheelRemainder = 0.0f;     ///< Fraction of a pixel carried between wheel events.

    int contentHeight(int rows) const noexcept;
    int maxScroll(int rows, int visibleHeight) const noexcept;
    void clamp(int rows, int visibleHeight) noexcept;

    /// A positive delta moves towards the top. With `atLeastOneRow` every notch moves a row or more.
    void wheel(float deltaY, bool atLeastOneRow, int rows, int visibleHeight) noexcept;

    /// True when the offset changed.
    bool page(PageMove, int rows, int visibleHeight) noexcept;

    /// Scrolls the least that shows the whole row. True when the offset changed.
    bool ensureVisible(int index, int rows, int visibleHeight) noexcept;

    ScrollThumb thumb(float leastHeight, int rows, int visibleHeight) const noexcept;

    /// `x` from the list's left edge, `width` the list's.
    bool hitsScrollBar(int x, int width, int rows, int visibleHeight, float leastHeight = leastThumbHeight) const noexcept;

    /// On the thumb a drag begins; above or below it the list moves a page.
    void scrollBarMouseDown(float y, int rows, int visibleHeight, float leastHeight = leastThumbHeight) noexcept;

    /// Moves the thumb under the pointer while it is dragged. True when it was.
    bool scrollBarDrag(float y, int rows, int visibleHeight, float leastHeight = leastThumbHeight) noexcept;

    bool isDragging() const noexcept { return dragAnchor >= 0.0f; }
};

} // namespace bt6::ui::library::browse
