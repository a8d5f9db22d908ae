#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string_view>
#include <vector>

// Where the synth editor places its header row, its scope and spectrum and its eight cards. Any thread.
namespace bt6::ui::synthed::logic {

inline constexpr int cardCount = 8;
inline constexpr int morphCard = 7, blendCard = 6;
inline constexpr int designWidth = 1480, designHeight = 844;
/// From this width on the cards stand in one row at their actual size.
inline constexpr int adaptiveFromWidth = 1900;

struct SynthCardSpec {
    std::string_view title;
    std::string_view badge;
    juce::Rectangle<int> design; ///< In the 1480 x 844 design panel.
};

const std::array<SynthCardSpec, cardCount>& synthCardSpecs();

/// Inside a card of the given size.
struct CardRegions {
    juce::Rectangle<int> title, view, firstRow, secondRow, footer;
};

CardRegions cardRegions(int card, int width, int height);

/// The slot of one entry of a card's second row; entries of width 0 want the default 60.
juce::Rectangle<int> secondRowSlot(juce::Rectangle<int> row, const std::vector<int>& widths, int index);

inline constexpr int headerCount = 10;
using HeaderRects = std::array<juce::Rectangle<int>, headerCount>;

/// The accent dot, title, preset chooser, previous, next, A/B, copy-to, "SYNTH", switch and close, for a row of
/// `available` pixels.
HeaderRects headerRects(int available);

struct EditorLayout {
    HeaderRects header;
    juce::Rectangle<int> scope, spectrum;
    std::array<juce::Rectangle<int>, cardCount> cards;
    std::array<juce::Rectangle<int>, 4> chevrons;
};

/// One row of cards under a wide scope, for panels of `adaptiveFromWidth` and more.
EditorLayout adaptiveEditorLayout(int width, int height, bool morphShown);

/// The design rectangles scaled to the panel, for narrower panels.
EditorLayout designEditorLayout(int width, int height, bool morphShown);

/// The one that the panel's width asks for.
EditorLayout editorLayout(int width, int height, bool morphShown);

} // namespace bt6::ui::synthed::logic
