#pragma once

#include "core/threads/Lifetime.h"
#include "map/session/MapStore.h"
#include "map/session/SessionHooks.h"

namespace bt6::map {

/// Measures the kit map's hi-hat hits again once the host has stopped, when their whole decay can be heard.
/// Message thread.
class HatPedalJobs {
public:
    HatPedalJobs(MapStore& mapStore, const SessionHooks& sessionHooks) noexcept : store(mapStore), hooks(sessionHooks)
    {}
    ~HatPedalJobs() { cancel(); }

    /// For the next job.
    void addSample(std::int64_t position, std::int64_t windowStart);

    /// Unless one is running or there is nothing to measure.
    void startHatJob();

    /// Forgets the samples; the running job delivers nothing more.
    void cancel() noexcept;

    bool isRunning() const noexcept { return running != nullptr; }

    /// The openness values that the jobs have changed.
    std::uint64_t hatUpdateCount() const noexcept { return updates; }

private:
    struct PedalSample {
        std::int64_t position = 0;
        std::int64_t windowStart = 0;
    };
    struct Hlj6;

    static void scheduleHatChunk(const std::shared_ptr<Hlj6>& job, std::size_t start);
    void applyHatChunk(std::size_t start, std::span<const float> values, bool done);

    MapStore& store;
    const SessionHooks& hooks;
    std::vector<PedalSample> pedalSamples;
    std::shared_ptr<Hlj6> running;
    std::uint64_t updates = 0;
    core::Lifetime lifetime;
};

} // namespace bt6::map
