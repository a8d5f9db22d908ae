#pragma once

#include "engine/params/DetectSettings.h"
#include "map/capture/CapturedCandidate.h"
#include "map/format/MapState.h"
#include "map/hits/CoverageTable.h"
#include "map/hits/KitAnchors.h"
#include "map/kit/KitLedger.h"
#include "map/rate/MapConversion.h"
#include "map/session/LiveWindows.h"
#include "map/spectra/HitSpectrumCache.h"
#include "map/spectra/HitSpectrumWorker.h"
#include "map/windows/HitRefiner.h"

namespace bt6::map {

/// Why the next tick is to rebuild the plan.
struct RebuildRequests {
    bool rebuildRequested = false; ///< a hit got its capture window
    bool laneModeChanged = false;
    bool kitRebuildRequested = false;
    bool rebuildAfterStop = false; ///< something was measured that can wait until the host stops
};

/// Everything that a session knows about its track. The session's parts, the analysis jobs and the editor all work on
/// it; whoever changes hits or edits asks for a rebuild afterwards. Message thread.
struct MapStore {
    /// @name The session's circumstances, which `MapSession` sets
    /// @{
    bool prepared = false;
    int sessionRate = defaultRate;
    int decimation = 1;
    int restoredRate = 0;    ///< of the restored feature tracks; 0 for none
    bool kitMode = false;    ///< the kit map is the one that plays
    bool liveInput = false;  ///< the lanes run without look-ahead
    bool fileBacked = false; ///< the whole track is there to be read
    bool liveCaptureEligible = true;
    /// Playback is checked against the audio that the maps were made from. An ARA host says itself where that changed.
    bool checksHeardAudio = true;
    bool wasPlaying = false; ///< at the last tick
    core::PerLane<engine::DetectSettings> laneDetectSettings;
    /// @}

    bool playbackSeen = false;        ///< since the state was restored; from then on a change of layout is the user's
    bool documentPassRunning = false; ///< the track is saved as not analysed meanwhile
    float referencePitch = 0.0f;      ///< Hz at which the kick rings in the toms' stem; 0 while unknown
    TraceSink traceSink;

    HitMap trackMap;
    HitMap kitMap;
    CoverageTable trackCoverage;
    CoverageTable kitCoverage;
    FeatureTrackSet trackFeatures;
    FeatureTrackSet kitFeatures;
    SignalFingerprint fingerprint;
    /// The fingerprint taken at the rate the session ran at before, until playback at this one has its own.
    SignalFingerprint earlierFingerprint;
    int earlierFingerprintRate = 0; ///< of `earlierFingerprint`; 0 for none
    RateTranslation rateTranslation; ///< of the last change of rate

    core::SerialRing captureRing;
    WindowBlocks windowBlocks;
    HitRefiner refiner{trackMap, captureRing, windowBlocks};
    HitSpectrumCache spectrumCache;
    HitSpectrumWorker spectrumWorker;

    core::PerLane<std::vector<CapturedCandidate>> candidates;
    /// Until the playback ends, what the lanes heard before these positions is not taken into the track map: the
    /// candidates heard there were dropped while it played, and the engine reports the stretches it heard only later.
    core::PerLane<std::int64_t> heardFrom{};
    /// Where playback heard other audio than the analysed take, until what it heard there is committed: the hits
    /// captured there are marked `Hit::OverOtherAudio`.
    core::PerLane<RangeSet> heardOverTake;
    core::PerLane<std::vector<std::int64_t>> lastFlamPositions; ///< of the track map, ascending
    KitLedger kit;
    AnchorTrace anchorTrace;
    std::shared_ptr<const TriggerPlan> kitPlanCopy; ///< the last plan of the kit map, unless that is out of date

    LiveWindows liveWindows;
    RebuildRequests requests;

    std::uint64_t liveGeneration = 0;    ///< grows when hits or feature tracks change
    std::uint64_t candidateRevision = 0; ///< grows when `candidates` do

    MapKind playingKind() const noexcept { return kitMode ? MapKind::Kit : MapKind::Track; }

    /// Whether the lanes can align the track map's hits against their input, and find out its polarity.
    bool alignsLive() const noexcept { return !fileBacked && !kitMode && !liveInput; }

    HitMap& map(MapKind kind) noexcept { return kind == MapKind::Kit ? kitMap : trackMap; }
    const HitMap& map(MapKind kind) const noexcept { return kind == MapKind::Kit ? kitMap : trackMap; }

    const CoverageTable& coverage(MapKind kind) const noexcept
    {
        return kind == MapKind::Kit ? kitCoverage : trackCoverage;
    }

    const FeatureTrackSet& features(MapKind kind) const noexcept
    {
        return kind == MapKind::Kit ? kitFeatures : trackFeatures;
    }

    /// Neither map has a hit or an edit.
    bool isEmpty() const noexcept;

    bool isSuperseded(int lane, std::int64_t position) const noexcept;

    /// What is analysed and has its feature columns, and what playback has passed over since the last stop.
    RangeSet laneCoverageView(int lane, MapKind kind) const;

    /// Lets the edits of a map find their hits again.
    void reanchorEdits(MapKind kind);

    /// Gives the track map's hits the windows that the blocks have for them. Returns how many got one.
    int refineHitsInRange(int lane, Range range = wholeTimeline);

    /// Shields the columns of these frames from playback, provided that the lane has any.
    void excludeColumns(MapKind kind, int lane, const RangeSet& frames);
    void excludeAnalysedColumns(MapKind kind);

    /// Forgets the kit hits that playback has archived.
    void resetLiveHitState();

    void trace(std::uint16_t code, const diag::TraceArgs& args = {}) const { sendTrace(traceSink, code, args); }
};

} // namespace bt6::map
