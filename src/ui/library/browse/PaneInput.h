#pragma once

#include "ui/library/browse/Crumbs.h"
#include "ui/library/browse/ListScroll.h"
#include "ui/library/browse/PaneLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

// Which of the file browser's parts a pointer or a key is for. The pane's mouse and key handlers route by these
// and keep the operations; nothing here changes state. Message thread.
namespace bt6::ui::library::browse {

/// What the pane shows that hit testing depends on.
struct PaneView {
    PaneZones zones;
    bool compact = false;
    bool importShown = false; ///< The "Import" pill is on the toolbar.
    bool ascending = true;    ///< Which way the sort pill's arrow points, and so how wide the pill is.
    const std::vector<CrumbBox>* crumbs = nullptr;
    int placeCount = 0;
    int rowCount = 0;
    const ListScroll* scroll = nullptr;
    int visibleListHeight = 0;
};

/// The part of the pane under a point.
struct PaneTarget {
    enum class Part { none, navButton, importPill, sortPill, crumb, place, header, scrollBar, row, belowRows };
    Part part = Part::none;
    int index = -1;            ///< The nav button, crumb, place or row.
    int listX = 0;             ///< From the list's left edge, for the list's parts.
    int listY = 0;             ///< From the list's top, before scrolling.
    juce::Rectangle<int> pill; ///< The sort pill's bounds, for its menu.
};

/// The part that a press at `point` acts on.
PaneTarget pressTarget(juce::Point<int>, const PaneView&);

/// What a pointer resting at `point` lights up: a crumb, a nav button, a row; -1 for none of each.
struct PaneHover {
    int crumb = -1, navButton = -1, row = -1;

    bool operator==(const PaneHover&) const = default;
};

PaneHover hoverAt(juce::Point<int>, const PaneView&);

/// The crumb box under a point, or -1.
int crumbAt(const std::vector<CrumbBox>&, juce::Point<int>);

/// The pane's keys and what each asks for.
enum class KeyCommand { activateFocus, upOneFolder, focusUp, focusDown, page, selectAll, back, forward };

struct KeyRoute {
    KeyCommand command = KeyCommand::activateFocus;
    bool extend = false;          ///< Shift held while the focus steps: the selection grows.
    PageMove move = PageMove::up; ///< For `page`.
};

/// None for a key the pane leaves to its parents.
std::optional<KeyRoute> routeKey(const juce::KeyPress&);

} // namespace bt6::ui::library::browse
