#pragma once

#include "midi/NoteMap.h"
#include "ui/midiview/VeloSlider.h"
#include "ui/midiview/Viewport.h"
#include "ui/midiview/logic/GridDivision.h"
#include "ui/midiview/notes/NoteEditor.h"
#include "ui/midiview/roll/PlayheadFollow.h"
#include "ui/midiview/roll/PlayheadSmoother.h"
#include "ui/midiview/roll/QuantizeRun.h"
#include "ui/midiview/roll/RollGeometry.h"
#include "ui/midiview/roll/RollHost.h"
#include "ui/midiview/roll/RollInput.h"
#include "ui/midiview/roll/RollPainter.h"
#include "ui/midiview/roll/RollRows.h"
#include "ui/midiview/roll/RollState.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/B6Chip.h"
#include "ui/widgets/buttons/B6IconButton.h"
#include "ui/widgets/buttons/B6Toggle.h"
#include "ui/widgets/choices/B6DropChip.h"
#include "ui/widgets/choices/B6SegmentGroup.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6::ui::edit {
class EditViewModel;
} // namespace bt6::ui::edit

namespace bt6::ui::midiview {

/// A lane chip of the velocity lane, which picks the lanes whose stems it shows; -1 is "ALL".
class VelChip : public widgets::B6Chip {
public:
    VelChip(const juce::String& label, int lane);
    ~VelChip() override;

    /// With whether Shift was held.
    std::function<void(int lane, bool shift)> onPick;
    int chipLane;

    void clicked(const juce::ModifierKeys&) override;
};

/// The hits of the analysed track as MIDI notes, one row per drum lane, with articulation sub-rows for the hi-hat and
/// toms. It keeps no notes: it reads them from the hit-edit model through its note editor, and every change is one
/// undo step there. Its geometry, painter and input share its `RollState` and reach the rest of it through
/// `RollHost`. Message thread.
class PianoRoll : public juce::Component, private RollHost {
public:
    PianoRoll(juce::AudioProcessorValueTreeState&, edit::EditViewModel&);
    ~PianoRoll() override;

    /// @name Hooks, filled by the MIDI view; empty ones are not called.
    std::function<void(double bpm)> onTempoChange;
    std::function<void(int lane, int note)> onLaneNoteChange; ///< Also makes the lane labels clickable.
    std::function<void(int lane, int articulation, int note)> onArticulationNoteChange;
    std::function<void(int lane, float velocity, int articulation)> onAudition;
    std::function<void()> onViewChange;
    std::function<void(std::int64_t start, std::int64_t end, bool on)> onLoopChange;
    std::function<void(std::int64_t position)> onSeek;
    std::function<void(int division, std::function<void(std::optional<logic::QuantizeDiv>)> answer)> onQuantizeOptions;
    /// @}

    void setNoteMap(const midi::NoteMap&);
    void setTempo(logic::TempoInfo);
    void setPlayhead(std::int64_t position, bool playing, bool jump);
    void refreshNotes();
    void setShownLanes(const std::array<bool, 6>&);
    void setSingleDrum(bool);
    void rewindView(bool notify);
    void setTempoLabelShown(bool);
    void setPaused(bool);
    /// Records the velocity offsets' gestures.
    void setParamUndo(shell::ParamUndo*);

    /// Applies the hit editor's window: manual view on, the total re-derived.
    void applySharedWindow(double samplesPerPixel, std::int64_t start, std::int64_t total);

    const Viewport& viewport() const noexcept { return state.view; }
    /// Seams for tests: the notes and rows shown, and the editor that they drive.
    const std::vector<logic::Note>& shownNotes() const noexcept { return state.notes; }
    logic::NoteEditor& noteEditor() noexcept override { return editor; }
    const logic::NoteEditor& noteEditor() const noexcept override { return editor; }
    const std::vector<int>& rowLanes() const noexcept { return rollRows.lanes(); }
    bool isQuantizing() const noexcept override { return quantizer.isRunning(); }
    int tool() const noexcept { return state.currentTool; }

    /// The readout of the toolbar, for the selection or the hovered position.
    juce::String statusText() const { return painter.statusText(); }

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

    /// @name For the gestures, menus and painting.
    const RollGeometry& geometry() const noexcept override { return geo; }
    const RollRows& rows() const noexcept override { return rollRows; }
    bool canEdit() const override;
    bool timelineGrows() const;
    double backendRate() const override;
    /// @}

private:
    juce::Component& component() override { return *this; }
    const juce::Component& component() const override { return *this; }
    const RollInput& pointer() const override { return input; }
    const PlayheadSmoother& playheadShown() const override { return playhead; }
    QuantizeRun& quantizeRun() override { return quantizer; }
    int gridDivision() const override;
    bool snapsToGrid() const override { return snapToggle.getToggleState(); }
    float velocityOffset(int lane) const override;
    bool showsCapture() const override;
    bool editsLaneNotes() const override { return static_cast<bool>(onLaneNoteChange); }
    void toggleOpen(int lane) override;
    void viewChanged() override;
    void seek(std::int64_t position) override;
    void loopChanged(std::int64_t start, std::int64_t end, bool on) override;
    void laneNoteChanged(int lane, int note) override;
    void articulationNoteChanged(int lane, int articulation, int note) override;
    bool audition(int lane, float velocity, int articulation) override;
    bool askQuantizeOptions(int division, std::function<void(std::optional<logic::QuantizeDiv>)> answer) override;

    void rebuildRows();
    void rebuildVelChips();
    void layoutVelChips();
    void updateChipStates();
    void pickChip(int lane, bool shift);
    void placeSliders();
    void clampView() override;
    void setTool(int) override;
    void clearLoop() override;
    void zoomToFit() override;
    void zoomStep(int direction) override;
    void reprime() override;
    bool setViewport(const Viewport&);
    void repaintPlayheadSpan(std::int64_t from, std::int64_t to);
    void displayRefresh();
    void tempoTyped();
    void writeTempoLabel();

    void edited(const std::function<void()>& call) override;
    bool isSelected(edit::HitKey) const override;

    juce::AudioProcessorValueTreeState& params;
    edit::EditViewModel& model;
    logic::NoteEditor editor;
    RollState state;
    RollRows rollRows{state.noteMap};
    int velocityLaneHeight = 72;
    PlayheadSmoother playhead;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    bool paused = false, suppressRefresh = false;

    widgets::B6SegmentGroup toolGroup;
    juce::Label tempoLabel{"Standalone tempo"};
    widgets::B6Toggle snapToggle{"Snap to grid"};
    widgets::B6DropChip gridChip{"Grid division"};
    widgets::B6Button quantizeButton{"QUANTIZE", widgets::B6Button::Variant::Raised};
    QuantizeRun quantizer{editor, *this, quantizeButton};
    widgets::B6Button fitButton{"FIT", widgets::B6Button::Variant::Raised};
    widgets::B6IconButton zoomOutButton{widgets::Icon::ZoomOut, "Zoom out"};
    widgets::B6IconButton zoomInButton{widgets::Icon::ZoomIn, "Zoom in"};
    std::array<std::unique_ptr<VeloSlider>, 6> sliders;
    std::vector<std::unique_ptr<VelChip>> velChips;
    RollGeometry geo{*this, state};
    RollPainter painter{*this, state};
    RollInput input{*this, state};

    JUCE_DECLARE_WEAK_REFERENCEABLE(PianoRoll)
};

} // namespace bt6::ui::midiview
