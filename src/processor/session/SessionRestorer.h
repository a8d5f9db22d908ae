#pragma once

#include "core/bytes/ReadStatus.h"
#include "processor/Loadout.h"
#include "processor/session/SavedTrackMap.h"
#include "processor/standalone/StandaloneFilePlayer.h"

namespace bt6 {

/// Turns a state block into the running instance.
class SessionRestorer {
public:
    SessionRestorer(ProcessorContext& shared, Loadout& laneLoadout, SavedTrackMap& savedMap,
                    const StandaloneFilePlayer& standaloneFile)
        : context(shared), loadout(laneLoadout), trackMap(savedMap), filePlayer(standaloneFile)
    {}

    /// Not the audio thread. It takes the state lock and returns with the lanes' sets loaded; the audio
    /// goes on meanwhile. A block that cannot be read changes nothing, and gives what could not be read.
    fmt::ReadStatus applyState(fmt::ByteSpan block);

private:
    void restoreLoadout(const state::SessionState& saved);
    void restoreTrackMap(const state::SessionState& saved, SavedTrackMap::Verdict verdict,
                         std::optional<int> formerTrackLane);
    /// The lane whose hits are the track's, when one drum is replaced.
    std::optional<int> trackLane() const;
    std::optional<SavedTrackMap::Track> loadedRecording();
    void forgetPlayback();
    void adoptRecords(const state::SessionState& saved);
    void adoptParameters(const state::SessionState& saved);
    void restoreLane(int lane);
    bool restoreLaneSet(int lane);
    std::string workingCopyFor(int lane) const;
    QubLoadOutcome loadUnlessPlaying(int lane, const std::string& path, bool asPreview);
    /// Whether the lane's set is being made again from its dropped recordings.
    bool healFromDroppedFiles(int lane);
    void restoreReverbs();
    void restoreParkedFamily(int formerSingleLane);

    ProcessorContext& context;
    Loadout& loadout;
    SavedTrackMap& trackMap;
    const StandaloneFilePlayer& filePlayer;
    state::SessionState& retained = context.retainedState;
};

} // namespace bt6
