#pragma once

#include "ui/library/map/MapColours.h"
#include "ui/library/map/MapGeometry.h"

#include <array>
#include <vector>

namespace bt6::ui::library {

/// A flat snapshot of what the map's dot layer shows. Built on the message thread, then read-only, so a worker can
/// paint it while the model changes.
struct MapDotScene {
    struct Dot {
        double x = 0.0, y = 0.0; ///< Map space.
        int lane = 0;
        int rankKey = -1; ///< Greater is more similar; below 0 unranked.
        bool unclassified = false;
    };
    struct PlainDot {
        double x = 0.0, y = 0.0;
        int lane = 0;
    };

    int width = 0, height = 0;
    double zoom = 1.0, centreX = mapMiddleX, centreY = mapMiddleY;
    bool darkPalette = true;
    bool compact = false;
    bool groupColours = true; ///< Colour by drum group; else by similarity.
    bool colourSafe = false;
    bool hasSimilarity = false;
    juce::Colour background, muted, laneAccent;
    std::array<juce::Colour, 6> laneColours{};
    ContrastPair lanePair;
    std::array<ContrastPair, 6> lanePairs{};
    double focusX = mapMiddleX, focusY = mapMiddleY; ///< Ranks by distance are measured from here.
    std::vector<Dot> dots;                           ///< Rows of the current group.
    std::vector<PlainDot> otherDots;                 ///< Visible entries of the other groups.
    std::vector<PlainDot> communityDots;

    MapView view() const noexcept { return {width, height, zoom, centreX, centreY}; }

    /// Message thread. Fills the palette fields from the theme for the model's lane.
    void takePalette(int lane, bool groupColouring);
};

/// Each dot's rank fraction, 1 for the most similar and 0 for the least; -1 for dots without a rank.
std::vector<double> rankFractions(const MapDotScene&);

/// The fill of a dot of the current group with rank fraction t (-1 unranked).
juce::Colour dotColour(const MapDotScene&, const MapDotScene::Dot&, double t);

/// The fill of a dot of another group, and the ring colour of a community dot.
juce::Colour otherDotColour(const MapDotScene&, int lane);

/// The dot layer: other groups' dots, the current group's dots, then community rings. Any thread.
void paintDots(juce::Graphics&, const MapDotScene&);

} // namespace bt6::ui::library
