#pragma once

#include "ui/qubedit/sample/SampleEditRendering.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/B6IconButton.h"
#include "ui/widgets/choices/B6SegmentGroup.h"
#include "ui/widgets/sliders/B6HSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace bt6::ui::qubedit {

class OverlayPrompts;

/// What the sample editor is given: one sample's whole audio, its trim, and the hooks back to the set editor.
struct SampleEditorDeps {
    struct Playhead {
        bool active = false;
        std::uint32_t position = 0; ///< frames played, at the player's rate
        std::uint32_t length = 0;   ///< frames of the sound being played, at the player's rate
    };

    std::string name;
    std::string bandName;
    juce::uint32 accentColour = 0xFFFFFFFF; ///< ARGB
    std::vector<float> audio;               ///< interleaved, untrimmed
    std::int32_t numChannels = 1;
    std::int32_t sampleRate = 44100;
    std::int32_t bitsPerSample = 16; ///< shown only
    std::int64_t trimStart = 0;
    std::int64_t trimEnd = 0; ///< exclusive; below 1 means to the end
    double playerRate = 44100.0;
    std::function<void(std::span<const float> samples, int numChannels, int sampleRate)> play;
    std::function<void()> stop;
    std::function<Playhead()> playhead;
    /// Hands the edit to the set: an empty `audio` means that only the trim changed. False when nothing was applied;
    /// `reason` then says why the set refused it, and stays empty when there was nothing to change.
    std::function<bool(std::vector<float> audio, int numChannels, int sampleRate, std::int64_t trimStart,
                       std::int64_t trimEnd, std::string& reason)>
        apply;
    std::function<void()> close;
    /// Where the editor asks and tells; null asks through alert windows over the editor.
    OverlayPrompts* prompts = nullptr;
    /// Milliseconds of a steady clock; empty uses the system's.
    std::function<double()> clockMs;
};

/// Edits the audio of one sample without touching it: the unedited audio and a small edit state make everything it
/// shows and plays, and "Apply" hands the rendered result to the set in one step. Its own undo history holds each
/// change of the state. Message thread.
class SampleEditor : public juce::Component, private juce::Timer {
public:
    using State = SampleEditState;

    class Wave;
    class Overview;

    /// Every installed state, by the editor's own undo history.
    class StateAction : public juce::UndoableAction {
    public:
        StateAction(SampleEditor& editor, State before, State after);
        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override { return 1; }

    private:
        juce::Component::SafePointer<SampleEditor> editor;
        State before, after;
    };

    static constexpr double openingThresholdDb = -60.0;
    static constexpr int timerMs = 33;

    explicit SampleEditor(SampleEditorDeps deps);
    ~SampleEditor() override;

    void requestClose();
    /// Renders the edit and hands it to the set. True when the editor may close: the set took it, or there was
    /// nothing to change; a refusal keeps the editor open and says why.
    bool applyEdit();
    /// The one door of every undoable change: normalised, and no step when nothing changes.
    void commitState(State next, const char* stepName);
    void startPlayback();
    void stopPlayback();
    void setView(double start, double length);
    void zoomAbout(double factor, double anchorFrame);
    void zoomToTrim();
    std::int64_t findZeroCrossing(std::int64_t frame, std::int64_t radius) const;
    void refreshReadouts();
    void repaintViews();
    void showProcessMenu();
    /// The PROCESS menu's answer: 1 reverse, 2 DC removal, 3 swap, 4 mono; 0 does nothing.
    void processMenuChosen(int result);
    void autoTrim();
    void trimSilence();

    /// The history that the shell's undo and redo act on while the editor is open.
    juce::UndoManager& undoHistory() { return history; }

    const State& state() const { return current; }
    const State& baseline() const { return applied; }
    /// Sets the state live, without an undo step, normalised; for drags.
    void setLiveState(State next);
    AudioView audioView() const;
    const DcOffsets& cachedOffsets() const { return offsets; }
    std::int64_t frameCount() const { return frames; }
    double viewStart() const { return shownStart; }
    double viewLength() const { return shownLength; }
    bool isPlaying() const { return playing; }
    bool snaps() const { return snap; }
    std::int64_t playheadPosition() const { return playheadFrame; }
    void setLastHandle(int handle) { lastHandle = handle; }
    juce::Colour accent() const { return juce::Colour(deps.accentColour); }
    /// The gain of the current state, with normalisation.
    double currentGain() const;

    juce::String statisticsText() const { return statistics.getText(); }
    juce::String formatText() const { return format.getText(); }

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override { visibilityChanged(); }

private:
    void timerCallback() override;
    bool install(const State& next);
    void togglePlayback();
    void setLoop(bool on);
    void setPlayAll(bool on);
    void nudge(std::int64_t frames);
    bool trimAtPlayhead(bool atStart);
    void typedFade(juce::Label& field, bool fadeIn);
    void typedGain();
    void typedThreshold();
    void closeNow();
    void askToApply();
    void editRefused(const std::string& reason);
    OverlayPrompts& prompter();
    double now() const;
    int waveWidth() const;
    void setupField(juce::Label& field, const char* tooltip);
    void setupCaption(juce::Label& caption);

    SampleEditorDeps deps;
    std::int64_t frames = 0;
    float peakOfAll = 0.0f;
    State current;
    State applied;
    State dragSnapshot;
    DcOffsets offsets{};
    int lastHandle = 0;
    bool snap = true;
    bool playAll = false;
    double thresholdDb = openingThresholdDb;
    juce::UndoManager history{30000, 200};
    double shownStart = 0.0;
    double shownLength = 1.0;
    bool playing = false;
    bool loop = false;
    double playStartMs = 0.0;
    double lastSpaceMs = -1e9;
    std::int64_t playheadFrame = -1;
    std::unique_ptr<OverlayPrompts> ownPrompts;

    juce::Label title, name, format;
    widgets::B6Button done{"DONE", widgets::B6Button::Variant::Primary};
    widgets::B6IconButton closeIcon{widgets::Icon::Close, "Close"};
    widgets::B6IconButton playIcon{widgets::Icon::Play, "Play"};
    widgets::B6IconButton stopIcon{widgets::Icon::Stop, "Stop"};
    widgets::B6Button loopButton{"LOOP"}, allButton{"ALL"}, autoTrimButton{"AUTO-TRIM"},
        trimSilenceButton{"TRIM SILENCE"}, snapButton{"SNAP"}, normalizeButton{"NORMALIZE"};
    widgets::B6Button processButton;
    juce::Label thresholdCaption, thresholdField, fadeInCaption, fadeInField, fadeOutCaption, fadeOutField,
        shapeCaption, gainCaption, gainField;
    widgets::B6SegmentGroup shape;
    widgets::B6HSlider gainSlider{"Gain", widgets::B6HSlider::FillStyle::bipolar};
    widgets::B6IconButton zoomOut{widgets::Icon::ZoomOut, "Zoom out"};
    widgets::B6IconButton zoomIn{widgets::Icon::ZoomIn, "Zoom in"};
    widgets::B6Button fit{"FIT"}, trim{"TRIM"};
    std::unique_ptr<Overview> overview;
    std::unique_ptr<Wave> wave;
    juce::Label statistics, help;
};

} // namespace bt6::ui::qubedit
