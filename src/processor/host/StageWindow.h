#pragma once

#include <optional>

namespace bt6 {

/// How wide the editor opens on a display. Its height follows from the stage's proportions.
struct StageWindow {
    static constexpr int designWidth = 1480, designHeight = 920;
    static constexpr int narrowest = 1110, widest = 2220;

    struct Saved {
        std::optional<int> width;
        bool deliberate = false; ///< the user dragged the window to this width
    };

    int width = 0; ///< the answer; the rest says how it came about
    int requestedWidth = 0;
    int heightLimit = 0;
    int widthLimit = 0;
    int widthForHeight = 0;
    int fittedWidth = 0;
    bool areaKnown = false;
    bool deliberate = false;
    bool belowMinimum = false;
    bool displayTooSmall = false;
};

/// The area is what the display leaves for windows; 0 when unknown.
StageWindow computeStageWindow(StageWindow::Saved saved, int areaWidth, int areaHeight);

} // namespace bt6
