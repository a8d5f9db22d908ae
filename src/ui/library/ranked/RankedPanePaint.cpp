// The ranked list's painting. Only the rows in view, and two more, are painted.

#include "ui/library/ranked/RankedPane.h"
#include "ui/library/ranked/RankedRowTag.h"

#include "core/Utf8.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/RoundedClip.h"

namespace bt6::ui::library {
namespace {

constexpr float leastThumb = browse::leastThumbHeight;
// Out of 255: the track is about a quarter opaque, the thumb 60 percent.
constexpr std::uint8_t trackAlpha = 64, thumbAlpha = 153;
const char* const outsideSuffix = " is outside your library.";

} // namespace

void RankedPane::paint(juce::Graphics& g)
{
    // Comes first because it can change the offset from which the rows, the pager and the
    // scrollbar are all drawn.
    revealSelectionIfNeeded();
    const auto bounds = getLocalBounds().toFloat();
    if (!bare)
        fillAndStrokeThemed(g, bounds, Theme::cardRadius, ThemeColour::backgroundAlt, ThemeColour::outline);

    paintHeader(g);
    const auto rows = rankedRows();
    // The rows are fetched once and the offset fitted to their count, so the three parts below
    // agree with each other.
    clampScroll(static_cast<int>(rows.size()));
    paintRows(g, rows);
    if (embedded)
        paintPager(g, static_cast<int>(rows.size()));
    paintScrollbar(g, static_cast<int>(rows.size()));
    // Has to stay after `paintRows`: a waiting load may go ahead once this reports the highlight
    // as drawn.
    fence.painted();
}

// Draws one of three headers: the model's prompt, the notice about a set outside the library, or
// the title. A lasso overrules the first two, so that its count and its clearing cross stay
// visible.
void RankedPane::paintHeader(juce::Graphics& g)
{
    const int w = getWidth();
    const auto prompt = model.current.lasso.has_value() ? std::string{} : model.rankPrompt();
    if (!prompt.empty()) {
        paintText(g, utf8(prompt), type::note, ThemeColour::textMuted, {18, 0, w - 36, headerHeight},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
        return;
    }
    if (const auto outside = model.outsideLibraryName(); !outside.empty() && !model.current.lasso.has_value()) {
        paintOutsideNotice(g, utf8(outside));
        return;
    }

    const auto title = model.current.lasso.has_value()
                           ? utf8("LASSO · ") + juce::String(static_cast<int>(model.current.lasso->size()))
                           : juce::String("RANKED BY SIMILARITY");
    paintText(g, title, type::section, ThemeColour::textMuted, {18, 0, w - 60, headerHeight});
    if (model.current.lasso.has_value()) {
        g.setColour(themeColour(ThemeColour::accent));
        // The cross fills the same area that `mouseDown` tests for clearing the lasso.
        g.fillPath(glyphPath(GlyphKind::cross, geometry().lassoClearArea().toFloat(), type::body.size));
    }
}

// Name and suffix differ in colour, so they are two texts side by side that share the width
// between the 18 pixel margins. A name given 100 pixels puts the suffix at 118. Either one ends in
// an ellipsis when its share is too small.
void RankedPane::paintOutsideNotice(juce::Graphics& g, const juce::String& name)
{
    const juce::String suffix(outsideSuffix);
    const auto widths = outsideNoticeWidths(textWidthCeil(name, type::note), textWidthCeil(suffix, type::note),
                                                    getWidth() - 36);
    paintText(g, name, type::note, ThemeColour::textStrong, {18, 0, widths.name, headerHeight},
              juce::Justification::centredLeft, Overflow::Ellipsis);
    paintText(g, suffix, type::note, ThemeColour::textMuted, {18 + widths.name, 0, widths.suffix, headerHeight},
              juce::Justification::centredLeft, Overflow::Ellipsis);
}

void RankedPane::paintRows(juce::Graphics& g, const std::vector<int>& rows)
{
    const auto geo = geometry();
    const auto span = geo.paintedRows(scroll.scrollY, scroll.topInset, static_cast<int>(rows.size()));
    if (span.isEmpty())
        return;

    // The clip keeps rows that are partly scrolled out off the header and the pager. It is undone
    // on return, as both the pager and the scrollbar are painted afterwards.
    const juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(0, geo.listTop(), geo.width, geo.listHeight());
    const auto paintVisibleRows = [&] {
        for (int i = span.getStart(); i < span.getEnd(); ++i) {
            // Two numberings meet here: `i` is a position in the shown list, which the hover uses,
            // while `row` is the model's row, which the cursor uses. A row whose entry has gone is
            // left blank.
            const int row = rows[static_cast<std::size_t>(i)];
            if (const auto* entry = entryOfRow(row))
                paintRow(g, geo.rowAt(i, scroll.scrollY), *entry, row == model.current.cursor,
                         i == hoverRow && mouseInside);
        }
    };
    // With a panel of its own, the rows are also kept one pixel inside its outline, with the
    // corner radius reduced to match.
    if (bare)
        paintVisibleRows();
    else
        paint::paintInsideRounded(g, getLocalBounds().toFloat().reduced(1.0f), Theme::cardRadius - 1.0f,
                                  paintVisibleRows);
}

void RankedPane::paintRow(juce::Graphics& g, const RowColumns& columns, const QubEntry& entry, bool selected,
                          bool hovered)
{
    const auto row = columns.row.toFloat();
    const float radius = std::min(15.0f, Theme::cornerRadius);
    // A selected entry that is `storeOnly` gets no selection panel but can still show the hover
    // fill. For other entries selection wins over hover.
    if (selected && !entry.storeOnly) {
        fillAndStrokeThemed(g, row, radius, ThemeColour::raised, ThemeColour::outline);
    } else if (hovered) {
        g.setColour(themeColour(ThemeColour::raised));
        g.fillRoundedRectangle(row, radius);
    }

    g.setColour(themeColour(entry.favourite ? ThemeColour::danger : ThemeColour::textMuted));
    g.fillPath(glyphPath(GlyphKind::heart, columns.favourite.toFloat(), type::bodySmall.size));

    // A negative percent means there is no value and shows a dash; 0 is a real result and shows as
    // "0%".
    const auto percent = entry.similarityPercent < 0 ? utf8("—") : juce::String(entry.similarityPercent) + "%";
    paintText(g, percent, type::noteStrong, ThemeColour::textStrong, columns.percent,
              juce::Justification::centredRight);

    // The mouse code splits the column with the same call, so the tag can be pressed exactly where
    // it is drawn.
    const auto tagged = rowNameAndTag(model, entry, columns.name);
    if (!tagged.tag.isEmpty()) {
        // The half pixel inset puts the one pixel line on whole pixels. A tag 16 high becomes 15,
        // which gives round ends of radius 7.5 unless `pillRadius` is smaller.
        const auto tag = tagged.tag.toFloat().reduced(0.5f);
        g.setColour(themeColour(tagged.highlighted ? ThemeColour::outline : ThemeColour::accent));
        g.drawRoundedRectangle(tag, std::min(tag.getHeight() / 2.0f, Theme::pillRadius), 1.0f);
        paintText(g, tagged.text, type::caps, tagged.highlighted ? ThemeColour::text : ThemeColour::textStrong,
                  tagged.tag, juce::Justification::centred);
    }
    paintText(g, utf8(entry.name), type::body, ThemeColour::textStrong, tagged.name, juce::Justification::centredLeft,
              Overflow::Ellipsis);
}

// Lays the pager out afresh and rebuilds `pagerHits` along with it, so `mouseDown` needs no layout
// of its own. The boxes are therefore as old as the last paint.
void RankedPane::paintPager(juce::Graphics& g, int rowCount)
{
    const auto paging = Paging::of(rowCount, geometry().listHeight());
    const auto items = layOutPager(paging, currentPage(), getWidth(), getHeight());
    pagerHits.clear();
    for (const auto& item : items) {
        // An item without a target is drawn but takes no press.
        if (item.target != noPage)
            pagerHits.push_back({item.area, item.target});
        if (item.active)
            fillAndStrokeThemed(g, item.area.toFloat(), std::min(13.0f, Theme::smallRadius), ThemeColour::accentWash,
                                ThemeColour::accent);
        // The active item keeps the accent colour even when it has no target.
        const auto colour = item.active                     ? ThemeColour::accent
                            : item.target == noPage ? ThemeColour::textMuted
                                                            : ThemeColour::text;
        paintText(g, item.text, type::buttonSmall, colour, item.area, juce::Justification::centred);
    }
}

void RankedPane::paintScrollbar(juce::Graphics& g, int rowCount)
{
    const auto geo = geometry();
    const int viewport = geo.scrollViewport();
    const auto thumb = scroll.thumb(leastThumb, rowCount, viewport);
    // A list that fits has no scrollbar. Otherwise it shows while the pointer is inside, while the
    // thumb is held, and until the time set for it to vanish.
    if (!thumb.needed || !(mouseInside || scroll.isDragging() || wallClockMs() < scrollbarVisibleUntil))
        return;

    const auto origin = static_cast<float>(geo.scrollOrigin());
    const auto w = static_cast<float>(geo.width);
    g.setColour(themeColour(ThemeColour::outline, trackAlpha));
    g.fillRoundedRectangle(w - 6.5f, origin + 3.0f, 3.0f, static_cast<float>(viewport) - 6.0f, 1.5f);
    g.setColour(themeColour(ThemeColour::outlineHover, thumbAlpha));
    g.fillRoundedRectangle(w - 8.0f, origin + thumb.top, 6.0f, thumb.height, 3.0f);
}

} // namespace bt6::ui::library
