#pragma once

#include "ui/library/ranked/RankedScroller.h"

#include <functional>
#include <vector>

namespace bt6::ui::library {

/// Where a press on the embedded layout's pager goes.
struct RankedPagerHit {
    juce::Rectangle<int> area;
    int target = 0;
};

/// What the ranked list's painting reads of its pane.
struct RankedPaintView {
    LibraryViewModel& model;
    juce::Rectangle<int> bounds;
    bool bare = false; ///< No panel of its own.
    int hoverRow = -1;
    bool mouseInside = false;
    const std::function<juce::int64()>& wallClockMs;
};

/// Paints the ranked list: the header or its notice, the rows in view and two more, the pager of the embedded
/// layout and the scrollbar while it is shown. Remembers where the pager's buttons were painted. Message thread.
class RankedPainter {
public:
    RankedPainter(RankedRows& rows, RankedScroller& scroller) : rows(rows), scroller(scroller) {}

    void paint(juce::Graphics&, const RankedPaintView&);

    /// The pager's buttons as last painted.
    const std::vector<RankedPagerHit>& pagerHits() const noexcept { return hits; }

private:
    void paintHeader(juce::Graphics&, const RankedPaintView&);
    void paintOutsideNotice(juce::Graphics&, const RankedPaintView&, const juce::String& name);
    void paintRows(juce::Graphics&, const RankedPaintView&, const std::vector<int>& visible);
    void paintRow(juce::Graphics&, const RankedPaintView&, const RowColumns&, const QubEntry&, bool selected,
                  bool hovered);
    void paintPager(juce::Graphics&, const RankedPaintView&, int rowCount);
    void paintScrollbar(juce::Graphics&, const RankedPaintView&, int rowCount);

    RankedRows& rows;
    RankedScroller& scroller;
    std::vector<RankedPagerHit> hits;
};

} // namespace bt6::ui::library
