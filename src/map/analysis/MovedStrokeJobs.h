#pragma once

#include "core/threads/Lifetime.h"
#include "map/finish/FinishSource.h"
#include "map/session/MapStore.h"
#include "map/session/SessionHooks.h"

namespace bt6::map {

/// Measures what a lane measures of each stroke (a hi-hat's openness, a tom's pitch) for the strokes that were moved
/// onto it from another drum's lane and carry no such measure, from the audio that the lane's finish source reads
/// back, so that their first play on the new lane already plays each its own. The reading and measuring run on the
/// analysis pool; the results are taken in on the message thread. Strokes whose audio was never played stay
/// unmeasured until they are. Message thread.
class MovedStrokeJobs {
public:
    MovedStrokeJobs(MapStore& mapStore, const SessionHooks& sessionHooks) noexcept : store(mapStore), hooks(sessionHooks)
    {}
    ~MovedStrokeJobs() { cancel(); }

    /// Starts a job over the lane's unmeasured strokes that have a capture window, in place of one that runs for it.
    /// Nothing when the lane measures nothing, `source` pulls no audio of its own, or no job can run.
    void start(int lane, std::shared_ptr<const finish::Fsa6> source, const dsp::OnsetTrackerSettings& tracker);

    /// The running jobs deliver nothing more.
    void cancel() noexcept;

    bool isRunning() const noexcept;

private:
    struct Stroke {
        std::int64_t position = 0;
        std::vector<float> window;
        int onsetIndex = noOnset;
        float strength = 0.0f;
    };
    struct Job;

    static std::vector<float> measure(const Job& job);
    void apply(const Job& job, std::span<const float> values);

    MapStore& store;
    const SessionHooks& hooks;
    core::PerLane<std::shared_ptr<Job>> running;
    core::Lifetime lifetime;
};

} // namespace bt6::map
