#pragma once

#include "core/Clock.h"
#include "core/bytes/ReadStatus.h"
#include "map/analysis/MovedStrokeJobs.h"
#include "map/capture/LiveCapture.h"
#include "map/edits/HitEditor.h"
#include "map/finish/FinishScheduler.h"
#include "map/hits/DetectionRun.h"
#include "map/hits/TomPitchPoints.h"
#include "map/kit/KitPasses.h"
#include "map/measure/LaneHandover.h"
#include "map/session/EngineWindow.h"

namespace bt6::map {

/// The track map of one plug-in instance: where the recording's hits lie, what the user has made of them, and the plan
/// by which the engine plays them.
///
/// It is a front over the parts below, which share one `MapStore`. The operations here are those that concern several
/// parts. It belongs to the message thread and takes no lock: the audio thread sees only what is published to the
/// engine, and background jobs work on copies. Lanes that do not exist are ignored.
class MapSession : private FinishHost {
public:
    /// Both must outlive the session.
    explicit MapSession(engine::DrumEngine& drumEngine, const core::Clock& clock = core::systemClock());

    /// @name Following the processor
    /// @{

    /// After each preparation of the engine, with `hooks` filled. A new rate converts both maps. `fileBacked` says
    /// that the whole track can be read, so that polarity is decided by a vote and not on a lane's first hit.
    void prepare(bool fileBacked);

    /// Every 33 ms or so, once prepared.
    void tick();
    /// Any thread. The engine's count of playback starts (`EnginePort::playbackStarts`) when a tick last took in
    /// the end of a playback: its captured hits are then in the map, and the plan that follows from them is
    /// published or measured.
    std::uint64_t playbacksTakenIn() const noexcept { return startsTakenIn; }
    /// Any thread. The engine's count of captured windows (`EnginePort::windowsCaptured`) that a tick has taken in
    /// and left no rebuild waiting for: the plan published since holds what those windows measure, or has them
    /// being measured.
    std::uint64_t windowsTakenIn() const noexcept { return capturesTakenIn; }

    /// Asks every background job to end, so that its thread can be joined without a long wait.
    void cancelJobs();

    void ingestLiveHits() { capture.ingestLiveHits(); }
    void rebuildMap(RebuildOptions options = {}) { plans.rebuildMap(options); }

    /// Gives the engine the look-ahead of live mode or of the others, as soon as the host is not playing.
    void syncFromProcessor(bool liveInput);
    void syncFromProcessor() { syncFromProcessor(store.liveInput); }

    /// These three say whether anything changed, and leave the rebuild to the caller.
    bool setKitMode(bool kitMode);
    bool setLanesEnabled(const core::PerLane<bool>& enabled) noexcept;
    bool setLaneDetectSettings(int lane, const engine::DetectSettings& settings);

    /// Whether the track map follows the input: not when a host document or the kit map stands in for it.
    void setLiveCaptureEligible(bool eligible) noexcept;
    void setChecksHeardAudio(bool checks) noexcept { store.checksHeardAudio = checks; }

    /// The lane plays other audio under the same identity, as a set written again in place does: the alignments that
    /// its hits have cached in either map no longer hold, though their signature still matches.
    void forgetAlignments(int lane) noexcept
    {
        store.trackMap.forgetAlignments(lane);
        store.kitMap.forgetAlignments(lane);
    }
    /// @}

    /// @name The analysis as a whole
    /// @{

    /// Of both maps; not positive for unknown. The track counts as not analysed afterwards.
    void setTimelineLength(std::int64_t length);

    /// Of the track map, with all that belongs to it. The detection settings stay. A lane that measures its strokes
    /// otherwise than the other has the strokes that came to it measured again in the background.
    void swapLanes(int a, int b);

    /// Drops the kit map's hits and edits and all that is known about them.
    void resetAnalysis();

    /// Replaces the track map's hits in `range` by what the feature columns give with these settings, has their
    /// windows fetched, and rebuilds.
    DetectionResult redetectLane(int lane, Range range, const DetectionRunSettings& settings);

    /// Forget the analysis of both maps, or of the kit map, so that the track is detected again. Edits of detected
    /// hits stay. Refused while the host plays.
    bool redetectKeepingEdits();
    bool redetectKitKeepingEdits();

    /// A lane's input in mono, from where its finish jobs get it. `mono` is empty unless all of it was delivered.
    finish::PullStatus readLaneAudio(int lane, std::int64_t start, std::int64_t count, std::vector<float>& mono) const;

    /// Of the map that is playing.
    std::vector<TomPitchPoint> tomPitchPoints() const;
    /// @}

    /// @name Saving and restoring. A block or chunk that is refused changes nothing; none of these rebuilds.
    /// @{
    /// With `fingerprint`, when given, as the signature of the track's audio in place of the one playback gathered.
    fmt::Bytes buildHmapChunk(const SignalFingerprint* fingerprint = nullptr) const;
    fmt::ReadStatus applyStateBlock(fmt::ByteSpan chunk);

    /// The chunk in a block of its own.
    fmt::Bytes writeStateBlock() const;
    fmt::ReadStatus readStateBlock(fmt::ByteSpan block);

    /// Refuses tracks of another rate than a prepared session's. With `kitOnly` the track map's stay as they are.
    bool installFeatureTracks(int rate, std::vector<FeatureTrackRecord> records, bool kitOnly);

    /// Drops the track map's restored feature tracks, and says whether any had been restored.
    bool dropTrackFeatures();

    /// The pitch of a restored state; without one, the last that the engine measured.
    void restoreReferencePitch(float hz) noexcept;
    /// @}

    /// @name The parts
    /// @{
    SessionHooks hooks;
    MapStore store;
    EnginePort port;
    PlanBuilder plans{store, port, hooks}; ///< batches, the play head; `plans.measuring` is the background job
    LaneHandover handover{store, plans};   ///< for loading a sample set
    ReferencePins pins{store};
    HitStamps stamps{store, hooks};
    LiveCapture capture{store, port, hooks, pins, stamps};
    KitPasses kitPasses{store, port, plans, pins};
    DocumentLayout layout{store};
    HitEditor edits{store, plans, layout};
    FinishScheduler finishing; ///< needs its `provider`
    MovedStrokeJobs movedStrokes{store, hooks}; ///< reads through `finishing`'s provider
    /// @}

private:
    Conditions finishConditions() const override;
    std::optional<dsp::OnsetTrackerSettings> laneTrackerSettings(int lane) const override;
    void hitsFinished() override { ++store.liveGeneration; }
    void rebuildAfterFinish() override { rebuildMap(); }

    void dropRateBoundState(bool mapsConverted);
    void dropFinishWork();
    void dropDerivedState();
    void followReferencePitch() noexcept;
    void finishPlayback();
    void serveRebuildRequests(bool playing);
    bool beginRedetection();
    std::size_t resetKeepingKitEdits();

    EngineWindow engineWindow{port};
    float lastEnginePitch = 0.0f;
    std::atomic<std::uint64_t> startsTakenIn{0};
    std::atomic<std::uint64_t> capturesTakenIn{0};
};

} // namespace bt6::map
