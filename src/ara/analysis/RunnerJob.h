#pragma once

#include "ara/model/ObjectId.h"
#include "map/analysis/LaneResults.h"
#include "map/windows/SerialRing.h"

#include <atomic>
#include <memory>

namespace bt6::ara {

/// Why a reader job ended as it did. The numbers appear in traces.
enum class JobStatus : int {
    Completed = 0,
    NotPrepared = 1,
    Stopped = 2,
    HostReadFailed = 3,
    KitWithoutCurveSizing = 4,
    BadRange = 5,
};

/// The analysis jobs of a host's track.
struct AraAnalysisJob6 {
    /// What one reader job found.
    struct Result {
        bool completed = false;
        JobStatus status = JobStatus::NotPrepared;
        map::LaneResults lane;
        /// The ring that the results' window serials point into; absent without windows.
        std::shared_ptr<core::SerialRing> windowRing;
        double wallSeconds = 0.0;
        /// It gave way to the host's playback, which was reading the same audio.
        bool gaveWayToPlayback = false;
    };
};

/// One background analysis, prepared on the message thread and run once by the
/// job runner. It is destroyed on the message thread after its result is delivered.
class RunnerJob {
public:
    virtual ~RunnerJob() = default;

    /// Any thread. The source that it reads, which the playback path then leaves alone.
    virtual ObjectId audioSource() const noexcept = 0;

    /// Worker thread (Brontal6 ARA Analysis). Ends soon once `runnerCancel` is set.
    virtual AraAnalysisJob6::Result run(const std::atomic<bool>* runnerCancel) = 0;
};

} // namespace bt6::ara
