#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::edit {

/// How much room the sample pane gets.
enum class PaneMode { Standard, Roomy, Wide };

/// Where the parts of the hit editor lie. Too little room shrinks them, down to nothing.
struct PageLayout {
    struct Request {
        juce::Rectangle<int> bounds;
        bool compact = false; ///< For a short, wide room.
        bool hasPane = true;
        bool paneMapOpen = false;
        int hitBarWidth = 0;   ///< What the bar needs to sit in the header.
        int readoutsWidth = 0; ///< What the header needs beside it.
    };

    static PageLayout of(const Request&);

    PaneMode paneMode = PaneMode::Standard;
    bool inlineHitBar = false;
    juce::Rectangle<int> pane, paneCard, header, waveColumn, hitBar, rail;
};

} // namespace bt6::ui::edit
