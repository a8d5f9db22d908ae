#pragma once

#include "ui/library/browse/Entry.h"
#include "ui/library/browse/ListScroll.h"
#include "ui/library/browse/PaneLayout.h"
#include "ui/library/browse/RowTag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Painting the file browser's list: rows, header strip, empty state and scroll bar, in list coordinates.
namespace bt6::ui::library::browse {

/// "1023 B", "2 KB", "1.0 MB", "5.0 GB".
juce::String sizeText(std::int64_t bytes);

/// Local time as "2026-12-28 15:40".
juce::String dateText(std::int64_t msSince1970);

/// How one row shows.
struct RowLook {
    bool selected = false;
    bool hovered = false;
    RowLayoutFlags layout;
    std::optional<int> matchPercent; ///< For the MATCH column; none shows "—".
    std::optional<UpdateTag> tag;
};

/// The name's rectangle and the update tag's, which takes room only when the name keeps enough.
NameAndTag nameAndTag(const Entry&, juce::Rectangle<int> nameArea, const std::optional<UpdateTag>&);

/// The colour the name of a row is written in.
juce::Colour nameColour(const Entry&, bool selected);

void paintRow(juce::Graphics&, const Entry&, int rowTop, int listWidth, const RowLook&);

/// "NAME", "TYPE" or "MATCH", "MODIFIED" and "SIZE", the current key's with its arrow.
void paintHeaderStrip(juce::Graphics&, int top, int listWidth, SortKey, bool ascending, bool matchColumn);

void paintScrollBar(juce::Graphics&, int listWidth, int visibleHeight, const ScrollThumb&);

/// The folder glyph in its box.
void paintFolderGlyph(juce::Graphics&, juce::Rectangle<float> box);

} // namespace bt6::ui::library::browse
