#pragma once

#include "core/Clock.h"
#include "library/settings/UiSettings.h"
#include "ui/edit/EditViewHooks.h"
#include "ui/edit/EditViewModel.h"
#include "ui/edit/view/DropTarget.h"
#include "ui/edit/view/SetHeading.h"
#include "ui/edit/view/SidePane.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/services/B6VizService.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/undo/UndoHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6::ui::edit {

class DetailLane;

/// The hit editor: a track's hits on its waveform, the lines that tune their detection, and the panels that say how a
/// lane plays. It holds no data of its own; everything is read from its model, and every edit goes through the model or
/// the parameters. Message thread.
class EditView : public TitledComponent,
                 public viz::B6VizService::Client,
                 public juce::DragAndDropContainer,
                 public juce::DragAndDropTarget,
                 private Theme::Listener {
public:
    EditView(juce::AudioProcessorValueTreeState&, shell::UndoHost&, viz::B6VizService&, shell::ViewState&,
             const core::Clock& = core::systemClock());

    /// Clears the undo history, whose steps refer to the model.
    ~EditView() override;

    /// Null goes back to a backend that has nothing.
    void attachBackend(std::unique_ptr<EditBackend>);

    /// Moves the transport. Empty when that is not possible.
    void setSeekHandler(std::function<void(std::int64_t position)>);

    /// Without a pane the waveform takes its room.
    void setSamplePane(std::unique_ptr<SidePane>);
    SidePane* samplePane() const noexcept { return pane.get(); }

    /// For a short, wide room.
    void setCompact(bool);

    /// Runs by itself after each change of the model.
    void syncFromModel();

    /// Flushes the model when at most its hits and peaks have changed. During playback that spares the panels.
    void flushHitChanges();

    /// After a lane's sample sets changed behind the model's back.
    void refreshLaneWidgets();

    /// What the editor is busy with, shown over the waveform; empty for nothing. It also reads the hooks that say why
    /// there is no waveform again.
    void setStatusText(const juce::String&);

    void setRedetectEnabled(bool);
    void setRedetectTooltip(const juce::String&);

    /// Commits a drag on the envelope or the velocity map.
    void finishGestures();

    /// Scrolls to the start and follows the playhead from there. With `alsoResync` the other pages scroll too.
    void resetToStart(bool alsoResync);

    void stepSelectedHit(int direction);

    bool laneHasQub();

    /// What the current lane has loaded; all empty for nothing.
    SetHeading sampleReadoutTexts();

    DetailLane& detailLane() noexcept;

    /// Whether a press on the component goes to the detail lane.
    bool isLaneSurface(const juce::Component&) const noexcept;

    DropTarget dropTargetAt(juce::Point<int>);
    void showDropHighlight(const DropTarget&);
    void clearDropHighlight() { showDropHighlight({}); }

    void vizTick(double clockSeconds) override;
    bool vizActive() const override;

    bool isInterestedInDragSource(const SourceDetails&) override;
    void itemDragMove(const SourceDetails&) override;
    void itemDragExit(const SourceDetails&) override { clearDropHighlight(); }
    void itemDropped(const SourceDetails&) override;

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    EditViewModel model;
    /// Filled by its owners.
    EditViewHooks hooks;

private:
    struct Parts;

    void themeChanged() override;
    void wireIntents();
    void followNewAudio();
    void syncHitBar();
    void syncRail();
    void refreshAudibleLanes();

    shell::UndoHost& undoHost;
    viz::B6VizService& ticker;
    std::unique_ptr<EditBackend> backend;
    std::unique_ptr<Parts> parts;
    std::unique_ptr<SidePane> pane;
    PageLayout layout;
    bool compact = false;
    bool syncing = false;
    bool onlyHitsChanged = false;
};

} // namespace bt6::ui::edit
