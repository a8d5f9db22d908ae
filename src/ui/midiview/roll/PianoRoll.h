#pragma once

#include "midi/NoteMap.h"
#include "ui/midiview/VeloSlider.h"
#include "ui/midiview/Viewport.h"
#include "ui/midiview/logic/GridDivision.h"
#include "ui/midiview/notes/NoteEditor.h"
#include "ui/midiview/roll/PlayheadFollow.h"
#include "ui/midiview/roll/PlayheadSmoother.h"
#include "ui/midiview/roll/QuantizeRun.h"
#include "ui/midiview/roll/RollPainter.h"
#include "ui/midiview/roll/RollRows.h"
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

/// One mouse gesture of the piano roll, from press to release.
struct RollDrag {
    enum class Kind { None, Move, Resize, Lasso, VelocityDrag, VelocityDraw, Draw, Erase, ScrollBar, Ruler, Pan };

    float lastPanX = 0.0f;
    Kind kind = Kind::None;
    juce::Point<float> press;
    bool moved = false;
    bool copy = false;
    edit::HitKey anchorKey;
    std::int64_t anchorPosition = 0;
    std::int64_t anchorLength = 0;
    int anchorRow = 0;
    std::int64_t timeDelta = 0;
    int rowDelta = 0;
    int anchorLane = 0;
    int anchorArticulation = -1;
    float anchorVelocity = 0.0f;
    bool articulationDrag = false;
    int articulationDelta = 0;
    int auditionedArticulation = -1;
    std::int64_t lengthDelta = 0;
    std::vector<std::pair<edit::HitKey, float>> velocityEdits;
    int velocityStart = 0;
    std::int64_t rulerStart = 0;
    std::int64_t rulerEnd = 0;
    int drawLane = 0;
    std::int64_t drawStart = 0;
    std::int64_t drawLength = 0;
    std::vector<edit::HitKey> eraseKeys;
    std::int64_t scrollStartAtPress = 0;
};

/// The hits of the analysed track as MIDI notes, one row per drum lane, with articulation sub-rows for the hi-hat and
/// toms. It keeps no notes: it reads them from the hit-edit model through its note editor, and every change is one
/// undo step there. Message thread.
class PianoRoll : public juce::Component {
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

    const Viewport& viewport() const noexcept { return view; }
    /// Seams for tests: the notes and rows shown, and the editor that they drive.
    const std::vector<logic::Note>& shownNotes() const noexcept { return notes; }
    logic::NoteEditor& noteEditor() noexcept { return editor; }
    const std::vector<int>& rowLanes() const noexcept { return rollRows.lanes(); }
    bool isQuantizing() const noexcept { return quantizer.isRunning(); }
    int tool() const noexcept { return currentTool; }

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
    struct Layout {
        juce::Rectangle<int> toolbar, ruler, rulerHeader, keys, grid, velocityHeader, velocityLabel, velocityBody,
            scrollbar, status, snapCaption, bpmCaption;
    };
    struct LabelItem {
        juce::Rectangle<int> bounds;
        juce::String text;
        float textWidth = 0.0f;
        int tag = 255; ///< the sub-row, 254 for the notes of a closed articulated lane, 255 for the lane's note
    };
    enum class NotePart { Body, Resize };

    bool isArticulated(int lane) const noexcept { return rollRows.isArticulated(lane); }
    bool isExpanded(int lane) const noexcept { return rollRows.isExpanded(lane); }
    int unitsOf(int row) const noexcept { return rollRows.unitsOf(row); }
    int rowTop(int row) const noexcept { return rollRows.rowTop(row); }
    int rowHeight(int row) const noexcept { return rollRows.rowHeight(row); }
    int heightOfRows(int count) const noexcept { return rollRows.heightOfRows(count); }
    std::optional<int> rowAt(float y) const noexcept { return rollRows.rowAt(y); }
    std::optional<int> rowOfLane(int lane) const noexcept { return rollRows.rowOfLane(lane); }
    int articulationIndex(int lane, float analysis, int stored) const noexcept
    {
        return rollRows.articulationIndex(lane, analysis, stored);
    }
    int subRowCount(int lane) const noexcept { return rollRows.subRowCount(lane); }
    int subRowAt(int row, float y) const noexcept { return rollRows.subRowAt(row, y); }
    juce::Rectangle<float> bandOf(int row, int articulation) const noexcept
    {
        return rollRows.bandOf(row, articulation);
    }
    std::optional<std::pair<std::size_t, NotePart>> hitTestNote(juce::Point<float>) const;
    juce::Rectangle<float> noteRect(const logic::Note&) const;
    juce::Rectangle<float> displayRect(const logic::Note&) const;
    std::int64_t snapPosition(std::int64_t, const juce::ModifierKeys&) const;
    std::int64_t positionAtX(float x) const noexcept;
    float xOf(std::int64_t position) const noexcept;
    double gridStep() const;
    bool canEdit() const;
    bool timelineGrows() const;
    double backendRate() const;
    std::vector<LabelItem> labelItems(int row) const;
    juce::String laneLabel(int lane) const;
    float displayedVelocity(const logic::Note&) const;
    float laneOffset(int lane) const;
    bool velocityShows(const logic::Note&) const;
    /// @}

private:
    friend class RollPainter;

    void rebuildRows();
    void rebuildVelChips();
    void layoutVelChips();
    void updateChipStates();
    void pickChip(int lane, bool shift);
    void placeSliders();
    void clampView();
    void setTool(int);
    void clearLoop();
    void zoomToFit();
    void zoomStep(int direction);
    void reprime();
    bool setViewport(const Viewport&);
    void repaintPlayheadSpan(std::int64_t from, std::int64_t to);
    void displayRefresh();
    void tempoTyped();
    void writeTempoLabel();
    void openQuantizeOptions();
    void quantizeSelection(logic::QuantizeDiv);
    void stopQuantize();

    void pressScrollbar(float x);
    void pressKeyColumn(const juce::MouseEvent&);
    void pressGrid(const juce::MouseEvent&);
    void pressVelocity(juce::Point<float>);
    void dragVelocity(juce::Point<float>);
    void audition(int lane, float velocity, int articulation);
    void commitMove(const RollDrag&);
    void moveSelectionRows(int direction);
    bool canDragArticulation(int lane) const;
    void updateCursor(juce::Point<float>);
    void edited(const std::function<void()>& call);

    void showContextMenu(const juce::MouseEvent&);
    void showRulerMenu();
    void showNoteMenu(int lane, int selector, juce::Rectangle<int> target);

    std::int64_t displayPosition(const logic::Note&) const;
    int displayRow(const logic::Note&) const;
    std::int64_t displayLength(const logic::Note&) const;
    int displayArticulation(const logic::Note&) const;
    float displayVelocityRaw(const logic::Note&) const;
    bool isSelected(edit::HitKey) const;

    juce::AudioProcessorValueTreeState& params;
    edit::EditViewModel& model;
    logic::NoteEditor editor;
    logic::TempoInfo tempo;
    Viewport view;
    std::array<std::uint8_t, 6> laneNotes{36, 38, 42, 45, 51, 49};
    midi::NoteMap noteMap;
    RollRows rollRows{noteMap};
    std::array<bool, 6> velocityFilter{true, true, true, true, true, true};
    int velocityLaneHeight = 72;
    std::uint8_t rulerMode = 0;
    std::int64_t loopStart = 0, loopEnd = 0;
    bool loopOn = false;
    std::vector<logic::Note> notes;
    int currentTool = 0;
    RollDrag drag;
    juce::Point<float> hover;
    bool hovering = false;
    std::int64_t editCursor = -1;
    PlayheadSmoother playhead;
    FollowState follow;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    bool paused = false, manualView = false, singleDrum = false, suppressRefresh = false;

    widgets::B6SegmentGroup toolGroup;
    juce::Label tempoLabel{"Standalone tempo"};
    widgets::B6Toggle snapToggle{"Snap to grid"};
    widgets::B6DropChip gridChip{"Grid division"};
    int lastQuantizeDivision = 4;
    widgets::B6Button quantizeButton{"QUANTIZE", widgets::B6Button::Variant::Raised};
    QuantizeRun quantizer{editor, *this, quantizeButton};
    widgets::B6Button fitButton{"FIT", widgets::B6Button::Variant::Raised};
    widgets::B6IconButton zoomOutButton{widgets::Icon::ZoomOut, "Zoom out"};
    widgets::B6IconButton zoomInButton{widgets::Icon::ZoomIn, "Zoom in"};
    std::array<std::unique_ptr<VeloSlider>, 6> sliders;
    std::vector<std::unique_ptr<VelChip>> velChips;
    Layout layout;
    bool tempoLabelShown = false;
    double lastAuditionMs = 0.0;
    RollPainter painter{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE(PianoRoll)
};

} // namespace bt6::ui::midiview
