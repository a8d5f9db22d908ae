#pragma once

#include "ui/library/browse/Crumbs.h"
#include "ui/library/browse/Places.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Painting the file browser's chrome: toolbar, pills, breadcrumb bar and places sidebar, in pane coordinates.
namespace bt6::ui::library::browse {

void drawGlyph(juce::Graphics&, Glyph, juce::Rectangle<float> box);

/// The text's width in the button type, plus 28.
int pillWidth(const juce::String& text);
void paintPill(juce::Graphics&, juce::Rectangle<int> box, const juce::String& text);

juce::String importPillText();
juce::String sortPillText(bool ascending);
juce::Rectangle<int> importPillBounds(int innerWidth);
juce::Rectangle<int> sortPillBounds(int innerWidth, bool importShown, bool ascending);

struct ToolbarLook {
    int innerWidth = 0;
    bool compact = false;
    bool backEnabled = false, forwardEnabled = false, upEnabled = false;
    int hoverButton = -1;
    bool importShown = false;
    bool ascending = true;
};

void paintToolbar(juce::Graphics&, const ToolbarLook&);

void paintCrumbBar(juce::Graphics&, juce::Rectangle<int> bar, const std::vector<CrumbBox>&, int hoverCrumb);

/// The sidebar row under pane y, or -1 above the first.
int placeRowAt(int y);

/// Whether the row shows as the place the list shows.
bool isCurrentPlace(const PlaceEntry&, bool favoritesMode, const juce::String& currentFolder);

void paintPlaces(juce::Graphics&, const std::vector<PlaceEntry>&, bool favoritesMode, const juce::String& currentFolder,
                 int listHeight);

} // namespace bt6::ui::library::browse
