/*
 * Turns a snapshot of the file state into the look of the four file buttons, and computes where
 * each slot lies in the title bar. `show` derives the look from its argument and stores no
 * snapshot.
 */
#include "ui/shell/frame/FileChrome.h"

namespace bt6::ui::shell {
namespace {

void present(widgets::B6IconButton& button, bool enabled, const juce::String& tooltip, const juce::String& caption = {})
{
    button.setEnabled(enabled);
    button.setTooltip(tooltip);
    button.label = caption;
    button.repaint();
}

} // namespace

int fileChromeSlotWidth(int slot)
{
    const bool hasCaption = slot == 0 || slot == 1;
    return hasCaption ? 133 : 32;
}

juce::Rectangle<int> fileChromeSlotBounds(int slot)
{
    constexpr int firstX = 412, gap = 4;
    // Adds up the widths and gaps of the slots before: slot 2 starts at 412 + 137 + 137 = 686 and
    // slot 3 at 686 + 36 = 722.
    int x = firstX;
    for (int before = 0; before < slot; ++before)
        x += fileChromeSlotWidth(before) + gap;
    return {x, 12, fileChromeSlotWidth(slot), 32};
}

void FileChrome::show(const FileTransport& state)
{
    // An analysis blocks load and export, yet a loaded file can still be played. An export blocks
    // all four.
    const bool idle = !state.analyzing && !state.exporting;
    const bool playable = state.fileLoaded && !state.exporting;

    present(loadButton, idle, state.analyzing ? "Analyzing" : "Load audio file", state.analyzing ? "ANALYZING" : "LOAD");
    loadButton.setTitle(loadButton.getTooltip());
    present(exportButton, idle && state.fileLoaded && state.exportReady, state.exporting ? "Exporting" : "Export",
            state.exporting ? "EXPORTING" : "EXPORT");
    present(returnButton, playable, "Return to zero");
    present(playButton, playable, state.playing ? "Stop" : "Play");
    playButton.setIcon(state.playing ? widgets::Icon::Stop : widgets::Icon::Play);
}

} // namespace bt6::ui::shell
