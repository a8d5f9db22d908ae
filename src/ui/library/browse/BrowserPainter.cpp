/*
 * Paints the file browser from a view handed in for each call and keeps no state of its own. The
 * frame goes down first, then the toolbar, the crumbs, the places if the layout is not compact,
 * and the list. The list is drawn under its own clip and origin, which are restored afterwards,
 * and only rows near the visible range are visited.
 */
#include "ui/library/browse/BrowserPainter.h"

#include "core/Utf8.h"
#include "ui/library/browse/ChromePainter.h"
#include "ui/library/browse/PaneLayout.h"
#include "ui/library/browse/RowPainter.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::library::browse {

void BrowserPainter::paint(juce::Graphics& g, const BrowserPaintView& view)
{
    const auto& shared = view.shared;
    // The zones depend on width and height alone, so the bounds are expected to start at 0, 0.
    const auto zones = paneZones(view.bounds.getWidth(), view.bounds.getHeight(), view.compact);
    if (!view.frameless)
        fillAndStrokeThemed(g, view.bounds.toFloat(), Theme::cardRadius, ThemeColour::backgroundAlt,
                            ThemeColour::outline);
    // Favourites mode has no folder to go up from, so Up and Forward are off, while Back stays on
    // even with an empty history.
    paintToolbar(g, {.innerWidth = zones.innerWidth,
                     .compact = view.compact,
                     .backEnabled = view.favoritesMode || !shared.folders.backStack.empty(),
                     .forwardEnabled = !view.favoritesMode && !shared.folders.forwardStack.empty(),
                     .upEnabled = !view.favoritesMode && shared.folder != "/",
                     .hoverButton = view.hover.navButton,
                     .importShown = view.importShown,
                     .ascending = shared.listing.ascending});
    paintCrumbBar(g, zones.crumbBar, view.crumbs, view.hover.crumb);
    if (!view.compact)
        paintPlaces(g, view.places, view.favoritesMode, shared.folder, zones.listHeight);
    paintList(g, view);
}

void BrowserPainter::paintList(juce::Graphics& g, const BrowserPaintView& view)
{
    const auto& shared = view.shared;
    const auto& scroll = view.scroll;
    const auto& listed = view.listed;
    const auto zones = paneZones(view.bounds.getWidth(), view.bounds.getHeight(), view.compact);
    const int width = zones.list.getWidth(), height = zones.list.getHeight(), scrollY = scroll.scrollY;
    const juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(zones.list);
    // Clips to the inside of the card, one pixel in, so that rows at its rounded corners do not
    // cover the outline. This must precede the change of origin, as the path is in pane
    // coordinates.
    if (!view.frameless) {
        juce::Path outline;
        outline.addRoundedRectangle(view.bounds.toFloat().reduced(1.0f), Theme::cardRadius - 1.0f);
        g.reduceClipRegion(outline);
    }
    // From here on, 0, 0 is the top left corner of the list.
    g.setOrigin(zones.list.getPosition());

    // The header strip and its divider move with `scrollY`, so they scroll away with the rows.
    if (!view.compact) {
        paintHeaderStrip(g, 1 - scrollY, width, shared.listing.sortKey, shared.listing.ascending, view.matchColumn);
        g.setColour(themeColour(ThemeColour::divider));
        g.fillRect(6, 21 - scrollY, width - 12, 1);
    }

    const int count = static_cast<int>(listed.size());
    if (count == 0) {
        juce::String message;
        // "Searching…" shows only while an unfinished walk has found nothing; a search without a
        // walk counts as finished.
        if (shared.listing.searching())
            message = !shared.listing.walk || shared.listing.walk->isFinished() ? juce::String("No matches")
                                                                                : core::utf8("Searching…");
        else if (view.favoritesMode)
            message = "No favorites yet";
        else
            message = shared.folder.isNotEmpty() && juce::File(shared.folder).isDirectory()
                          ? "No folders or audio files here"
                          : "Folder not readable";
        paintText(g, message, type::bodySmall, ThemeColour::textMuted,
                  {0, headerInset(view.compact) + 10 - scrollY, width, 20}, juce::Justification::centred);
    }

    // With an inset of 22, rows of 20, a scroll of 62 and a height of 100, `first` is 40 / 20 = 2
    // and `last` is 2 + 5 + 2 = 9, so rows 2 to 8 are drawn. The extra 2 covers rows cut at the
    // top and bottom. The clamp handles a scroll smaller than the inset.
    const int first = std::clamp((scrollY - scroll.topInset) / scroll.rowHeight, 0, count);
    const int last = std::min(count, first + height / scroll.rowHeight + 2);
    for (int i = first; i < last; ++i) {
        const auto& row = listed[static_cast<std::size_t>(i)];
        RowLook look{.selected = shared.selected.contains(row.path),
                     .hovered = i == view.hover.row,
                     .layout = {view.compact, view.matchColumn},
                     .tag = view.updateTagFor(row)};
        if (view.matchColumn)
            look.matchPercent = view.matches.scoreFor(row.path);
        paintRow(g, row, scroll.topInset + i * scroll.rowHeight - scrollY, width, look);
    }

    // Painted last, so that the thumb lies over the rows.
    const auto thumb = scroll.thumb(leastThumbHeight, count, height);
    if (view.scrollBarShown)
        paintScrollBar(g, width, height, thumb);
}

} // namespace bt6::ui::library::browse
