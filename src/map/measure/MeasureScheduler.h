#pragma once

#include "core/threads/Lifetime.h"
#include "map/measure/MeasureJob.h"
#include "map/session/MapStore.h"
#include "map/session/SessionHooks.h"

#include <unordered_map>

namespace bt6::map {

/// Runs one `MeasureJob` at a time in the background and writes its results into the maps. Message thread.
class MeasureScheduler {
public:
    /// `onResults` follows every batch that was applied and the end of every job. Votes are noted in `planStats`.
    MeasureScheduler(MapStore& mapStore, EnginePort& enginePort, const SessionHooks& sessionHooks, PassStats& planStats,
                     fn::Fn<void()> onResults);
    ~MeasureScheduler() { abandon(); }

    /// Returns the number of hits that the job will measure. None is started while another runs, while a set is being
    /// loaded, or when no request has its window: such a job's end would only ask for itself again.
    std::size_t startMeasureJob(const PassContext& context, std::span<const MeasureRequest> requests, MapKind kind);

    /// Stops the running job and drops what it has not delivered.
    void abandon() noexcept;

    /// The same, if the mode, an instrument or a setting that alignments depend on has changed since it began.
    void abandonIfOutdated();

    /// Stops the running job, which hands its detectors on to the next.
    void finishEarly() noexcept;

    /// A set is on its way into a lane: nothing is measured until `loadInProgress` is cleared.
    void invalidateForLoad();

    /// The lane's jobs measure with this detector for as long as it plays this instrument. Null for none.
    void adoptDetector(int lane, const std::shared_ptr<const Instrument>& instrument,
                       std::shared_ptr<detect::Al6> detector);

    bool laneJobRunning() const noexcept { return running != nullptr; }

    /// Of the running job or else the last; null before the first.
    std::shared_ptr<const Ajp6> progress() const noexcept { return lastProgress; }

    bool loadInProgress = false;

private:
    struct CachedWindow {
        std::uint64_t ringStamp = 0;
        std::shared_ptr<const std::vector<float>> samples;
    };

    struct AdoptedDetector {
        int lane = 0;
        std::weak_ptr<const Instrument> instrument;
        std::shared_ptr<detect::Al6> detector;
    };

    std::vector<Aw6> makeItems(std::span<const MeasureRequest> requests, MapKind kind);
    void orderItems(std::vector<Aw6>& items) const;
    void equip(MeasureJob& job);
    void launch();
    void applyBatch(const MeasureBatch& batch);
    void complete(const MeasureBatch& rest);
    bool applyLaneJobResult(const MeasureJob& job, const MeasureBatch& batch);
    void applyVote(const Apr6& vote);
    Hit* hitOf(const Arf6& key) const noexcept;
    void forgetLastJob();

    MapStore& store;
    EnginePort& port;
    const SessionHooks& hooks;
    PassStats& stats;
    const fn::Fn<void()> resultsApplied;

    std::shared_ptr<MeasureJob> running;
    bool startedInKitMode = false;
    core::PerLane<std::uint32_t> polarityRevisions{}; ///< of the lanes when the running job began
    std::shared_ptr<Ajp6> lastProgress;
    std::shared_ptr<const MeasureJob> interrupted;               ///< while its successor is being started
    std::unordered_map<std::uint32_t, CachedWindow> windowCache; ///< the last job's copies, by serial
    AdoptedDetector adopted;
    core::Lifetime lifetime;
};

} // namespace bt6::map
