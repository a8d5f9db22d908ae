#pragma once

#include "params/InputMode.h"
#include "ui/shell/frame/BrandLabel.h"
#include "ui/shell/frame/FileChrome.h"
#include "ui/widgets/choices/B6SegmentGroup.h"
#include "ui/widgets/undo/ParamUndo.h"

namespace bt6::ui::shell {

inline constexpr const char* inputModeParameterId = "input.mode";

/// The top band of the frame: the word mark, the input-mode switch, undo, redo, settings and the latency. The standalone
/// program adds its file controls; the compact layout adds the host's track name and makes room for the view tabs.
class TitleBar : public TitledComponent, private juce::ChangeListener {
public:
    /// Takes over the undo host's `onChanged`.
    TitleBar(juce::AudioProcessorValueTreeState&, UndoHost&);
    ~TitleBar() override;

    /// Moves the switch without touching the parameter.
    void showInputMode(params::InputMode);

    void setLatencyMs(int);
    const juce::String& latencyText() const noexcept { return latency; }

    void setTrackName(const juce::String&);
    const juce::String& trackNameText() const noexcept { return trackName; }
    void setCompact(bool);

    /// Where the shell puts the view bar in the compact layout. It moves with the track name.
    juce::Rectangle<int> viewBarSlot() const noexcept { return tabsArea; }

    /// Adds the file controls, once.
    void armFileChrome();
    /// While an export runs, the mode switch, undo and redo are off as well: the file holds what was set when it began.
    void setTransport(const FileTransport&);

    /// Space plays and stops, Return goes to the start. True when the key did so.
    bool handleTransportKey(const juce::KeyPress&);

    void paint(juce::Graphics&) override;
    void resized() override;

    std::function<void()> onSettings;
    std::function<void()> onInputModePicked; ///< Before the parameter changes.
    std::function<void()> onLoadAudio, onExport, onReturnToZero, onPlay;

    widgets::B6IconButton undoButton{widgets::Icon::Undo, "Undo"};
    widgets::B6IconButton redoButton{widgets::Icon::Redo, "Redo"};
    widgets::B6IconButton settingsButton{widgets::Icon::Gear, "Settings"};

private:
    void pickInputMode(int index);
    void refreshHistoryButtons();
    void changeListenerCallback(juce::ChangeBroadcaster*) override { refreshHistoryButtons(); }
    void layOutCompact(juce::Rectangle<int> rest);
    void paintTrackChip(juce::Graphics&) const;

    UndoHost& undoHost;
    ParamUndo paramUndo;
    juce::UndoManager* watchedManager = nullptr;

    BrandLabel brand;
    widgets::B6SegmentGroup inputModeGroup{{"LIVE", "DRUM", "KIT"}, widgets::B6SegmentGroup::Style::Standard, "Input mode"};
    std::unique_ptr<FileChrome> fileChrome;
    FileTransport transport;

    bool compact = false;
    juce::String latency, trackName;
    juce::Rectangle<int> latencyArea, trackChip, tabsArea;
};

} // namespace bt6::ui::shell
