#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::library {

struct QubEntry;

/// The card that names the dot under the pointer.
struct HoverCard {
    juce::Rectangle<float> card;
    juce::Rectangle<int> nameArea, detailArea;
    juce::String name;
    juce::Font nameFont{juce::FontOptions{}};
    int nameWidth = 0; ///< The name's whole width, which its area may cut.
    bool unclassified = false;
    juce::String detail;
    juce::Font detailFont{juce::FontOptions{}};
    bool valid = false;
    int iconLane = -1; ///< The lane whose drum icon the card shows.

    /// The name is cut: its width exceeds its area by more than half a pixel.
    bool nameIsCut() const noexcept;
};

/// The second text of a community dot's card.
juce::String communityCardDetail(const QubEntry&);

/// Lays out the card of a library entry (`community` false) or a community set whose dot lies at `dot` in a pane
/// of the given size.
HoverCard layoutHoverCard(const QubEntry&, int lane, bool community, juce::Point<float> dot, int paneWidth,
                          int paneHeight);

/// Draws the card: a rounded box, the drum icon, the name and the detail.
void paintHoverCard(juce::Graphics&, const HoverCard&);

} // namespace bt6::ui::library
