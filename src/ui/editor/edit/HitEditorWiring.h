#pragma once

#include "sources/names/SoundOrder.h"
#include "ui/edit/EditViewHooks.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/edit/HitSampleChoice.h"
#include "ui/editor/edit/audition/HitAudition.h"
#include "ui/editor/edit/backend/SessionAccess.h"
#include "ui/editor/edit/undo/NoteMapUndo.h"

namespace bt6::ui::edit {
class EditView;
class SessionBackend;
enum class FillTrigger : std::uint8_t;
struct FillRequest;
} // namespace bt6::ui::edit

namespace bt6::ui::editor {

/// Ties the hit editor to the processor: it is what the editor asks of the note map, the lanes, the transport, the log
/// and the sets.
class HitEditorWiring final : public ViewWiring,
                              private DropSurface,
                              edit::NoteMapStore,
                              edit::LaneAudition,
                              edit::CaptureSource,
                              edit::TransportTiming,
                              edit::EditorDiagnostics,
                              edit::SetDrops,
                              edit::HitSamples {
public:
    explicit HitEditorWiring(EditorContext& shared);
    ~HitEditorWiring() override;

    void tick(bool sessionRestored) override;
    void laneLoaded(int lane) override;
    void laneReloaded(int lane) override;
    void laneReloadFailed(int lane) override;
    void returnToStart() override;
    bool isEditGestureInProgress() const override;

    /// The MIDI page edits the same hits and the same note map.
    edit::EditView& editView() noexcept { return view; }
    midiview::NoteMapUndo& noteMaps() noexcept { return noteMapUndo; }

    /// Fills the tom routes or the hi-hat ladder that the lane's panel leaves empty from its set, as the note map's
    /// automatic options ask, as one undo step. Other lanes keep what they have.
    void reapplyLaneEditPanel(int lane);

private:
    edit::SessionBackend& attachBackend();
    void wirePanels();
    void wireEngineFields();
    void fillZones(int lane, edit::FillTrigger trigger);
    /// The model fills unset tom routes; what it chose follows the splits, as the program's own choice does.
    std::optional<edit::tomqub::SoundOrder> fillTomRoutes(const edit::FillRequest&,
                                                          const std::array<float, 3>& splitsHz);
    void followBackendRevisions();
    void followPanelState(bool sessionRestored);
    juce::String analysisStatusText() const;

    int laneAt(juce::Point<int> point) const override;
    int rowAt(juce::Point<int> point) const override;
    void highlightLane(int lane) override;
    void highlightRow(int lane, int row) override;
    void clearDropHighlight() override;
    void dropOnRow(int lane, int row, const std::string& setPath) override;

    midi::NoteMapState noteMapState() const override;
    void setNoteMapState(const midi::NoteMapState&) override;

    bool previewHitsEnabled() override;
    void auditionHit(const edit::HitAuditionFacts&) override;
    midiview::LastArticulationInfo lastArticulation(int lane) override;

    edit::AnalysisStatus analysisStatus() override;
    bool hasCapturedAudio() override;
    std::optional<edit::StandaloneCaptureState> standaloneCaptureState() override;

    bool captureStartPending() override;
    std::int64_t playheadAgeMicros(std::int64_t position) override;
    std::int64_t transportStamp() override;

    void log(const juce::String& line) override;
    edit::logic::MessageLoad takeMessages() override;

    void pickRowQub(int lane, int row, const std::string& path, int articulation) override;
    void loadDragOnLane(int lane, const library::logic::QubDrag&) override;

    juce::String sampleLabel(int lane, int sampleNumber) override;
    void openSampleChooser() override;

    EditorContext& editor;
    editor::SessionAccess access{editor.processor};
    midiview::NoteMapUndo noteMapUndo{editor.shell.undoHost, access.loadout};
    edit::EditView& view;
    edit::SessionBackend& backend = attachBackend();
    editor::HitAudition audition;
    HitSampleChoice sampleChoice{editor, access, view};

    /// The map's and the peaks' generations, and the lanes' revision sum, as the model last heard of them.
    std::optional<std::array<std::uint64_t, 2>> sessionRevisions;
    std::optional<std::uint64_t> laneRevisions;
    std::optional<state::EditPanelState> shownPanels;
};

} // namespace bt6::ui::editor
