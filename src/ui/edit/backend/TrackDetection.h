#pragma once

#include "map/hits/DetectionRun.h"
#include "map/hits/HitMap.h"

namespace bt6::ui::edit {

using DetectionProfile = engine::EnvelopeSettings;
using SuppressedHit = map::SuppressedPeak;

/// How the backend's track is detected, and detecting it again.
class TrackDetection {
public:
    virtual ~TrackDetection() = default;

    /// The track map, which holds the profile whichever bank is active.
    virtual const map::HitMap& detectionMap() const = 0;

    /// Brings the values into their ranges, and rebuilds.
    virtual void setDetectionProfile(const DetectionProfile&) {}

    /// The same for a control that is being dragged: the lanes follow at once, and nothing is rebuilt.
    virtual void previewDetectionProfile(const DetectionProfile& profile) { setDetectionProfile(profile); }

    /// Those with which a run finds what the lanes find.
    virtual map::DetectionOptions detectionOptions() const { return {}; }

    virtual void redetectLane(int /*lane*/, map::Range, const map::DetectionRunSettings&) {}

    /// Holds the background analysis back.
    virtual void setFrozen(bool) {}

    /// Whether that analysis takes long enough to be shown.
    virtual bool showAnalysisProgress() { return false; }

    /// The hits of the track map that lie inside another's retrigger window, ascending.
    virtual std::vector<std::int64_t> inputHitPositions(int /*lane*/) const { return {}; }

    /// The same with their velocities.
    virtual std::vector<SuppressedHit> unmatchedInputHits(int /*lane*/) const { return {}; }

    /// The peaks that a run over the whole lane with the present profile suppresses. It changes nothing.
    virtual std::vector<SuppressedHit> previewDetection(int /*lane*/) const { return {}; }

    /// Whether every hit was found by a run that kept those inside the retrigger window too.
    virtual bool allLanesAnalysed() const { return true; }

    /// The whole track cannot be read, so only playing it again detects it again.
    virtual bool lacksTrackSource() const { return false; }

    /// Forget the analysis of both maps, or of the kit map, but keep the edits of detected hits. False when refused.
    virtual bool redetectWithoutTrack() { return false; }
    virtual bool redetectHostTrack() { return false; }

    /// A host's document is attached and hands the track over, outside the standalone program.
    virtual bool isHostTrackMode() const { return false; }

    /// Has the host's track analysed afresh. False when nobody took the request.
    virtual bool requestAnalysis() { return false; }

    /// What those two would discard. Nothing while the transport plays.
    virtual map::RedetectLoss editCounts(bool /*kitMapOnly*/) const { return {}; }
};

} // namespace bt6::ui::edit
