#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The ranked list's geometry, shared by its painting and its hit testing. Rows are 30 px high on a 34 px pitch.
namespace bt6::ui::library {

inline constexpr int rowPitch = 34;
inline constexpr int rowHeight = 30;
inline constexpr int headerHeight = 28;
inline constexpr int scrollbarBand = 12; ///< Presses this close to the right edge go to the scrollbar.
inline constexpr int favouriteBand = 32; ///< Presses this close to the right edge toggle the favourite.

/// The columns of one row.
struct RowColumns {
    juce::Rectangle<int> row, favourite, percent, name;
};

/// The pane's size and layout, from which every rectangle follows.
struct Geometry {
    int width = 0;
    int height = 0;
    bool embedded = false; ///< Own search box under the header and a pager at the bottom.

    int listTop() const noexcept;
    int listHeight() const noexcept;

    /// The height that scrolling works against.
    int scrollViewport() const noexcept;

    /// Where the scrollbar's coordinates start.
    int scrollOrigin() const noexcept;

    /// The lower end of the band in which presses hit rows.
    int rowsBottom() const noexcept;

    RowColumns rowAt(int position, int offset) const noexcept;

    /// -1 above or below the list band; may be past the last row.
    int positionAt(int y, int offset) const noexcept;

    /// The rows to paint: from the first partly visible one, a viewport's worth and two more.
    juce::Range<int> paintedRows(int offset, int topPad, int rowCount) const noexcept;

    juce::Rectangle<int> searchBoxBounds() const noexcept;
    juce::Rectangle<int> lassoClearArea() const noexcept;
};

/// The offset that brings a row wholly into a window of `windowHeight`, or `offset` when it is in it.
int revealOffset(int position, int offset, int windowHeight, int maxOffset) noexcept;

/// Widths of the notice "<name> is outside your library.": the name keeps at least min(its width, 40) px.
struct NoticeWidths {
    int name = 0, suffix = 0;
};
NoticeWidths outsideNoticeWidths(int nameWidth, int suffixWidth, int available) noexcept;

/// The embedded layout's pages.
struct Paging {
    int rowsPerPage = 1;
    int pageCount = 1;

    static Paging of(int rowCount, int listHeight) noexcept;
    int lastPage() const noexcept { return pageCount - 1; }
    int currentPage(int offset, int maxOffset) const noexcept;

    /// The offset of page `target`: -2 the previous, -3 the next page.
    int offsetForTarget(int target, int offset, int maxOffset) const noexcept;
};

inline constexpr int previousPage = -2;
inline constexpr int nextPage = -3;
inline constexpr int noPage = -1; ///< An ellipsis.

struct PagerItem {
    juce::String text;
    int target = noPage; ///< A page index, `previousPage` or `nextPage`.
    bool active = false;
    juce::Rectangle<int> area;
};

/// The pager's items for the current page, laid out across the bottom of the pane; neighbours of the current page
/// are dropped, farthest first, until the pager fits.
std::vector<PagerItem> layOutPager(const Paging&, int currentPage, int paneWidth, int paneHeight);

} // namespace bt6::ui::library
