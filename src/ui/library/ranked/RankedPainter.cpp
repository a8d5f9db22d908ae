// Only the rows in view, and two more, are painted.

#include "ui/library/ranked/RankedPainter.h"
#include "ui/library/ranked/RankedRowTag.h"

#include "core/Utf8.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/RoundedClip.h"

namespace bt6::ui::library {
namespace {

constexpr float leastThumb = browse::leastThumbHeight;
constexpr std::uint8_t trackAlpha = 64, thumbAlpha = 153;
const char* const outsideSuffix = " is outside your library.";

} // namespace

// Fetches the visible rows once and hands them, or their count, to the steps that follow, so rows,
// pager and scrollbar of one frame agree on the list.
void RankedPainter::paint(juce::Graphics& g, const RankedPaintView& view)
{
    const auto bounds = view.bounds.toFloat();
    if (!view.bare)
        fillAndStrokeThemed(g, bounds, Theme::cardRadius, ThemeColour::backgroundAlt, ThemeColour::outline);

    paintHeader(g, view);
    const auto visible = rows.visible();
    // Has to come before the rows, the pager and the scrollbar, which all read the scroll offset:
    // a filter may have shortened the list since the last frame. Painting can therefore move the
    // list.
    scroller.clamp(static_cast<int>(visible.size()));
    paintRows(g, view, visible);
    if (scroller.geometry().embedded)
        paintPager(g, view, static_cast<int>(visible.size()));
    paintScrollbar(g, view, static_cast<int>(visible.size()));
}

void RankedPainter::paintHeader(juce::Graphics& g, const RankedPaintView& view)
{
    auto& model = view.model;
    const int w = view.bounds.getWidth();
    // The header shows one thing at a time: a lasso wins over the prompt, the prompt over the
    // notice about a sample outside the library, and the plain title comes last.
    const auto prompt = model.current.lasso.has_value() ? std::string{} : model.rankPrompt();
    if (!prompt.empty()) {
        paintText(g, core::utf8(prompt), type::note, ThemeColour::textMuted, {18, 0, w - 36, headerHeight},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
        return;
    }
    if (const auto outside = model.outsideLibraryName(); !outside.empty() && !model.current.lasso.has_value()) {
        paintOutsideNotice(g, view, core::utf8(outside));
        return;
    }

    const auto title = model.current.lasso.has_value()
                           ? core::utf8("LASSO · ") + juce::String(static_cast<int>(model.current.lasso->size()))
                           : juce::String("RANKED BY SIMILARITY");
    // Ends 42 px from the right edge, just clear of the lasso's cross, whose area starts at 40 px.
    paintText(g, title, type::section, ThemeColour::textMuted, {18, 0, w - 60, headerHeight});
    if (model.current.lasso.has_value()) {
        g.setColour(themeColour(ThemeColour::accent));
        g.fillPath(glyphPath(GlyphKind::cross, scroller.geometry().lassoClearArea().toFloat(), type::body.size));
    }
}

void RankedPainter::paintOutsideNotice(juce::Graphics& g, const RankedPaintView& view, const juce::String& name)
{
    const juce::String suffix(outsideSuffix);
    // The 36 px are the 18 px margins on both sides; the suffix is then painted right where the
    // name's width ends.
    const auto widths = outsideNoticeWidths(textWidthCeil(name, type::note), textWidthCeil(suffix, type::note),
                                            view.bounds.getWidth() - 36);
    paintText(g, name, type::note, ThemeColour::textStrong, {18, 0, widths.name, headerHeight},
              juce::Justification::centredLeft, Overflow::Ellipsis);
    paintText(g, suffix, type::note, ThemeColour::textMuted, {18 + widths.name, 0, widths.suffix, headerHeight},
              juce::Justification::centredLeft, Overflow::Ellipsis);
}

void RankedPainter::paintRows(juce::Graphics& g, const RankedPaintView& view, const std::vector<int>& visible)
{
    const auto geo = scroller.geometry();
    const auto& scroll = scroller.scroll;
    const auto span = geo.paintedRows(scroll.scrollY, scroll.topInset, static_cast<int>(visible.size()));
    if (span.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState saved(g);
    // Rows cut off at the top or bottom would otherwise paint over the header, the search row or
    // the pager. The saved state above lifts the clip again on return.
    g.reduceClipRegion(0, geo.listTop(), geo.width, geo.listHeight());
    const auto paintVisibleRows = [&] {
        for (int i = span.getStart(); i < span.getEnd(); ++i) {
            // Two kinds of index meet here: i is a position in the visible list and sets the place
            // and the hover, while row is the index that entryOf() and the cursor use. Mixing them
            // up goes unnoticed until a filter or sort makes them differ.
            const int row = visible[static_cast<std::size_t>(i)];
            if (const auto* entry = rows.entryOf(row))
                paintRow(g, view, geo.rowAt(i, scroll.scrollY), *entry, row == rows.cursor(),
                         i == view.hoverRow && view.mouseInside);
        }
    };
    // A bare pane has no card, so there are no rounded corners to keep the rows out of. Otherwise
    // the clip sits 1 px inside the card, which spares its outline.
    if (view.bare)
        paintVisibleRows();
    else
        paint::paintInsideRounded(g, view.bounds.toFloat().reduced(1.0f), Theme::cardRadius - 1.0f,
                                  paintVisibleRows);
}

void RankedPainter::paintRow(juce::Graphics& g, const RankedPaintView& view, const RowColumns& columns,
                             const QubEntry& entry, bool selected, bool hovered)
{
    const auto row = columns.row.toFloat();
    const float radius = std::min(15.0f, Theme::cornerRadius);
    // A store-only entry does not get the selected look even under the cursor; it falls through to
    // the hover fill like an unselected row.
    if (selected && !entry.storeOnly) {
        fillAndStrokeThemed(g, row, radius, ThemeColour::raised, ThemeColour::outline);
    } else if (hovered) {
        g.setColour(themeColour(ThemeColour::raised));
        g.fillRoundedRectangle(row, radius);
    }

    g.setColour(themeColour(entry.favourite ? ThemeColour::danger : ThemeColour::textMuted));
    g.fillPath(glyphPath(GlyphKind::heart, columns.favourite.toFloat(), type::bodySmall.size));

    // A negative similarity means there is no figure to show, so it becomes a dash instead of a
    // percentage.
    const auto percent = entry.similarityPercent < 0 ? core::utf8("—") : juce::String(entry.similarityPercent) + "%";
    paintText(g, percent, type::noteStrong, ThemeColour::textStrong, columns.percent,
              juce::Justification::centredRight);

    // Splits the name column between tag and name. The name below must be painted into
    // tagged.name, not columns.name, or it could run under the tag.
    const auto tagged = rowNameAndTag(view.model, entry, columns.name);
    if (!tagged.tag.isEmpty()) {
        // Half a pixel in, the 1 px outline falls on whole pixels and stays sharp.
        const auto tag = tagged.tag.toFloat().reduced(0.5f);
        g.setColour(themeColour(tagged.highlighted ? ThemeColour::outline : ThemeColour::accent));
        g.drawRoundedRectangle(tag, std::min(tag.getHeight() / 2.0f, Theme::pillRadius), 1.0f);
        paintText(g, tagged.text, type::caps, tagged.highlighted ? ThemeColour::text : ThemeColour::textStrong,
                  tagged.tag, juce::Justification::centred);
    }
    paintText(g, core::utf8(entry.name), type::body, ThemeColour::textStrong, tagged.name,
              juce::Justification::centredLeft, Overflow::Ellipsis);
}

void RankedPainter::paintPager(juce::Graphics& g, const RankedPaintView& view, int rowCount)
{
    const auto paging = Paging::of(rowCount, scroller.geometry().listHeight());
    const auto items =
        layOutPager(paging, scroller.currentPage(), view.bounds.getWidth(), view.bounds.getHeight());
    // Rebuilt with each painted pager, so a press is tested against the buttons on screen, not
    // against a layout computed later. Ellipses are painted but get no hit area, which also keeps
    // noPage away from offsetForTarget().
    hits.clear();
    for (const auto& item : items) {
        if (item.target != noPage)
            hits.push_back({item.area, item.target});
        if (item.active)
            fillAndStrokeThemed(g, item.area.toFloat(), std::min(13.0f, Theme::smallRadius), ThemeColour::accentWash,
                                ThemeColour::accent);
        const auto colour = item.active               ? ThemeColour::accent
                            : item.target == noPage ? ThemeColour::textMuted
                                                    : ThemeColour::text;
        paintText(g, item.text, type::buttonSmall, colour, item.area, juce::Justification::centred);
    }
}

void RankedPainter::paintScrollbar(juce::Graphics& g, const RankedPaintView& view, int rowCount)
{
    const auto geo = scroller.geometry();
    const auto& scroll = scroller.scroll;
    const int viewport = geo.scrollViewport();
    const auto thumb = scroll.thumb(leastThumb, rowCount, viewport);
    // A list that fits has no bar. Otherwise the bar shows while the mouse is inside, during a
    // drag, or until the deadline in barVisibleUntilMs, which must be measured on the same clock
    // as wallClockMs.
    if (!thumb.needed ||
        !(view.mouseInside || scroll.isDragging() || view.wallClockMs() < scroller.barVisibleUntilMs))
        return;

    const auto origin = static_cast<float>(geo.scrollOrigin());
    const auto w = static_cast<float>(geo.width);
    g.setColour(themeColour(ThemeColour::outline, trackAlpha));
    g.fillRoundedRectangle(w - 6.5f, origin + 3.0f, 3.0f, static_cast<float>(viewport) - 6.0f, 1.5f);
    g.setColour(themeColour(ThemeColour::outlineHover, thumbAlpha));
    g.fillRoundedRectangle(w - 8.0f, origin + thumb.top, 6.0f, thumb.height, 3.0f);
}

} // namespace bt6::ui::library
