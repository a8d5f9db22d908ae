#include "engine/voices/SampleStreamer.h"

#include "core/Clock.h"

#include <algorithm>
#include <utility>

namespace bt6::engine {
namespace {

using namespace std::chrono_literals;

constexpr auto hungryWait = 2000us;
constexpr auto idleWait = 100000us;
constexpr auto shortestWarmPause = 500us;
/// Warming rests this many times as long as it worked.
constexpr int warmRestFactor = 3;
/// A pass that was under way when a stream was released has ended once two more have begun.
constexpr std::uint64_t passesUntilReuse = 2;

std::chrono::microseconds now() noexcept
{
    return std::chrono::microseconds(core::monotonicMicros());
}

} // namespace

void SampleStreamer::start(const StreamerConfig& config)
{
    stop();
    readBlock = config.readBlock;
    table.setUp(config.streams, config.ringFrames);
    if (!config.lazy)
        table.provide(config.streams);
    requests.clear();
    pendingReleases.clear();
    pendingReleases.reserve(config.streams);
    jobs.clear();
    totals.clear();
    setSources(0, {}, {});
    pauseRequested = offline = config.offline;
    worker.start("bt6 streamer", [this] { run(); });
}

void SampleStreamer::setSources(std::uint64_t budgetBytes, std::vector<std::uint64_t> sourceIds,
                                std::vector<const stream::SampleSource*> tables)
{
    std::ranges::sort(sourceIds);
    if (budgetBytes == 0)
        tables.clear();
    {
        const std::scoped_lock lock(sourceMutex);
        newSources = {budgetBytes, std::move(sourceIds), std::move(tables)};
        sourcesChanged = true;
        warming = !newSources.tables.empty();
    }
    wake();
}

void SampleStreamer::setOffline(bool on) noexcept
{
    if (on == offline)
        return;
    if (!on) {
        offline = pauseRequested = false;
        wake();
        return;
    }
    // The thread raises its flag before it looks at ours, so at least one of us sees the other.
    pauseRequested = true;
    while (inPass)
        std::this_thread::yield();
    offline = true;
    passCount += passesUntilReuse;
    processPendingReleases();
}

StreamHandle SampleStreamer::openStream(const stream::SampleSource& source, std::uint32_t sample) noexcept
{
    processPendingReleases();
    const StreamHandle handle = table.acquire();
    if (!handle) {
        ++totals.streamsRefused;
        return {};
    }
    if (!requests.push(StreamRequest{&source, sample, handle})) {
        ++totals.requestsRefused;
        table.invalidate(handle);
        table.release(static_cast<std::uint32_t>(handle.index));
        return {};
    }
    ++totals.activeStreams;
    wakeAsked = true;
    return handle;
}

void SampleStreamer::releaseStream(StreamHandle handle) noexcept
{
    if (table.find(handle) == nullptr)
        return;
    table.invalidate(handle);
    --totals.activeStreams;
    const auto index = static_cast<std::uint32_t>(handle.index);
    if (offline)
        table.release(index);
    else // No allocation: an index waits here at most once, and `start` reserved a place for every stream.
        pendingReleases.push_back({index, passCount});
}

void SampleStreamer::processPendingReleases() noexcept
{
    std::erase_if(pendingReleases, [this, epochNow = epoch()](const PendingRelease& entry) {
        const bool due = entry.epoch + passesUntilReuse <= epochNow;
        if (due)
            table.release(entry.index);
        return due;
    });
}

void SampleStreamer::askForWakeWhileReleasing() noexcept
{
    processPendingReleases();
    if (!pendingReleases.empty())
        wakeAsked = true;
}

void SampleStreamer::wakeIfAsked() noexcept
{
    if (std::exchange(wakeAsked, false) && !offline)
        wake();
}

void SampleStreamer::fillNow(StreamHandle handle, std::uint64_t frames) noexcept
{
    Stream* stream = table.find(handle);
    if (!offline || stream == nullptr || stream->written >= frames)
        return;
    if (!worker.isRunning()) {
        fill({handle, frames});
        return;
    }
    fillRequest = {handle, frames};
    fillAsked.store(true, std::memory_order_release);
    worker.wake();
    while (fillAsked.load(std::memory_order_acquire))
        std::this_thread::yield();
}

void SampleStreamer::run() noexcept
{
    for (Wait wait = idleWait; worker.waitFor(wait);) {
        inPass = true;
        if (pauseRequested) {
            serveFill();
            wait = idleWait;
        } else {
            wait = pass();
        }
        inPass = false;
    }
}

void SampleStreamer::serveFill() noexcept
{
    if (!fillAsked.load(std::memory_order_acquire))
        return;
    fill(fillRequest);
    // The audio thread goes on at once: nothing of the streamer's is touched after this.
    fillAsked.store(false, std::memory_order_release);
}

void SampleStreamer::fill(const FillRequest& request) noexcept
{
    Stream* stream = table.find(request.handle);
    if (stream == nullptr)
        return;
    try {
        syncSources();
        serviceRequests();
        const auto job = std::ranges::find(jobs, request.handle, &FillJob::handle);
        while (job != jobs.end() && stream->written < request.frames && job->step(*stream, cache)) {
        }
    } catch (const std::bad_alloc&) {
        ++totals.sourceFailures;
    }
}

SampleStreamer::Wait SampleStreamer::pass() noexcept
{
    ++passCount;
    try {
        syncSources();
        serviceRequests();
        const Wait wait = stepJobs();
        return wait == Wait::zero() ? wait : std::min(wait, warmWhenDue());
    } catch (const std::bad_alloc&) {
        // The voices that are left without frames fade out; later ones may be luckier.
        ++totals.sourceFailures;
        jobs.clear();
        return idleWait;
    }
}

void SampleStreamer::syncSources()
{
    if (!sourcesChanged && warming == warmer.hasWork())
        return;
    const std::unique_lock lock(sourceMutex, std::try_to_lock);
    if (!lock)
        return;
    if (sourcesChanged) {
        cache.restrict(newSources.ids, newSources.budgetBytes);
        warmer.restart(newSources.tables);
        warmDeadline = now();
        sourcesChanged = false;
    }
    warming = warmer.hasWork();
}

void SampleStreamer::serviceRequests()
{
    std::erase_if(jobs, [this](const FillJob& job) { return job.isDone() || table.find(job.handle()) == nullptr; });
    while (const auto request = requests.pop()) {
        if (table.find(request->handle) != nullptr)
            jobs.emplace_back(*request, readBlock, totals);
        else
            ++totals.staleRequests;
    }
}

SampleStreamer::Wait SampleStreamer::stepJobs()
{
    // A chunk for each stream in turn, so that of many voices which start together none waits for the others' rings.
    Wait wait = idleWait;
    for (FillJob& job : jobs) {
        Stream* stream = table.find(job.handle());
        if (stream == nullptr)
            continue;
        if (job.step(*stream, cache))
            wait = Wait::zero();
        else if (!job.isDone() && stream->isBelowHalf())
            wait = std::min(wait, hungryWait);
    }
    return wait;
}

SampleStreamer::Wait SampleStreamer::warmWhenDue()
{
    // Once the list has changed, the sources on the old one may be on their way out.
    if (sourcesChanged)
        return hungryWait;
    if (!warmer.hasWork())
        return idleWait;
    if (const Wait started = now(); started >= warmDeadline) {
        warmer.step(cache, readBlock, totals);
        warmDeadline = now() + std::max(shortestWarmPause, warmRestFactor * (now() - started));
    }
    return std::max(warmDeadline - now(), Wait::zero());
}

} // namespace bt6::engine
