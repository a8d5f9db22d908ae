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
#include "ui/qubedit/flows/SetMenus.h"
#include "ui/qubedit/flows/SnapshotScheduler.h"
#include "ui/qubedit/history/JuceQubHistorySink.h"
#include "ui/qubedit/logic/QubEditViewModel.h"
#include "ui/qubedit/logic/RoomReviewing.h"
#include "ui/qubedit/panels/LevelPanelToggle.h"
#include "ui/qubedit/sort/HitSort.h"
#include "ui/qubedit/strips/ReorderStrip.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/B6IconButton.h"
#include "ui/widgets/choices/B6DropChip.h"
#include "ui/widgets/services/B6VizService.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::qubedit {

/// The sample-set editor over the editor window: a header with the set's name and counts, the room channel and
/// articulation strips with the drum type, the band area with its hits axis and scroll bars, the zoom row and the
/// detail strip. It owns the set's view model and its undo history; the bundle's hooks are its only road out.
/// Message thread.
class QubEditOverlay : public juce::Component, public viz::B6VizService::Client, private juce::ChangeListener {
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
    void refreshView();
    void rebuildStructure();
    bool structureStillValid() const { return bands.structureStillValid(); }
    SnapshotScheduler* snapshotScheduler() { return snapshots.get(); }

    /// Starts an empty set, or opens the bundle's set again as at construction. Either forgets the undo history,
    /// whose steps name slots and indexes of the set they were made on.
    void startNewSet();
    void reopenFromBundle();

    /// The header's flows. Each asks first when the set has unsaved edits; "Save" goes on only after a save that
    /// succeeded.
    void doNew();
    void doReset();
    void doClose();
    void doSave(std::function<void()> done);
    /// SHARE: the set goes out as it is saved, so one that is not saved as it stands is saved first.
    void doShare();
    /// The chip menu for `uid` at a screen point, and what its item `choice` does to `targets`.
    void showChipMenu(std::uint64_t uid, juce::Point<int> screen);
    void applyChipMenuChoice(const std::vector<std::uint64_t>& targets, int choice);
    /// A strip's menu: for the strip itself one delete item per definition, for a tab its own items.
    void showDefMenu(bool isRoom, int tab, juce::Point<int> screen);
    bool canDeleteDef(bool isRoom, int index) const;
    void confirmDeleteDef(bool isRoom, int index);
    /// The in-place rename of the articulation on `tab` (from 1); Return and the loss of focus commit it.
    void beginRenameArticulation(int tab);
    void endRenameArticulation(bool commit);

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
    void reorderDefinitions(bool ofLayers, int from, int to);

    /// The failure text while the set could not be opened; empty otherwise.
    juce::String failureText() const;

    /// The millisecond counter that flashes are timed with; the message thread's unless a test sets it.
    std::function<std::uint32_t()> clockMs;

private:
    class DrumTypeLookAndFeel;

    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void openFromBundle();
    /// The lane's working copy was reopened: it saves where the work began and counts as unsaved.
    void resumeUnsavedWork();
    void buildChrome();
    void wireStrips();
    void setHeaderTexts();
    void syncStrips();
    void syncZoomControls();
    void notifyDirtyChanged();
    void selectStripSegment(bool ofLayers, int segment);
    void layoutHeader(juce::Rectangle<int> header);
    void layoutStripRow(juce::Rectangle<int> row);
    void flashTabs(std::uint32_t now);

    bool hasUnsavedEdits() const;
    bool needsSaveBeforeShare() const;
    void startShare();
    /// The selection, or under select-all every sample that the filter shows.
    std::vector<std::uint64_t> selectedUids() const;
    void resetToOpened();
    /// Discards the unsaved-work snapshots of the set as it stands, and what would have followed them.
    void dropUnsavedWork();

    QubEditDeps bundle;
    logic::QubEditViewModel view;
    JuceQubHistorySink history;
    std::unique_ptr<OverlayPrompts> prompts;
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
    /// Answers that come after the editor is gone are dropped.
    std::shared_ptr<QubEditOverlay*> self = std::make_shared<QubEditOverlay*>(this);
    widgets::B6Button newButton{"NEW"}, resetButton{"RESET"}, saveButton{"SAVE"}, shareButton{"SHARE"},
        addAudioButton{"ADD FROM AUDIO"}, autoSortButton{"AUTO-SORT"};
    juce::Label title, summary, zoomLabel, roomLabel, articulationLabel, drumTypeLabel;
    std::unique_ptr<DrumTypeLookAndFeel> drumTypeLook;
    widgets::B6DropChip drumType{"Drum type"};
    widgets::B6IconButton addDynamic{widgets::Icon::Plus, "B6IconButton"};
    widgets::B6IconButton close{widgets::Icon::Close, "B6IconButton"};
    widgets::B6IconButton zoomOut{widgets::Icon::Minus, "B6IconButton"};
    widgets::B6IconButton zoomIn{widgets::Icon::Plus, "B6IconButton"};
    ReorderStrip roomStrip, articulationStrip;
    juce::TextEditor articulationName;
    std::optional<std::uint64_t> renamedArticulation;
    SessionHitsAxis axis;
    BandArea bands{view.model, axis};
    logic::SelectionPartners selectionPartners;
    DetailStrip detail;
    juce::Rectangle<int> bandFrame;
    std::vector<std::int32_t> articulationOrder, roomOrder;
    FlashTracker roomFlash, articulationFlash;
    std::uint64_t flashGeneration = ~std::uint64_t{0};
    bool chipsFlashing = false;
    bool tabsFlashing = false;
    std::optional<bool> dirtySent;
};

} // namespace bt6::ui::qubedit
