#pragma once

#include "core/threads/Lifetime.h"
#include "map/JobRunners.h"
#include "map/TraceSink.h"
#include "map/finish/FinishJob.h"
#include "map/hits/CoverageTable.h"
#include "map/windows/HitRefiner.h"

namespace bt6::map {

/// What the finish scheduler needs of its session.
class FinishHost {
public:
    struct Conditions {
        bool refinementEnabled = false;
        bool trackInUse = true; ///< neither kit mode nor live input
        bool hostPlaying = false;
        bool keepSoftTriggers = false;
        int sessionRate = defaultRate;
    };

    virtual ~FinishHost() = default;

    virtual Conditions finishConditions() const = 0;

    /// See `AnalysisInput::detect`. Nothing while the lane does not listen to its input.
    virtual std::optional<dsp::OnsetTrackerSettings> laneTrackerSettings(int lane) const = 0;

    /// The track map's hits have changed.
    virtual void hitsFinished() = 0;

    virtual void rebuildAfterFinish() = 0;
};

/// Hits that were detected again from the feature columns alone lack windows, onsets and articulations. This has each
/// lane's audio analysed again in the background, and replaces those hits by complete ones. Message thread.
class FinishScheduler {
public:
    /// The parts of the session that it works on; all must outlive it.
    struct Track {
        HitMap& map;
        const CoverageTable& coverage;
        const FeatureTrackSet& features;
        core::SerialRing& ring;
        HitRefiner& refiner;
    };

    struct Detection {
        float threshold = dsp::defaultThreshold;
        float retriggerMs = 0.0f;
        float sensitivity = 0.0f; ///< as the tracker's peak ratio
    };

    struct Counters {
        std::int64_t jobsStarted = 0;
        std::int64_t freshWindows = 0;
        std::int64_t cachedWindows = 0;
        std::int64_t windowsApplied = 0;
        std::int64_t hitsApplied = 0;
        std::int64_t staleResults = 0;
        std::int64_t invalidResults = 0;
    };

    FinishScheduler(FinishHost& session, Track parts, const JobRunners& threads, const TraceSink& sink,
                    const core::Clock& timeSource = core::systemClock());
    ~FinishScheduler();

    /// Gives a lane's finishing record, or null. Nothing is scheduled while it is empty.
    fn::Fn<std::shared_ptr<const finish::Fsa6>(int lane)> provider;

    /// Adds the range to those that wait and, when the time is right, replaces the lane's job by one for all of them.
    void startFinishJob(int lane, Range range, const Detection& detection, bool rebuild);

    /// After playback: starts the lanes that wait or have hits without an onset. True when the map has changed already.
    bool kickFinishJobs();

    /// Starts the delegated lanes that wait and have no job.
    void startLanePasses();

    /// While the editor holds, no delegated job runs and no job counts as waited for.
    void setEditorHold(bool hold);

    void cancelLaneJobs(bool clearRanges);

    /// Cancels all jobs and drops the cached results.
    void swapLanes(int a, int b);

    void invalidateCache();

    /// Gives the cached results back after half a minute without analysis.
    void dropCacheIfIdle();

    /// Whether the wait is long enough to be shown. Once true it stays so until no job is left.
    bool analysisProgressDue();

    bool isDelegatedLane(int lane) const;
    const Fjb6* jobOf(int lane) const noexcept { return core::isLane(lane) ? lanes[lane].job.get() : nullptr; }
    const RangeSet& pendingFinishRanges(int lane) const noexcept { return lanes[lane].pending; }
    const Counters& counters(int lane) const noexcept { return lanes[lane].counters; }

private:
    using JobPtr = std::shared_ptr<Fjb6>;

    struct LaneState {
        JobPtr job;
        RangeSet pending;
        Counters counters;
        Counters atLastTrace;
    };

    Detection mapDetection() const noexcept;
    JobPtr makeJob(int lane, std::shared_ptr<const finish::Fsa6> record, AnalysisInput input) const;
    void cancel(int lane);

    void runInBackground(const JobPtr& job, const JobRunner& runner);
    void runNow(const JobPtr& job, bool rebuild);
    void runDelegated(const JobPtr& job, bool rebuild);
    void offerTask(const JobPtr& job, const finish::FinishWindow& window);

    void applyFinishResult(const JobPtr& job, const finish::Fst6& result, bool rebuild);
    void endFinishJob(const JobPtr& job);
    void traceLane(int lane);
    void traceJob(const Fjb6& job) const;

    FinishHost& host;
    Track track;
    const JobRunners& runners;
    const TraceSink& traceSink;
    const core::Clock& clock;
    const std::shared_ptr<Fkp6> cache = Fkp6::shared();
    const std::uint64_t cacheOwnerId = cache->registerOwner();
    core::PerLane<LaneState> lanes;
    bool held = false;
    bool progressShown = false;
    double lastActivityMs = 0.0;
    std::uint64_t refinedAtLastTrace = 0;
    core::Lifetime lifetime;
};

} // namespace bt6::map
