#pragma once

#include "ui/library/browse/BrowserState.h"
#include "ui/library/browse/Crumbs.h"
#include "ui/library/browse/Entry.h"
#include "ui/library/browse/ListScroll.h"
#include "ui/library/browse/MatchScores.h"
#include "ui/library/browse/PaneInput.h"
#include "ui/library/browse/RowTag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace bt6::ui::library::browse {

/// What the file browser's painting reads of its pane.
struct BrowserPaintView {
    juce::Rectangle<int> bounds;
    bool compact = false, frameless = false, matchColumn = false, favoritesMode = false;
    bool importShown = false;
    bool scrollBarShown = false; ///< The pointer is over the pane, the thumb is dragged, or a scroll was recent.
    const TwinState& shared;
    const std::vector<Entry>& listed;
    const std::vector<PlaceEntry>& places;
    const std::vector<CrumbBox>& crumbs;
    const PaneHover& hover;
    const ListScroll& scroll;
    const MatchScores& matches;
    const std::function<std::optional<UpdateTag>(const Entry&)>& updateTagFor;
};

/// Paints the file browser: its frame, toolbar, breadcrumbs, the places of the full layout, and the list with its
/// header strip, the rows in view, the notice of an empty list and the scrollbar. Message thread.
struct BrowserPainter {
    static void paint(juce::Graphics&, const BrowserPaintView&);

private:
    static void paintList(juce::Graphics&, const BrowserPaintView&);
};

} // namespace bt6::ui::library::browse
