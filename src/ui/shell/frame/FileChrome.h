#pragma once

#include "ui/widgets/buttons/B6IconButton.h"

#include <array>

namespace bt6::ui::shell {

/// The state of the standalone program's audio file.
struct FileTransport {
    bool shown = false; ///< The program has file controls at all.
    bool fileLoaded = false;
    bool exportReady = false;
    bool analyzing = false;
    bool exporting = false;
    bool playing = false;

    bool operator==(const FileTransport&) const = default;
};

/// The slots are load, export, return to zero and play. One with a caption is as wide as its longest needs.
int fileChromeSlotWidth(int slot);
juce::Rectangle<int> fileChromeSlotBounds(int slot);

/// The standalone program's four file controls in the title bar.
struct FileChrome {
    /// In slot order.
    std::array<widgets::B6IconButton*, 4> buttons() { return {&loadButton, &exportButton, &returnButton, &playButton}; }

    /// Sets the captions and icons, and enables what can be used.
    void show(const FileTransport&);

    widgets::B6IconButton loadButton{widgets::Icon::Load, "Load audio file"};
    widgets::B6IconButton exportButton{widgets::Icon::Export, "Export"};
    widgets::B6IconButton returnButton{widgets::Icon::ReturnToStart, "Return to zero"};
    widgets::B6IconButton playButton{widgets::Icon::Play, "Play"};
};

} // namespace bt6::ui::shell
