#pragma once

#include "core/Fn.h"
#include "map/pass/DetectionPass.h"
#include "map/pass/PolarityVote.h"

#include <atomic>

namespace bt6::map {

/// Names a hit together with its capture window, so that a result is not given to a hit that has changed since.
struct Arf6 {
    std::uint8_t lane = 0;
    std::int64_t sourcePosition = 0;
    std::uint32_t captureSerial = 0;
    std::uint32_t tag = 0;
    std::uint64_t ringStamp = 0;
    MapKind map = MapKind::Track;
};

/// One hit to measure.
struct Aw6 {
    MeasureRequest request;
    Arf6 key;
    std::shared_ptr<const std::vector<float>> window;
};

/// The alignment of one hit.
struct Ajr6 {
    Arf6 key;
    int sample = 0;
    std::uint32_t signature = 0;
    int offset = 0;
    float fraction = 0.0f;
};

/// The outcome of one lane's polarity vote.
struct Apr6 {
    int lane = 0;
    PolarityTally tally;
    std::vector<Arf6> voted;
};

/// What a job shares with the session while it runs. Any thread.
struct Ajp6 {
    std::atomic<std::int64_t> processed{0};
    std::int64_t total = 0;
    std::atomic<bool> cancel{false};      ///< stop; the results are of no use
    std::atomic<bool> finishEarly{false}; ///< stop; the rest is out of date, but the results hold
};

struct MeasureBatch {
    std::vector<Ajr6> results;
    std::vector<Apr6> votes;
};

/// A lane's detector and the hit that it measured last.
struct LaneMeasurer {
    std::shared_ptr<detect::Al6> detector;
    std::optional<Arf6> lastHit;
};

/// The alignments that a pass has left for later. It refers to nothing of the session, so any thread can run it.
struct MeasureJob {
    std::vector<Aw6> items; ///< in the order in which each lane's are to be measured
    LaneInstruments instruments;
    PerLane<engine::DetectSettings> laneSettings;
    PerLane<std::optional<bool>> polarity;
    detect::DetectorSettings detectorSettings;
    bool fileBacked = false;

    std::optional<FocusWindows> focus;         ///< measured first, and delivered as soon as they are done
    std::optional<std::int64_t> earlyPosition; ///< the first hit in focus from here on is delivered at once
    PerLane<LaneMeasurer> measurers;           ///< to go on with; the job leaves its own here
    std::shared_ptr<Ajp6> progress;

    bool isInFocus(const Aw6& item) const noexcept { return focus && focus->contains(item.request.position); }
};

/// Hands `deliver` batches on the way, and returns what is left when it has finished or was told to stop.
MeasureBatch runMeasureJob(MeasureJob& job, const fn::Fn<void(MeasureBatch)>& deliver);

} // namespace bt6::map
