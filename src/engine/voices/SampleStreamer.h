#pragma once

#include "core/threads/Worker.h"
#include "engine/voices/stream/CacheWarmer.h"
#include "engine/voices/stream/FillJob.h"
#include "engine/voices/stream/StreamTable.h"

#include <chrono>

namespace bt6::engine {

struct StreamerConfig {
    bool offline = false;
    std::uint32_t streams = 1536;
    /// A power of two.
    std::uint32_t ringFrames = 32768;
    /// Native frames read from a source at a time.
    std::uint32_t readBlock = 8192;
    /// No stream has rings until `provideStreams` is called.
    bool lazy = false;
};

/// Reads what lies beyond the resident heads of the playing samples, converts it to the engine's rate and keeps each
/// voice's stream ring filled ahead of it. In its spare time it warms a cache of converted tails.
///
/// In real time all of that happens on its own thread. Offline the thread rests between the audio thread's calls to
/// `fillNow`, each of which it serves while the audio thread waits, so a render never misses a frame and the reading,
/// decoding and converting, with the memory they take, stay off the audio thread.
class SampleStreamer {
public:
    /// Stops a running thread, forgets every stream and source, and starts afresh. The audio thread must be held out.
    void start(const StreamerConfig& config);
    void stop() { worker.stop(); }

    /// @name Not the audio thread. One at a time, while audio runs
    /// @{

    /// Makes the first `count` streams usable, allocating their rings. Streams beyond are retired as they come by.
    void provideStreams(std::uint32_t count) { table.provide(count); }
    /// Frees the rings of retired streams.
    void reclaimStreams() { table.reclaim(); }
    /// Names the installed sources by their `generation`; cached chunks of any other are dropped. The `tables` are
    /// warmed into the cache, and must live until `epoch` has risen by two after a call that no longer lists them.
    void setSources(std::uint64_t budgetBytes, std::vector<std::uint64_t> sourceIds,
                    std::vector<const stream::SampleSource*> tables);
    /// @}

    /// @name Audio thread. Or another while the audio thread is held out
    /// @{

    /// Going offline waits for the thread to finish its pass.
    void setOffline(bool on) noexcept;
    /// Starts streaming the tail of a sample (numbered from 0); no handle when no stream is free. The source must
    /// live until `epoch` has risen by two after the stream's release.
    StreamHandle openStream(const stream::SampleSource& source, std::uint32_t sample) noexcept;
    /// The stream is reused only once the thread can no longer be writing into it. Stale handles are ignored.
    void releaseStream(StreamHandle handle) noexcept;
    /// Null for a stale handle.
    Stream* streamOf(StreamHandle handle) noexcept { return table.find(handle); }
    /// Offline only: has the stream filled until `frames` are written, its ring is full or its source gives no more,
    /// and waits until it is.
    void fillNow(StreamHandle handle, std::uint64_t frames) noexcept;
    /// Asks for a wake at the end of the block if a released stream waits to be reused. Without one, returns in line.
    void askForWakeIfReleasing() noexcept
    {
        if (!pendingReleases.empty())
            askForWakeWhileReleasing();
    }
    /// A voice's stream has fallen below half of its ring while its source has more: asks for a wake at the end of
    /// the block. The thread refills only such streams, so a full ring needs no wake.
    void askForRefill() noexcept { wakeAsked = true; }
    /// At the end of the engine's block: wakes the thread once if a voice asked for it during the block.
    void wakeIfAsked() noexcept;
    /// @}

    /// @name Any thread.
    /// @{
    void wake() noexcept { worker.wake(); }
    bool isOffline() const noexcept { return offline; }
    /// Rises by one at the start of each pass of the thread, and by two on going offline.
    std::uint64_t epoch() const noexcept { return passCount; }
    bool isWarming() const noexcept { return warming; }
    const StreamerCounters& counters() const noexcept { return totals; }
    /// @}

private:
    using Wait = std::chrono::microseconds;

    struct PendingRelease {
        std::uint32_t index;
        std::uint64_t epoch;
    };

    struct Sources {
        std::uint64_t budgetBytes = 0;
        std::vector<std::uint64_t> ids;
        std::vector<const stream::SampleSource*> tables;
    };

    struct FillRequest {
        StreamHandle handle;
        std::uint64_t frames = 0;
    };

    void processPendingReleases() noexcept;
    void askForWakeWhileReleasing() noexcept;
    void run() noexcept;
    Wait pass() noexcept;
    void serveFill() noexcept;
    void fill(const FillRequest& request) noexcept;
    void syncSources();
    void serviceRequests();
    Wait stepJobs();
    Wait warmWhenDue();

    std::uint32_t readBlock = 0;
    StreamerCounters totals;
    StreamTable table;
    core::SpscRing<StreamRequest, StreamTable::maxStreams> requests;
    std::vector<PendingRelease> pendingReleases;

    std::mutex sourceMutex;
    Sources newSources;
    std::atomic<bool> sourcesChanged = false;
    std::atomic<bool> warming = false;

    // Offline: set by the audio thread before it raises `fillAsked`, read by the thread until it lowers it.
    FillRequest fillRequest;
    std::atomic<bool> fillAsked = false;

    // The thread's, or with no thread running, the caller's of `fillNow`.
    std::vector<FillJob> jobs;
    ChunkCache cache;
    CacheWarmer warmer;
    Wait warmDeadline{};

    std::atomic<std::uint64_t> passCount = 0;
    std::atomic<bool> pauseRequested = false;
    std::atomic<bool> inPass = false;
    std::atomic<bool> offline = false;
    // The voices of all lanes ask during a block and the thread is woken once at its end, so that it does not run
    // a pass for each lane that plays.
    bool wakeAsked = false;
    core::Worker worker;
};

} // namespace bt6::engine
