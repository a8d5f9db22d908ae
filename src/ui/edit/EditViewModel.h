#pragma once

#include "ui/edit/commands/EditCmd.h"
#include "ui/edit/commands/HitEdits.h"
#include "ui/edit/detection/DetectionTuning.h"
#include "ui/edit/model/HitFacts.h"
#include "ui/edit/model/HitSelection.h"
#include "ui/edit/model/SharedViewWindow.h"
#include "ui/edit/model/ViewMode.h"
#include "ui/edit/settings/LaneSettings.h"
#include "ui/edit/similar/SimilarInfo.h"

namespace bt6::ui::edit {

/// The one model behind the hit editor, as a front over its shares. What they all need is here: the backend, the mode
/// and the lane, the lanes' hit lists, change notices, and `perform`, through which every edit enters the history.
/// Message thread.
class EditViewModel : public HitSelection,
                      public HitFacts,
                      public HitEdits,
                      public DetectionTuning,
                      public LaneSettings,
                      public SharedViewWindow {
public:
    EditViewModel();

    /// The two that are told of every change, in this order.
    std::function<void()> viewListener, rootListener;

    /// Answering true refuses every edit of the hits.
    std::function<bool()> editBlockHook;
    std::function<void(const std::string&)> traceHook;

    /// Neither is owned. Without a backend the model is empty; without a sink edits cannot be undone.
    void attachBackend(EditBackend*);
    void setHistorySink(HistorySink* sink) noexcept { historySink = sink; }
    EditBackend& backend() const noexcept { return *attached; }

    ViewMode mode() const noexcept { return viewMode; }
    void setMode(ViewMode);
    map::MapKind shownMap() const noexcept { return viewMode == ViewMode::Kit ? map::MapKind::Kit : map::MapKind::Track; }

    /// While set, the live input stands in for the map: the lists are empty and hits cannot be edited.
    bool captureView() const noexcept { return capturing; }
    void setCaptureView(bool);
    bool showsHits() const noexcept { return !capturing && viewMode != ViewMode::Live; }
    bool editsBlocked() const { return editBlockHook && editBlockHook(); }

    /// Moves when the timeline is replaced by another.
    std::uint64_t modeEpoch() const noexcept { return epoch; }
    void startTimelineAfresh();

    int currentLane() const noexcept { return lane; }
    void selectLane(int);

    /// In time order. Valid until the next change.
    const std::vector<LaneHit>& laneHits(int lane) const;
    const LaneHit* hitAt(HitKey) const;

    /// The latest edit of that kind on the hit, or null.
    const map::HitEdit* findHitEdit(decltype(map::HitEdit::kind), HitKey) const;

    std::int64_t windowShift(int lane, std::int64_t position) const;

    std::int64_t peakBlockSamples() const { return map::columnFrames(backend().decimation()); }
    std::int64_t sessionSpanSamples() const;
    std::int64_t timelineSamples() const;
    bool timelineOpenEnded() const;
    bool transportActive() const;

    /// The zoom that is saved with the session; 0 for none.
    float visibleSeconds() const { return panelSnapshot().editWindow; }
    void setVisibleSeconds(float);

    /// False when the command was refused.
    bool perform(std::unique_ptr<EditCmdBase>, bool newStep, const char* stepName);
    std::uint64_t performSerial() const noexcept { return performed; }

    void notifyChanged();

    /// Also has the hit lists built again.
    void flushChanges();

    /// Moves with every `flushChanges`, and when the backend's map has changed; an open batch moves it once.
    std::uint64_t changeGeneration() const;

    /// Moves whenever what the model has worked out from the backend may be out of date, inside a batch too.
    std::uint64_t staleGeneration() const;

    /// A batch sends at most one notice, after the backend has rebuilt its map. Batches nest.
    void beginBatch();
    void endBatch();
    bool isBatching() const noexcept { return batchDepth > 0; }

    void recordSimilarRefusal(bool keepSimilar, logic::similarrefusal::Reason, const std::optional<SimilarInfo>&);

private:
    struct LaneList {
        std::vector<LaneHit> hits;
        std::map<std::int64_t, std::size_t> indexOfKey;
        std::uint64_t builtAt = 0;
    };

    const LaneList& listOf(int lane) const;
    void startOver();
    void markStale() const;

    EmptyBackend emptyBackend;
    EditBackend* attached = &emptyBackend;
    HistorySink* historySink = nullptr;

    ViewMode viewMode = ViewMode::Kit;
    bool capturing = false;
    int lane = core::Lane::Snare;
    std::uint64_t epoch = 0;
    std::uint64_t performed = 0;

    int batchDepth = 0;
    bool closingBatch = false;
    bool heldNotice = false;
    mutable bool batchCounted = false; ///< The open batch has counted its change.

    mutable std::uint64_t generation = 1;
    mutable std::uint64_t staleSerial = 1;
    mutable std::uint64_t lastMapGeneration = 0;
    mutable core::PerLane<LaneList> lists;
};

} // namespace bt6::ui::edit
