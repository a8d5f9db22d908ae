#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::mix {

/// Where the strips of a console lie, in its own coordinates, and how it is scaled into its viewport.
struct ConsoleLayout {
    struct Request {
        int viewWidth = 1, viewHeight = 1;
        int laneStrips = 1; ///< The master strip comes on top of these.
        int contentHeight = 1;
        bool compact = false;
    };

    explicit ConsoleLayout(const Request&);

    /// The master strip follows the last lane's.
    juce::Rectangle<int> strip(int index) const;

    float scale = 1.0f;
    juce::Rectangle<int> bounds;
    /// In the viewport's coordinates; more than its width when the console scrolls.
    int scrollWidth = 0;

private:
    juce::Rectangle<int> firstStrip;
};

} // namespace bt6::ui::mix
