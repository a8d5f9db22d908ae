#pragma once

#include "ui/editor/EditorContext.h"
#include "ui/editor/edit/HitSampleChoice.h"
#include "ui/editor/edit/audition/HitAudition.h"
#include "ui/editor/edit/backend/SessionAccess.h"
#include "ui/editor/edit/undo/NoteMapUndo.h"

namespace bt6::ui::edit {
class EditView;
class SessionBackend;
enum class FillTrigger : std::uint8_t;
} // namespace bt6::ui::edit

namespace bt6::ui::editor {

/// Ties the hit editor to the processor.
class HitEditorWiring final : public ViewWiring, private DropSurface {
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
    void wireTransport();
    void wireSets();
    void fillZones(int lane, edit::FillTrigger trigger);
    void followBackendRevisions();
    void followPanelState(bool sessionRestored);
    juce::String analysisStatusText() const;

    int laneAt(juce::Point<int> point) const override;
    int rowAt(juce::Point<int> point) const override;
    void highlightLane(int lane) override;
    void highlightRow(int lane, int row) override;
    void clearDropHighlight() override;
    void dropOnRow(int lane, int row, const std::string& setPath) override;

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
