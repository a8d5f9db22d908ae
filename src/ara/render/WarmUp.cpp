/*
 * Renders the track's stem engine ahead of playback on a one-job background pool. A poll calls
 * `plan`, which weighs the host's position, the loop and the playback regions, picks a target
 * sample and queues a paced warm-up, a direct warm-up or a bridge. Each job resets or resumes the
 * engine, renders unheard chunks through `underLock`, then tells the renderer to continue at the
 * target. Between chunks the callback lock is free, and a block rendered by the audio thread makes
 * the job's validity test fail. `prepared` and `inFlight` tie planner, jobs and `pause` together.
 */
#include "ara/render/WarmUp.h"

#include "ara/controller/AraDocumentController6.h"
#include "ara/port/ProcessorPort.h"
#include "ara/render/AraPlaybackRenderer6.h"
#include "core/Clock.h"
#include "engine/DrumEngine.h"
#include "engine/status/PipelineMachine.h"

#include <cmath>
#include <thread>

namespace bt6::ara {

namespace {

constexpr std::uint64_t digestStart = 0x14650fb0739d0383;
constexpr std::uint64_t digestPrime = 0x100000001b3;
constexpr double digestSettleMs = 1000.0;
constexpr double warmUpIdleMs = 1000.0;
constexpr double bridgeIdleMs = 100.0;
constexpr int pacedLockTries = 50;
constexpr double nearestAheadSeconds = 1.5;
constexpr double farthestAheadSeconds = 4.0;
constexpr double longestBridgeSeconds = 3.0;
constexpr double readAheadSeconds = 1.0;

constexpr auto nowMs = core::monotonicMillis;

// Rounds to the nearest sample, halves upwards: 1.00001 s at 48000 Hz is 48000.48 and becomes
// 48000.
std::int64_t regionStart(const PlaybackRegion& region, double rate) noexcept
{
    return static_cast<std::int64_t>(std::floor(region.startInPlaybackSeconds * rate + 0.5));
}

// Rounds the summed end time instead of adding a rounded duration to a rounded start. The result
// never falls below the start, so a negative duration gives an empty region.
std::int64_t regionEnd(const PlaybackRegion& region, double rate) noexcept
{
    const auto end = static_cast<std::int64_t>(
        std::floor((region.startInPlaybackSeconds + region.durationInPlaybackSeconds) * rate + 0.5));
    return std::max(regionStart(region, rate), end);
}

/// Clears the in-flight flag however the job ends.
class InFlight {
public:
    explicit InFlight(std::atomic<bool>& flag) noexcept : flag(flag) {}
    ~InFlight() { flag.store(false); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    std::atomic<bool>& flag;
};

} // namespace

// With a loop of 100 to 200, going from 180 to 120 gives (-60 % 100 + 100) % 100 = 40. The added
// length is needed because % keeps the sign of a negative difference.
std::int64_t WarmUp::loopDistance(std::int64_t from, std::int64_t to, const render::Loop& loop) noexcept
{
    if (!loop.isValid())
        return -1;
    from = loop.wrap(from);
    if (!loop.contains(from) || !loop.contains(to))
        return -1;
    const auto length = loop.end - loop.start;
    return ((to - from) % length + length) % length;
}

void WarmUp::pause()
{
    // Cleared before the wait, because the running job's validity test reads it; the other way
    // round the wait could last for the whole job.
    prepared.store(false);
    while (inFlight.load() && !pool.stopFlag().load())
        pauseEvent.wait(1);
}

void WarmUp::shutDown()
{
    prepared.store(false);
    pool.shutDown();
}

void WarmUp::noteStateDigest(std::span<const std::uint8_t> bytes)
{
    std::uint64_t hash = digestStart;
    for (const auto byte : bytes)
        hash = (hash ^ byte) * digestPrime;
    // Only a changed hash restarts the settling time, so noting the same bytes on each poll does
    // not put a warm-up off.
    if (hash != digest.load(std::memory_order_relaxed)) {
        digest.store(hash, std::memory_order_relaxed);
        digestMs.store(nowMs(), std::memory_order_relaxed);
    }
}

WarmUp::Where WarmUp::hostPosition(AraDocumentController6& controller)
{
    auto& shared = controller.transport();
    // A negative observer position means that nothing was observed; the position the instance was
    // told itself then stands in, marked as not observed.
    if (const auto observed = shared.observerPosition.load(); observed >= 0)
        return {observed, shared.observerPlaying.load(), true};
    return {shared.hostPosition.load(), shared.hostPlaying.load(), false};
}

void WarmUp::queue(std::function<void()> body)
{
    // Raised before the job is handed over, so that a `plan` or `pause` right afterwards already
    // sees it. The job's `InFlight` guard lowers it again, so each queued body has to hold one.
    inFlight.store(true);
    pool.addJob(std::move(body));
}

void WarmUp::plan(const AraRenderer::Links& links)
{
    auto* port = links.port;
    auto* controller = links.document;
    auto* playback = links.playback;
    if (port == nullptr || controller == nullptr || playback == nullptr || !prepared.load() || inFlight.load())
        return;
    const auto stems = port->stems();
    if (!port->isKitMode() || !stems.separating || !stems.workerPresent || !stems.workerRunning ||
        (stems.state != engine::PipelineState::WarmingUp && stems.state != engine::PipelineState::Running))
        return;
    const auto stateDigest = digest.load(std::memory_order_relaxed);
    const double now = nowMs();
    // A digest of 0 means that no state has been noted yet.
    if (stateDigest == 0 || now - digestMs.load(std::memory_order_relaxed) < digestSettleMs || !playback->isPrepared())
        return;

    const Where host = hostPosition(*controller);
    if (host.position < 0)
        return;
    // Outside AAX the host must be stopped at an observed position, with no excluded source and no
    // stale fallback readers. Below here, a playing host therefore implies AAX.
    if (!links.aax && (host.playing || !host.observed || controller->excludedSource() != noObject ||
                       playback->fallbackReadersStale()))
        return;

    const auto& shared = controller->transport();
    // As the track's insert last saw it, or, where the host tells the instance itself, as it was told.
    render::Loop loop{shared.loopStart.load(), shared.loopEnd.load()};
    if (!loop.isValid())
        loop = renderer.hostLoop();
    // Time since the audio thread last started a block. A bridge may be planned after 100 ms
    // without one, a warm-up only after a full second.
    const double idleMs = now - renderer.lastBlockStartMs();
    if (host.playing && loop.isValid() && idleMs >= bridgeIdleMs && planBridge(links, loop))
        return;
    if (idleMs < warmUpIdleMs)
        return;

    const double rate = port->sampleRate();
    const bool inLoop = host.playing && loop.contains(host.position);
    std::int64_t target = -1, nearest = -1;
    // Keeps the nearest candidate that is not behind the host. While the host plays inside the
    // loop, distance is counted around it: with a loop of 100 to 200 and the host at 180, a start
    // at 120 is 40 ahead, not 60 behind.
    const auto offer = [&](std::int64_t candidate) {
        std::int64_t distance = candidate - host.position;
        if (inLoop && loop.contains(candidate)) {
            const auto length = loop.end - loop.start;
            distance = (distance % length + length) % length;
        }
        if (distance >= 0 && (target < 0 || distance < nearest)) {
            target = candidate;
            nearest = distance;
        }
    };
    bool atHost = false;
    for (const PlaybackRegion* region : playback->playbackRegions()) {
        if (region == nullptr)
            continue;
        const auto start = regionStart(*region, rate), end = regionEnd(*region, rate);
        // A stopped host inside a region will start right where it stands, so that position beats
        // any region start and ends the search.
        if (!host.playing && start <= host.position && host.position < end) {
            target = host.position;
            atHost = true;
            break;
        }
        // Inside a loop, starts behind the host count too, since playback comes round to them;
        // `offer` turns them into forward distances.
        if ((!inLoop && start >= host.position) || (inLoop && loop.contains(start)))
            offer(start);
        // Playback will wrap into the middle of a region that straddles the loop's start.
        if (inLoop && start <= loop.start && loop.start < end && !(start <= loop.end - 1 && loop.end - 1 < end))
            offer(loop.start);
    }
    if (target < 0)
        return;
    // For a playing host at 48 kHz the target must lie 72000 to 192000 samples ahead; otherwise
    // this poll plans nothing.
    if (!atHost && host.playing && (nearest < nearestAheadSeconds * rate || nearest > farthestAheadSeconds * rate))
        return;

    Job job;
    job.target = target;
    job.latency = AraRenderer::engineLatency(*port);
    job.digest = stateDigest;
    job.hostPosition = host.position;
    job.loop = loop.contains(target) ? loop : render::Loop{};
    // True when the target is reached by way of the loop's end, or when at least one wrap has
    // already happened. It stays false on the first pass while the target is still ahead of the
    // host, since what precedes the target is then the material before it, not the loop's tail.
    job.loopWrapped = host.playing && loop.contains(target) && loop.contains(host.position) &&
                      !(host.position <= target && shared.loopWraps.load() < 1);
    // The engine already stands ready for this target, latency and state, so repeating the work
    // would gain nothing.
    if (target == renderer.plannedTarget.load() && job.latency == renderer.plannedLatency.load() &&
        stateDigest == warmedDigest.load())
        return;
    // Links and job are captured by value, because the queued body outlives this call.
    if (links.aax)
        queue([this, links, job] { runDirect(links, job); });
    else
        queue([this, links, job] { runPaced(links, job); });
}

// Picks the nearest region start, or loop start inside a region, after the last rendered block.
// True means that a bridge was queued; on false `plan` goes on to consider a warm-up.
bool WarmUp::planBridge(const AraRenderer::Links& links, const render::Loop& loop)
{
    auto& port = *links.port;
    AraRenderer::Continuity last;
    {
        // The continuity record is copied under the callback lock so that it belongs to one block.
        // If the lock is taken, the poll gives up at once and does not hold the audio thread up.
        const juce::ScopedTryLock audio(port.callbackLock());
        if (!audio.isLocked())
            return false;
        last = renderer.lastBlock();
    }

    const double rate = port.sampleRate();
    const auto wrapped = loop.wrap(last.expectedNext);
    bool inside = false;
    std::int64_t target = -1, nearest = -1;
    const auto offer = [&](std::int64_t candidate) {
        const auto distance = loopDistance(last.expectedNext, candidate, loop);
        // A distance of 0 is no gap and -1 is no valid way round the loop, so both are dropped.
        if (distance > 0 && (target < 0 || distance < nearest)) {
            target = candidate;
            nearest = distance;
        }
    };
    for (const PlaybackRegion* region : links.playback->playbackRegions()) {
        if (region == nullptr)
            continue;
        const auto start = regionStart(*region, rate), end = regionEnd(*region, rate);
        inside = inside || (start <= wrapped && wrapped < end);
        if (loop.contains(start))
            offer(start);
        if (start <= loop.start && loop.start < end)
            offer(loop.start);
    }

    const auto latency = AraRenderer::engineLatency(port);
    const auto distance = target >= 0 ? loopDistance(last.expectedNext, target, loop) : -1;
    // The first condition that fails is the one recorded. Loop and latency must equal those of the
    // last block, because a bridge continues the engine's present state without a reset.
    auto reason = BridgeReason::Queued;
    if (!last.wasPlaying)
        reason = BridgeReason::NotPlaying;
    else if (!loop.contains(wrapped))
        reason = BridgeReason::OutsideLoop;
    else if (inside)
        reason = BridgeReason::InsideRegion;
    else if (target < 0)
        reason = BridgeReason::NoTarget;
    else if (!(loop == last.lastLoop))
        reason = BridgeReason::LoopChanged;
    else if (last.lastLatency != latency)
        reason = BridgeReason::LatencyChanged;
    else if (distance <= 0 || distance > longestBridgeSeconds * rate)
        reason = BridgeReason::TooFar;
    counted.bridgeReason.store(static_cast<std::int32_t>(reason));
    counted.bridgeExpected.store(last.expectedNext);
    if (reason != BridgeReason::Queued)
        return false;

    Job job;
    job.target = target;
    job.latency = last.lastLatency;
    job.loop = loop;
    job.expected = last.expectedNext;
    job.digest = digest.load(std::memory_order_relaxed);
    // `runBridge` holds no `InFlight` of its own, unlike the two warm-ups, so the guard sits here.
    // The digest counts as warmed only if the bridge reached its target.
    queue([this, links, job] {
        const InFlight clears(inFlight);
        if (runBridge(links, job))
            warmedDigest.store(job.digest);
    });
    return true;
}

template <typename Valid, typename Body>
bool WarmUp::underLock(const AraRenderer::Links& links, int tries, const Valid& valid, const Body& body)
{
    auto& lock = links.port->callbackLock();
    for (int attempt = 0; attempt < tries; ++attempt) {
        // Tested before each try and again once the lock is held, since the audio thread may have
        // rendered a block in between.
        if (!valid())
            return false;
        if (lock.tryEnter()) {
            // Only a failed `tryEnter` is retried. Once the lock was taken, a false from `valid`
            // or `body` is final.
            const bool done = valid() && body();
            lock.exit();
            return done;
        }
        pauseEvent.wait(1);
    }
    return false;
}

void WarmUp::noteHostPlaying(const AraRenderer::Links& links) noexcept
{
    // The chunks were rendered as playing, which the host need not be.
    links.port->engine().transport().hostPlaying.store(hostPosition(*links.document).playing);
}

void WarmUp::finishedAt(const Job& job)
{
    warmedTarget.store(job.target);
    warmedLatency.store(job.latency);
}

void WarmUp::runPaced(const AraRenderer::Links& links, const Job& job)
{
    // Comes before any return, so that an early exit also lowers the flag `pause` waits on.
    const InFlight clears(inFlight);
    const double started = nowMs();
    if (!prepared.load() || links.document == nullptr)
        return;
    auto& port = *links.port;
    auto& shared = links.document->transport();
    const auto generation = renderer.blockCount();
    // The host has neither rendered nor moved its stopped position since the plan.
    const auto valid = [&] {
        // A host that starts playing does not end the job by itself; its first rendered block
        // does. A stopped host that moves ends it at once.
        return renderer.blockCount() == generation && prepared.load() &&
               (shared.observerPlaying.load() || shared.observerPosition.load() == job.hostPosition);
    };
    const double rate = port.sampleRate();
    std::int64_t total = 0;
    const bool begun = underLock(links, pacedLockTries, valid, [&] {
        // The latency may have changed between planning and now, which would put every position
        // below in the wrong place. It is checked again for each chunk and at the end.
        if (AraRenderer::engineLatency(port) != job.latency)
            return false;
        // The reset breaks the engine's link to the last heard block, so that record is dropped
        // under the same lock, before the audio thread could continue from it.
        renderer.forgetLastBlock();
        renderer.stoppedPreroll() = {};
        total = renderer.resetForJump(links, job.latency, true);
        renderer.warmTarget() = {job.target, job.latency, false, AraRenderer::WarmTarget::noIdlePosition};
        return true;
    });
    if (!begun)
        return;

    counted.pacedBegun.fetch_add(1);
    counted.lastPacedTarget.store(job.target);
    const auto quarter = rate > 0.0 ? static_cast<std::int64_t>(rate / 4.0) : 0;
    // The end lies one latency past the target. With target 96000, latency 4800, a reset length of
    // 48000 and 48 kHz, `end` is 100800 and `first` is 100800 - (48000 + 12000) = 40800.
    const auto end = job.target + job.latency, first = end - (std::max<std::int64_t>(total, 0) + quarter);
    bool completed = true;
    for (auto from = first; completed && from < end;) {
        const int chunk = renderer.chunkLength(end - from);
        if (chunk < 1) {
            completed = false;
            break;
        }
        // Never faster than real time, so that the host's own work keeps the machine.
        const double renderedMs = static_cast<double>(from - first) * 1000.0 / rate;
        // A chunk that begins 4800 samples after `first` waits until 100 ms after the job's start
        // at 48 kHz. The wait is cut into steps of 1 to 5 ms so that an invalid job is noticed
        // soon.
        for (double ahead = started + renderedMs - nowMs(); ahead > 0.0 && valid();
             ahead = started + renderedMs - nowMs())
            pauseEvent.wait(static_cast<int>(std::clamp(std::ceil(ahead), 1.0, 5.0)));
        completed = underLock(links, pacedLockTries, valid, [&] {
            if (AraRenderer::engineLatency(port) != job.latency)
                return false;
            // Entered inside the callback lock. If the edit lock cannot be entered, the warm-up is
            // abandoned.
            const EditLock::ReadScope guard(links.document->editLock());
            if (!guard.entered())
                return false;
            renderer.renderUnheard(links, from, chunk, {}, true);
            noteHostPlaying(links);
            return true;
        });
        from += chunk;
        std::this_thread::yield();
    }
    completed = completed && underLock(links, pacedLockTries, valid, [&] {
                    if (AraRenderer::engineLatency(port) != job.latency)
                        return false;
                    // Only after the last chunk may the renderer treat the engine as standing at
                    // the target; an earlier call would let playback continue from a half-filled
                    // engine.
                    renderer.continueAt(job.target, job.latency, {});
                    renderer.warmTarget().done = true;
                    const EditLock::ReadScope guard(links.document->editLock());
                    // Planning the next second of reads is optional: without the edit lock it is
                    // skipped and the warm-up still counts as done.
                    if (guard.entered() && links.playback != nullptr)
                        links.playback->planReads(end, end + static_cast<std::int64_t>(readAheadSeconds * rate));
                    return true;
                });
    // The digest and planned values stay untouched here, so a later poll may plan the same warm-up
    // again.
    if (!completed) {
        counted.pacedAbandoned.fetch_add(1);
        return;
    }
    finishedAt(job);
    warmedDigest.store(job.digest);
    renderer.plannedTarget.store(job.target);
    renderer.plannedLatency.store(job.latency);
    renderer.notePrerollDone();
    counted.warmUpsDone.fetch_add(1);
    counted.pacedDone.fetch_add(1);
    const auto took = static_cast<float>(nowMs() - started);
    counted.lastPacedMs.store(took);
    raiseLongest(counted.longestWarmUpMs, took);
}

// Renders as fast as it can, without pacing. Each step tries the callback lock once, and a failed
// try ends the warm-up.
void WarmUp::runDirect(const AraRenderer::Links& links, const Job& job)
{
    const InFlight clears(inFlight);
    const double started = nowMs();
    auto& port = *links.port;
    const double blockMs = renderer.lastBlockStartMs();
    const auto valid = [&] { return renderer.lastBlockStartMs() == blockMs && prepared.load(); };
    std::int64_t total = 0;
    const auto body = [&] {
        const bool begun = underLock(links, 1, valid, [&] {
            if (AraRenderer::engineLatency(port) != job.latency)
                return false;
            renderer.forgetLastBlock();
            total = renderer.resetForJump(links, job.latency, true);
            return true;
        });
        if (!begun)
            return false;
        auto start = job.target;
        // Moves the run-in to the loop's tail. With a loop of 0 to 96000, target 1000, latency
        // 4000 and total 20000, rendering covers 81000 to 101000; without the shift it would begin
        // at -15000, before the loop.
        if (job.loopWrapped && job.loop.contains(job.target))
            start += job.loop.end - job.loop.start;
        const auto end = start + job.latency;
        for (auto from = end - total; from < end;) {
            const int chunk = renderer.chunkLength(end - from);
            const bool rendered = chunk >= 1 && underLock(links, 1, valid, [&] {
                                      const EditLock::ReadScope guard(links.document->editLock());
                                      if (!guard.entered())
                                          return false;
                                      renderer.renderUnheard(links, from, chunk, job.loop, false);
                                      return true;
                                  });
            if (!rendered)
                return false;
            from += chunk;
            std::this_thread::yield();
        }
        return underLock(links, 1, valid, [&] {
            // Takes the unshifted target, because the added loop length only served the run-in.
            renderer.continueAt(job.target, job.latency, job.loop);
            noteHostPlaying(links);
            return true;
        });
    };
    if (prepared.load() && links.document != nullptr && body()) {
        finishedAt(job);
        renderer.plannedTarget.store(job.target);
        renderer.plannedLatency.store(job.latency);
        renderer.notePrerollDone();
        counted.warmUpsDone.fetch_add(1);
        raiseLongest(counted.longestWarmUpMs, static_cast<float>(nowMs() - started));
    }
    // Stored even when the warm-up failed. `plan` also compares the planned target and latency,
    // which only a finished job sets here.
    warmedDigest.store(job.digest);
}

bool WarmUp::runBridge(const AraRenderer::Links& links, const Job& job)
{
    if (!prepared.load() || links.document == nullptr)
        return false;
    const double started = nowMs();
    const double blockMs = renderer.lastBlockStartMs();
    // With a loop of 100 to 200, expected 180, target 120 and latency 10, the bridge renders 190
    // to 230. The positions run on past the loop's end, and `renderUnheard` is given the loop
    // along with them.
    const auto from = job.expected + job.latency;
    const auto end = from + loopDistance(job.expected, job.target, job.loop);
    const auto valid = [&] { return renderer.lastBlockStartMs() == blockMs && prepared.load(); };
    bool reached = false;
    while (!reached) {
        const bool went = underLock(links, 1, valid, [&] {
            // What the audio thread rendered last is still what the bridge goes on from.
            const auto last = renderer.lastBlock();
            if (!last.wasPlaying || last.expectedNext != job.expected || last.lastLatency != job.latency ||
                !(last.lastLoop == job.loop))
                return false;
            // Progress lives in the renderer, so a bridge cut short can be resumed by the next
            // one. A value outside this bridge's range is left from elsewhere and starts it
            // afresh.
            auto next = renderer.bridgeProgress.load();
            if (next < from || next > end)
                next = from;
            // Reaching the end takes a pass of its own, so the continuity check above also covers
            // the handover to the target.
            if (next >= end) {
                renderer.continueAt(job.target, job.latency, job.loop);
                renderer.bridgeProgress.store(-1);
                reached = true;
                return true;
            }
            const EditLock::ReadScope guard(links.document->editLock());
            const int chunk = renderer.chunkLength(end - next);
            if (!guard.entered() || chunk < 1)
                return false;
            renderer.renderUnheard(links, next, chunk, job.loop, false);
            // Saved under the same lock as the chunk, so the position and the engine's state stay
            // in step.
            renderer.bridgeProgress.store(next + chunk);
            return true;
        });
        if (!went)
            return false;
        std::this_thread::yield();
    }
    finishedAt(job);
    renderer.plannedTarget.store(job.target);
    renderer.plannedLatency.store(job.latency);
    counted.bridgesDone.fetch_add(1);
    raiseLongest(counted.longestBridgeMs, static_cast<float>(nowMs() - started));
    return true;
}

} // namespace bt6::ara
