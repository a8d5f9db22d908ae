#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::edit {

/// What the card's articulation section offers.
enum class RouteMode {
    None,    ///< A lane whose hits are not classified.
    Manual,  ///< The hi-hat or the toms, playing one articulation.
    HatAuto, ///< The pedal ladder and three class rows.
    TomAuto, ///< Four class rows.
};

/// The vertical layout of the sample-set card: the top of each row, and the line that each slider runs along.
struct CardRows {
    static constexpr int absent = -1;
    static constexpr int margin = 14; ///< Left and right of everything.
    static constexpr int routeRowHeight = 20;

    struct Shape {
        RouteMode routeMode = RouteMode::None;
        bool speedShown = false;
        int insertAbove = 0; ///< Kept free above the articulation section.
        int insertBelow = 0;
    };

    static CardRows of(const Shape&);

    /// The full width of a class row.
    juce::Rectangle<int> routeRow(int row, int cardWidth) const
    {
        return {0, routeRowsTop + row * routeRowHeight, cardWidth, routeRowHeight};
    }

    int blendTop = 0, blendLine = 0;
    int originalSampleTop = 0;
    int articulationTop = 0, articulationHeight = 0, articulationLine = absent;
    int ribbonTop = absent;
    int routeRowsTop = absent, routeRowCount = 0;
    int articulationEnd = 0;
    int pitchTop = 0, pitchLine = 0;
    int speedTop = absent, speedLine = absent;
    int trackingTop = 0, trackingLine = 0;
    int levelMatchTop = 0;
    int roundRobinTop = 0;
    int stealthTop = 0;
    int totalHeight = 0;
};

} // namespace bt6::ui::edit
