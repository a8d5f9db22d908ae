#pragma once

#include "ara/analysis/JobSource.h"
#include "ara/analysis/RunnerJob.h"
#include "map/finish/FinishSource.h"

#include <memory>

namespace bt6::ara {

class AraAnalysis;
class InstanceBinding;

/// The map session's finishing work on a host's track. The session plans it as tasks over stretches of the track,
/// each named by the audio that it must come from; this lists the stretches that the host's audio provides and runs
/// each task as a reader job, at the front of the instance's job runner.
///
/// Message thread.
class AraTasks {
public:
    AraTasks(InstanceBinding& instanceBinding, AraAnalysis& trackAnalysis) noexcept
        : binding(instanceBinding), analysis(trackAnalysis)
    {}

    /// What the session's finishing of a lane takes its tasks to; null without a document.
    std::shared_ptr<const map::finish::Fsa6> makeFinishSource(int lane);

    /// The lane's stretches that a plan entry covers, in plan order, each with its entry's fingerprint. Always true.
    bool listLaneRanges(int lane, std::vector<map::finish::FinishWindow>& out);
    /// True when a reader job was queued; a refused task is gone.
    bool runTask(map::AnalysisTask task);

    /// Whether a job of that identity belongs to the document's current plan.
    bool jobStillPlanned(const JobSourceInfo& info) const;

    std::int64_t tasksStarted() const noexcept { return started; }

private:
    struct Completion {
        JobSourceInfo source;
        map::finish::FinishWindow window;
        std::uint8_t lane = 0;
        decltype(map::AnalysisTask::completion) onDone;
    };

    void complete(const Completion& completion, AraAnalysisJob6::Result result);

    InstanceBinding& binding;
    AraAnalysis& analysis;
    std::int64_t started = 0;
};

} // namespace bt6::ara
