/*
 * Collects hi-hat samples and turns them into openness values for hits in the kit map. startHatJob
 * moves the samples into a shared job, scheduleHatChunk probes them a chunk at a time through
 * analysisRunner, and jobHook carries the values to applyHatChunk. The chunks hold the job by
 * shared pointer, so it outlives the object if need be, while the guarded callback ties delivery
 * to the object's lifetime.
 */
#include "map/kit/HatPedalJobs.h"

#include <utility>

namespace bt6::map {
namespace {

constexpr std::size_t maxPedalSamples = 65536;

/// A job gives the pool back after this many, as sample sets are loaded on it too.
constexpr std::size_t hatChunkSize = 256;

} // namespace

/// One job, shared with its chunks.
struct HatPedalJobs::Hlj6 {
    std::vector<PedalSample> requests;
    HatProbe probe;
    JobRunners runners;
    fn::Fn<void(std::size_t start, std::vector<float> values, bool done)> apply;
    std::atomic<bool> cancel{false};
};

void HatPedalJobs::addSample(std::int64_t position, std::int64_t windowStart)
{
    if (hooks.pedalJobHook && windowStart >= 0 && pedalSamples.size() < maxPedalSamples)
        pedalSamples.push_back({position, windowStart});
}

void HatPedalJobs::startHatJob()
{
    if (!hooks.pedalJobHook || pedalSamples.empty() || running || !hooks.canRunJobs())
        return;
    const auto job = running = std::make_shared<Hlj6>();
    // The exchange leaves an empty list, so samples added during the job wait for the next one.
    job->requests = std::exchange(pedalSamples, {});
    job->probe = hooks.pedalJobHook();
    job->runners = hooks;
    job->apply = lifetime.guard(std::bind_front(&HatPedalJobs::applyHatChunk, this));
    scheduleHatChunk(job, 0);
}

void HatPedalJobs::scheduleHatChunk(const std::shared_ptr<Hlj6>& job, std::size_t start)
{
    job->runners.analysisRunner([job, start] {
        // 600 requests make the chunks 0 to 256, 256 to 512 and 512 to 600; the last has done set.
        const auto end = std::min(start + hatChunkSize, job->requests.size());
        std::vector<std::int64_t> positions;
        for (auto i = start; i < end; ++i)
            positions.push_back(job->requests[i].windowStart);

        auto values = job->probe && !job->cancel ? job->probe(positions, job->cancel) : std::vector<float>();
        // Read after the probe, so a cancel during it also ends the chain.
        const bool done = end == job->requests.size() || job->cancel;
        job->runners.jobHook(std::bind_front(job->apply, start, std::move(values), done));
        if (!done)
            scheduleHatChunk(job, end);
    });
}

void HatPedalJobs::applyHatChunk(std::size_t start, std::span<const float> values, bool done)
{
    const auto requests = std::span(running->requests).subspan(start);
    for (std::size_t i = 0; i < std::min(values.size(), requests.size()) && !running->cancel; ++i) {
        Hit* hit = store.kitMap.findHitAt(core::lanes::Hat, requests[i].position);
        if (hit != nullptr && values[i] >= 0.0f && hit->openness != values[i]) {
            hit->openness = values[i];
            store.requests.rebuildAfterStop = true;
            ++updates;
        }
    }
    if (!done)
        return;
    // startHatJob refuses while a job is set, so the reset comes first.
    running.reset();
    if (!store.wasPlaying)
        startHatJob();
}

void HatPedalJobs::cancel() noexcept
{
    pedalSamples.clear();
    if (running)
        running->cancel = true;
}

} // namespace bt6::map
