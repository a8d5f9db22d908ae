#pragma once

#include "processor/loading/LaneLoader.h"

namespace bt6 {

/// Lets a lane play the sample-set editor's working copy while it goes on naming its own set. The editor saves copies
/// faster than they load, so a lane loads one at a time and only the newest waits. Under the state lock.
class EditorPreview {
public:
    EditorPreview(ProcessorContext& shared, LaneSets& laneSets, const UnsavedSets& unsavedSets, LaneLoader& laneLoader)
        : context(shared), sets(laneSets), unsaved(unsavedSets), loader(laneLoader)
    {}

    /// Ignores a path outside the "Unsaved" folder.
    void queueEditorPreview(int lane, const std::string& path);

    /// Does not wait for the preview that is loading, but overtakes it. A set chosen for the lane that is on its way
    /// goes on, and the copy, which is of the set that the lane leaves, is not played.
    void requestEditorPreview(int lane, const std::string& path);

    /// Puts the lane's own set back.
    void endEditorPreview(int lane);

    /// After the lanes have changed places with the parked ones: each plays the working copy of its set, and no other.
    void resyncUnsavedPreviews();

    /// The newest working copy that would not load, while its lane went on playing the set that it had.
    struct Failure {
        unsigned count = 0; ///< of all failures so far, so that a reader tells a new one from the last
        int lane = -1;
        std::string reason;
    };
    const Failure& lastFailure() const noexcept { return failure; }

private:
    struct Loading {
        LoadRequests::Ticket ticket;
        double requestedAtMs = 0.0;
        std::string waitingPath;
    };

    bool isLoading(int lane) const { return loading[lane] && sets.requests.isCurrent(loading[lane]->ticket); }
    void previewEnded(int lane, const std::string& path, const QubLoadOutcome& outcome);
    void reloadOwnSet(int lane);

    ProcessorContext& context;
    LaneSets& sets;
    const UnsavedSets& unsaved;
    LaneLoader& loader;
    core::PerLane<std::optional<Loading>> loading;
    Failure failure;
};

} // namespace bt6
