#pragma once

#include "map/format/MapState.h"
#include "map/hits/CoverageTable.h"
#include "map/session/EnginePort.h"
#include "map/session/LiveWindows.h"
#include "map/windows/SerialRing.h"

namespace bt6::map {

/// The state of session and engine that a detection pass works against. What it points at must not change meanwhile.
struct PassContext {
    LaneInstruments laneInstruments;
    core::PerLane<engine::DetectSettings> laneSettings;
    core::PerLane<std::optional<bool>> polarity; ///< whether the lane is inverted; none while undecided
    detect::DetectorSettings detectorSettings;
    std::int64_t stageDelay = 0;
    int sessionRate = 0; ///< at which the plan will play; 0 for the map's own

    const core::SerialRing* captureRing = nullptr;
    const CoverageTable* coverage = nullptr;
    const SignalFingerprint* fingerprint = nullptr;
    const SignalFingerprint* earlierFingerprint = nullptr; ///< taken at `earlierFingerprintRate`
    int earlierFingerprintRate = 0;

    bool fileBacked = false;  ///< all hits are known, so they can vote on the lane's polarity
    bool liveCapable = false; ///< the lanes can align a hit against their input
    bool refineOn = false;    ///< hits that cannot be aligned here are left to the lanes
    /// A hit's onset is where the tracker placed its stroke, as the lanes were told when they played it live.
    bool onsetsTracked = false;
    /// Capture windows are cut from the kit model's stems (`map::measureWindow`).
    bool kitStems = false;

    /// @name Which capture windows are measured
    /// @{
    bool runnerAvailable = false;        ///< none: a background job will
    std::optional<FocusWindows> focus;   ///< only those inside
    bool windowsValid = false;           ///< a hit without its window waits for it
    bool measureEditedWithOnset = false; ///< unless it is edited and its onset is known
    bool collectProbes = false;          ///< the vote's measurements are kept as the hits' alignments
    /// @}

    /// @name Duplicates
    /// @{
    bool dedupOn = false;
    bool dedupLive = false;   ///< only analysed ranges play, and the plan tells live hits from its own
    bool dedupKeep = false;   ///< flams are told from duplicates, and removed hits still shadow theirs
    bool fixedWindow = false; ///< onsets within 10 ms are one hit, whatever the map's minimum gap
    /// @}
};

} // namespace bt6::map
