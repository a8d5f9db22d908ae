#pragma once

#include "ui/qubedit/QubEditDeps.h"
#include "ui/qubedit/area/BandArea.h"
#include "ui/qubedit/axis/SessionHitsAxis.h"
#include "ui/qubedit/detail/DetailStrip.h"
#include "ui/qubedit/flows/OverlayPrompts.h"
#include "ui/qubedit/flows/RoomReviewFlow.h"
#include "ui/qubedit/flows/AddFromAudio.h"
#include "ui/qubedit/flows/SampleEditing.h"
#include "ui/qubedit/flows/SaveFlow.h"
#include "ui/qubedit/flows/SetFlows.h"
#include "ui/qubedit/flows/SetMenus.h"
#include "ui/qubedit/flows/SnapshotScheduler.h"
#include "ui/qubedit/header/SetHeader.h"
#include "ui/qubedit/history/JuceQubHistorySink.h"
#include "ui/qubedit/logic/QubEditViewModel.h"
#include "ui/qubedit/logic/RoomReviewing.h"
#include "ui/qubedit/panels/LevelPanelToggle.h"
#include "ui/qubedit/sort/HitSort.h"
#include "ui/qubedit/strips/StripRow.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/B6IconButton.h"
#include "ui/widgets/choices/B6DropChip.h"
#include "ui/widgets/services/B6VizService.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::qubedit {

/// The sample-set editor over the editor window: a header with the set's name and counts, the room channel and
/// articulation strips with the drum type, the band area with its hits axis and scroll bars, the zoom row and the
/// detail strip. It owns the set's view model and its undo history; the bundle's hooks are its only road out.
/// The header, the strip row and the set's flows are collaborators that ask the editor through their owner interfaces.
/// Message thread.
class QubEditOverlay : public juce::Component,
                       public viz::B6VizService::Client,
                       private juce::ChangeListener,
                       private SetFlows::Owner,
                       private StripRow::Owner,
                       private SetHeader::Owner {
public:
    /// Without `prompts` it asks with alert windows above itself.
    explicit QubEditOverlay(QubEditDeps deps, std::unique_ptr<OverlayPrompts> prompts = nullptr);
    ~QubEditOverlay() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

    void vizTick(double clockSeconds) override;
    bool vizActive() const override;

    juce::UndoManager& undoManager() { return history.undoManager(); }
    /// The lane whose set the editor opened.
    int lane() const { return bundle.lane; }
    logic::QubEditViewModel& viewModel() { return view; }
    logic::QubEditModel& model() { return view.model; }

    /// Lays the sample editor over the set editor for one sample.
    void openSampleEditor(std::uint64_t uid) { sampleEditing->openSampleEditor(uid); }
    SampleEditor* sampleEditor() const { return sampleEditing->openEditor(); }

    /// ADD FROM AUDIO: live capture and audio files, also those dropped on the editor.
    AddFromAudio& addFromAudio() { return *adding; }
    /// Audio files dropped on the editor are added while a set is open and no sample is being edited.
    bool acceptsDrops() const;
    /// Adds the files in order as one undo step; the number of samples added.
    std::int32_t addDroppedFiles(const juce::StringArray& paths);
    /// The room channels' default levels: the strip row's levels button opens and closes the panel.
    void toggleLevelPanel() { levelPanel->toggle(); }
    ChannelLevelPanel* channelLevelPanel() const { return levelPanel->panel(); }

    /// "Match room samples": opened by SAVE while a room sample has no partner chosen.
    RoomReviewFlow& roomReview() { return *reviewing; }

    /// AUTO-SORT: the samples measured in the background and sorted into bands by attack strength.
    HitSort& autoSort() { return *sorting; }

    /// The refresh after an edit: the index, then the view or, when the bands changed, the whole structure.
    void postEditRefresh();
    void refreshView() override;
    void rebuildStructure();
    bool structureStillValid() const { return bands.structureStillValid(); }
    SnapshotScheduler* snapshotScheduler() { return snapshots.get(); }

    /// Starts an empty set, or opens the bundle's set again as at construction. Either forgets the undo history,
    /// whose steps name slots and indexes of the set they were made on.
    void startNewSet() { flows.startNewSet(); }
    void reopenFromBundle() { flows.reopenFromBundle(); }

    /// The header's flows. Each asks first when the set has unsaved edits; "Save" goes on only after a save that
    /// succeeded.
    void doNew() { flows.doNew(); }
    void doReset() { flows.doReset(); }
    void doClose() { flows.doClose(); }
    void doSave(std::function<void()> done);
    /// SHARE: the set goes out as it is saved, so one that is not saved as it stands is saved first.
    void doShare() { flows.doShare(); }
    /// The chip menu for `uid` at a screen point, and what its item `choice` does to `targets`.
    void showChipMenu(std::uint64_t uid, juce::Point<int> screen);
    void applyChipMenuChoice(const std::vector<std::uint64_t>& targets, int choice);
    /// A strip's menu: for the strip itself one delete item per definition, for a tab its own items.
    void showDefMenu(bool isRoom, int tab, juce::Point<int> screen) override;
    bool canDeleteDef(bool isRoom, int index) const;
    void confirmDeleteDef(bool isRoom, int index);
    /// The in-place rename of the articulation on `tab` (from 1); Return and the loss of focus commit it.
    void beginRenameArticulation(int tab) { strips.beginRenameArticulation(tab); }
    void endRenameArticulation(bool commit) { strips.endRenameArticulation(commit); }

    /// The band column's menu, and the confirmed deletion of a band whose samples go to its neighbour.
    void showBandMenu(std::int32_t band, juce::Point<int> screen);
    void confirmDeleteBand(std::int32_t band);
    /// Asks, then deletes those of `uids` that are still samples of the set as one undo step.
    void confirmDelete(std::vector<std::uint64_t> uids);

    /// Selects the live ones of `uids`; returns how many.
    int selectSamples(const std::vector<std::uint64_t>& uids);
    void beginImportGroup(const juce::String& name);
    /// After an import: a room filter other than the first channel shows all, an unknown articulation all.
    void aimFiltersAtImport();
    void endImportGroup();

    void setZoom(double factor, double anchorX);
    /// Steps a sample to the next room channel ('l') or articulation ('a'), from the last back to the first.
    void reassignSampleField(std::uint64_t uid, char field);
    void reorderDefinitions(bool ofLayers, int from, int to) { strips.reorderDefinitions(ofLayers, from, to); }

    /// The failure text while the set could not be opened; empty otherwise.
    juce::String failureText() const;

    /// The millisecond counter that flashes are timed with; the message thread's unless a test sets it.
    std::function<std::uint32_t()> clockMs;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void setReplaced() override;
    void saveSet(std::function<void()> done) override;
    void dropUnsavedWork() override;
    void afterEdit() override { postEditRefresh(); }
    void renameRefused(const std::string& message) override;
    void newPressed() override;
    void resetPressed() override;
    void savePressed() override { doSave({}); }
    void sharePressed() override { doShare(); }
    void addFromAudioPressed(juce::Component& button) override;
    void autoSortPressed() override;
    void addDynamicPressed() override;
    void closePressed() override { doClose(); }
    void buildChrome();
    void setHeaderTexts();
    void syncStrips();
    void syncZoomControls();
    void notifyDirtyChanged();

    /// The selection, or under select-all every sample that the filter shows.
    std::vector<std::uint64_t> selectedUids() const;

    QubEditDeps bundle;
    logic::QubEditViewModel view;
    JuceQubHistorySink history;
    std::unique_ptr<OverlayPrompts> prompts;
    SetFlows flows{*this, bundle, view, history.undoManager(), *prompts};
    std::unique_ptr<SaveFlow> saving;
    std::unique_ptr<SetMenus> menus;
    std::unique_ptr<SampleEditing> sampleEditing;
    std::unique_ptr<AddFromAudio> adding;
    std::unique_ptr<HitSort> sorting;
    std::unique_ptr<LevelPanelToggle> levelPanel;
    std::unique_ptr<RoomReviewFlow> reviewing;
    std::unique_ptr<SnapshotScheduler> snapshots;
    /// Runs the snapshot ticks.
    struct CaptureTick : juce::Timer {
        std::function<void()> onTick;
        void timerCallback() override
        {
            if (onTick)
                onTick();
        }
    } snapshotTimer;
    SetHeader header{*this};
    juce::Label zoomLabel;
    widgets::B6IconButton zoomOut{widgets::Icon::Minus, "B6IconButton"};
    widgets::B6IconButton zoomIn{widgets::Icon::Plus, "B6IconButton"};
    StripRow strips{*this, view.model};
    SessionHitsAxis axis;
    BandArea bands{view.model, axis};
    logic::SelectionPartners selectionPartners;
    DetailStrip detail;
    juce::Rectangle<int> bandFrame;
    std::uint64_t flashGeneration = ~std::uint64_t{0};
    bool chipsFlashing = false;
    std::optional<bool> dirtySent;
};

} // namespace bt6::ui::qubedit
