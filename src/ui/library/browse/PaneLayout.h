#pragma once

#include "ui/library/browse/Entry.h"

#include <juce_graphics/juce_graphics.h>

// The rectangles that the file browser paints and hit-tests alike. Pane coordinates unless a name says list ones.
namespace bt6::ui::library::browse {

inline constexpr int listTop = 72;
inline constexpr int headerStripHeight = 22; ///< Above the rows, in the full layout only.
inline constexpr int rowPitch = 28;
inline constexpr int rowHeight = 27;
inline constexpr int navButtonCount = 3; ///< A fourth, "Places", in the compact layout.

struct PaneZones {
    int innerWidth = 0;  ///< W: the pane's width less 12.
    int listHeight = 0;  ///< L: the pane's height less 78.
    juce::Rectangle<int> toolbar, crumbBar, sidebar, list;
};

PaneZones paneZones(int paneWidth, int paneHeight, bool compact);

/// Back, Forward, Up one folder and Places.
juce::Rectangle<int> navButtonBounds(int index);

/// The header strip's inset above the rows: 22, or 0 when compact.
int headerInset(bool compact);

/// The width of "0000-00-00 00:00" in the small type, plus 16.
int dateColumnWidth();

/// The columns of one row, in list coordinates. Empty rectangles for what the row does not show.
struct RowColumns {
    juce::Rectangle<int> icon, name, size, date, fourth, missing, chevron;
};

struct RowLayoutFlags {
    bool compact = false;
    bool matchColumn = false;
};

RowColumns rowColumns(const Entry&, int rowTop, int listWidth, RowLayoutFlags);

/// The header strip's cells at list y `top`; the fourth holds "TYPE" or "MATCH".
struct HeaderCells {
    juce::Rectangle<int> name, fourth, modified, size;
};

HeaderCells headerCells(int top, int listWidth);

/// The type pill's text, "WAV" for a .wav file; empty for folders.
juce::String typePillText(const Entry&);

} // namespace bt6::ui::library::browse
