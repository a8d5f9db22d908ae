#pragma once

#include "midi/NoteMap.h"
#include "ui/midiview/MidiDragChip.h"
#include "ui/midiview/MidiViewBoxes.h"
#include "ui/midiview/MidiViewHooks.h"
#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/roll/PianoRoll.h"
#include "ui/widgets/services/B6VizService.h"
#include "ui/widgets/undo/ParamUndo.h"

#include <atomic>

namespace bt6::ui::midiview {

/// The MIDI page: the note map's NOTE MAP, INPUT and OUTPUT boxes beside the piano roll. It keeps nothing that
/// outlives it: the note map lives in the processor behind the hooks, the notes in the hit-edit model, the input
/// options in the parameters. Message thread.
class MidiView : public juce::Component,
                 public juce::TooltipClient,
                 public viz::B6VizService::Client,
                 public juce::AudioProcessorValueTreeState::Listener {
public:
    using Hooks = MidiViewHooks;

    using Row = NoteMapBoxRow;

    MidiView(juce::AudioProcessorValueTreeState&, viz::B6VizService&, edit::EditViewModel&);
    ~MidiView() override;

    /// Whether the transport has just jumped; the playhead then snaps.
    std::function<bool()> playheadJumped;

    void setHooks(const Hooks&);
    void refreshFromModel();
    void openTriggerRanges(int lane);
    /// For a host that lets the plug-in move its playback and cycle (an ARA playback controller); without one the
    /// roll's ruler moves nothing.
    void setOnSeek(std::function<void(std::int64_t)>);
    void setOnLoopChange(std::function<void(std::int64_t, std::int64_t, bool)>);
    void rewindRoll(bool notify);
    bool kitModeActive() const;
    int effectiveLane() const;

    /// Any thread. Lays the page out again at the next tick.
    void parameterChanged(const juce::String&, float) override;

    /// Set by the workspace, which then refreshes.
    int fallbackLane = 1;
    void setCompactLayout(bool);
    void setPaused(bool);

    PianoRoll& pianoRoll() noexcept { return roll; }
    /// Seams for tests: the parts that they drive and the layout that they check.
    MidiDragChip& dragChip() noexcept { return chip; }
    const std::vector<Row>& noteMapRows() const noexcept { return rows; }
    juce::Rectangle<int> noteMapBox() const noexcept { return noteMapArea; }

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;
    void vizTick(double) override;
    bool vizActive() const override;

private:
    friend class MidiViewBoxes;

    struct InputTuple {
        bool kit = false;
        int lane = -1;
        bool hatAuto = false;
        bool tomAuto = false;

        bool operator==(const InputTuple&) const = default;
    };
    struct Flash {
        int eventId = 0;
        double seenMs = 0.0;
        int articulation = -1;
    };

    bool canEditMap() const;
    /// The stored map, or a default one without a store.
    midi::NoteMapState noteMapState() const;
    bool hasHits() const;
    void storeEdit(const std::function<void(midi::NoteMapState&)>& change);
    void applyPreset(int index);
    void showNoteMenu(int lane, int articulation, int x);
    void applyNoteMenuResult(int lane, int result, int articulation);
    juce::File provideClipFile();
    void updateClipState();
    void pushTimeInfo();
    void updateAutoToggle(widgets::B6Toggle&, int lane);
    InputTuple currentTuple(const midi::NoteMap&) const;
    float flashLevel(int lane) const;
    double backendRate() const;


    juce::AudioProcessorValueTreeState& params;
    viz::B6VizService& ticker;
    edit::EditViewModel& model;
    Hooks hooks;
    shell::ParamUndo paramUndo;
    midi::NoteMap noteMap;
    InputTuple laidOut;
    int tickCount = 0;
    unsigned notesRevision = 0, clipRevision = 0;

    widgets::B6SegmentGroup presetGroup;
    widgets::B6SegmentGroup clipGroup;
    widgets::B6Toggle hatCcToggle{"Hi-hat openness CC4"};
    widgets::B6Toggle triggerToggle{"Trigger from MIDI"};
    widgets::B6Toggle portToggle{"Virtual MIDI port"};
    widgets::B6Toggle hatAutoToggle{"Hi-hat auto articulation"};
    widgets::B6Toggle tomAutoToggle{"Toms auto articulation"};
    widgets::B6DropChip channelChip{"MIDI channel"};
    std::unique_ptr<juce::ParameterAttachment> triggerAttachment, channelAttachment;
    MidiDragChip chip;
    PianoRoll roll;
    MidiViewBoxes boxes{*this};

    juce::Rectangle<int> noteMapArea, inputArea, outputArea, rowsArea, opennessLine;
    std::vector<Row> rows;
    std::array<juce::Rectangle<int>, 2> inputRows, outputRows;
    int hoveredRangesLane = -1;
    std::array<Flash, 2> flashes;
    bool flashing = false;
    bool compactLayout = false;
    bool paused = false;
    std::atomic<bool> modeChanged{false};

    JUCE_DECLARE_WEAK_REFERENCEABLE(MidiView)
};

} // namespace bt6::ui::midiview
