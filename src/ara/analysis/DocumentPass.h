#pragma once

#include "ara/analysis/InputModeCode.h"
#include "ara/analysis/JobSource.h"
#include "ara/analysis/RunnerJob.h"
#include "ara/plan/DocumentPlan.h"
#include "ara/plan/RegionTimeline.h"
#include "map/analysis/LaneCommit.h"

#include <string>
#include <vector>

namespace bt6::ara {

class AraAnalysis;
class InstanceBinding;

/// The pass of the track's analysis under way: it queues one reader job per planned stretch on the instance's job
/// runner, takes each result into the track map as it arrives and finishes the pass once the last has answered. A
/// newer pass abandons the one under way. A read that failed while the host held a source's samples back is noted,
/// and the analysis tries the pass again once one of those sources can be read.
///
/// Message thread. The jobs' answers arrive there too.
class DocumentPass {
public:
    DocumentPass(InstanceBinding& instanceBinding, AraAnalysis& trackAnalysis) noexcept
        : binding(instanceBinding), analysis(trackAnalysis)
    {}

    /// Kit mode puts the pass off: what the pass still running brings is dropped.
    void putOff() noexcept;
    /// Starts the pass of `plan` over `collected`, abandoning the one under way. `fresh` sets the track's timeline to
    /// the plan's extent first.
    void start(const CollectedRegions& collected, const DocumentPlan& plan, bool fresh, InputModeCode mode);
    /// Abandons the pass under way: its requests go back to the lanes and no answer of it counts.
    void abandon();
    /// The track map's lanes `a` and `b` swapped: the parts that the pass reserved moved with them, and so do its
    /// requests, so that giving them back or answering them reaches the lane that holds them now.
    void followLaneSwap(int a, int b) noexcept;

    /// A retry of the failed reads is due: one of their sources can be read now, the host changed what it lets be
    /// read since the pass began, no job is out and nothing `blocked` it. Counts it when it is.
    bool takeRetry(bool blocked);

    int outstandingJobs() const noexcept { return outstanding; }
    std::int64_t passSerial() const noexcept { return serial; }
    bool retryIsPending() const noexcept { return retryPending; }
    const std::vector<std::string>& retrySourceIds() const noexcept { return retrySources; }
    std::int64_t retryPassCount() const noexcept { return retryPasses; }
    std::int64_t completedPasses() const noexcept { return finishedPasses; }

private:
    struct PendingRequest {
        map::LaneRangeRequest request;
        bool queued = false;
    };

    void giveBackRequests();
    void queueJobs(const CollectedRegions& collected, const DocumentPlan& plan);
    void onJobDone(std::int64_t passSerial, std::size_t index, const JobSourceInfo& source,
                   AraAnalysisJob6::Result result);
    void finish();
    bool sampleAccessEnabled(const std::string& persistentId) const;
    /// How often the host enabled a source's samples; a read that failed before that may succeed now.
    std::uint64_t changeValue() const;
    std::int64_t instance() const;

    InstanceBinding& binding;
    AraAnalysis& analysis;

    std::int64_t serial = 0;
    int passTag = 0;
    int outstanding = 0;
    std::vector<PendingRequest> pending;
    std::vector<core::Range> uncoveredRanges;
    double passStartMs = 0.0;
    double jobSeconds = 0.0;
    bool dropRunningResults = false;
    bool retryPending = false;
    std::vector<std::string> retrySources;
    std::uint64_t identityAtPass = 0;
    std::int64_t retryPasses = 0;
    std::int64_t finishedPasses = 0;
};

} // namespace bt6::ara
