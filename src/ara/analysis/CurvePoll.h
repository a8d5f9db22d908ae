#pragma once

#include "ara/analysis/JobSource.h"
#include "ara/analysis/RunnerJob.h"

#include <map>
#include <tuple>

namespace bt6::ara {

class AraAnalysis;
class InstanceBinding;

/// Keeps the track map's curves and hit windows of a host's track complete: on every poll it finds the first stretch
/// of the plan whose curves are missing, out of date, or whose hits lack their windows, and runs one reader job
/// for it at the front of the instance's job runner. Failures are tried again after 1, 2, 4 and then every 5 s.
///
/// Message thread.
class CurvePoll {
public:
    static constexpr int mostFailures = 30;

    CurvePoll(InstanceBinding& instanceBinding, AraAnalysis& trackAnalysis) noexcept
        : binding(instanceBinding), analysis(trackAnalysis)
    {}

    void poll(double nowMs);

    /// Hands a finished job's windows to the track map's window cache, while the job still belongs to the plan.
    void keepJobWindows(const JobSourceInfo& info, const map::LaneResults& results);

    /// What is known of one stretch's curves.
    struct Record {
        std::uint64_t sourceGeneration = 0;
        std::int64_t sampleCount = 0;
        bool done = false;
        double nextRetryMs = 0.0; ///< 0: due at once
        std::int32_t failures = 0;
        std::int64_t refineTag = -1;
    };
    /// Persistent id of the source, source start and end, timeline start, lane.
    using Key = std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t, std::uint8_t>;

    /// @name What the tests read; the binding reads `isJobRunning` too
    /// @{
    bool isJobRunning() const noexcept { return running; }
    std::int64_t jobsStarted() const noexcept { return started; }
    const std::map<Key, Record>& records() const noexcept { return jobs; }
    /// @}

private:
    struct Candidate {
        Key key;
        std::uint64_t sourceGeneration = 0;
        std::int64_t sampleCount = 0;
        bool sampleAccess = false;
        std::int64_t refineTag = -1;
        bool hasRange = false;
    };

    bool needsWork(const Candidate& candidate, double nowMs) const;
    void backOff(Record& record, double nowMs);
    void apply(const JobSourceInfo& info, std::int64_t refineTag, std::int64_t unrefined, const Key& key,
               AraAnalysisJob6::Result result);
    std::int64_t instance() const;

    InstanceBinding& binding;
    AraAnalysis& analysis;
    std::map<Key, Record> jobs;
    bool running = false;
    std::int64_t started = 0;
    std::uint64_t documentStamp = 0;
};

} // namespace bt6::ara
