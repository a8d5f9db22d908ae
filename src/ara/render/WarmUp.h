#pragma once

#include "ara/render/AraRenderer.h"
#include "core/threads/LazyThreadPool.h"

#include <span>

namespace bt6::ara {

/// Why the last bridge plan did or did not queue a bridge.
enum class BridgeReason : std::int32_t {
    Queued = 0,
    NotPlaying = 1,
    OutsideLoop = 2,    ///< the loop is invalid, or the expected position lies outside it
    InsideRegion = 3,   ///< no gap to bridge
    NoTarget = 4,       ///< no region starts ahead inside the loop
    LoopChanged = 5,    ///< since the last rendered block
    LatencyChanged = 6, ///< since the last rendered block
    TooFar = 7,         ///< the next region start is not within three seconds
};

/// What the warm-ups and bridges did, for the log.
/// Any thread. The jobs write them.
struct WarmUpCounters {
    std::atomic<std::int64_t> pacedBegun{0};
    std::atomic<std::int64_t> pacedDone{0};
    std::atomic<std::int64_t> pacedAbandoned{0};
    std::atomic<std::int64_t> lastPacedTarget{0};
    std::atomic<float> lastPacedMs{0};
    std::atomic<std::uint32_t> warmUpsDone{0}; ///< of either kind
    std::atomic<float> longestWarmUpMs{0};
    std::atomic<std::int64_t> bridgesDone{0};
    std::atomic<float> longestBridgeMs{0};
    std::atomic<std::int32_t> bridgeReason{static_cast<std::int32_t>(BridgeReason::NotPlaying)};
    std::atomic<std::int64_t> bridgeExpected{-1};
};

/// Prepares a track-rendering engine in the background for where playback will start, so that the first block
/// there goes on without a jump. The warm-up renders up to the position where a stopped host will start, or to the
/// next region ahead of it; the bridge, while the host plays a loop and the play position lies in a gap, renders
/// across the gap up to the next region. Both need the stem model, whose look-ahead makes a jump costly.
///
/// Jobs run on "Brontal6 ARA Warm", one at a time, and touch the engine only while they hold the processor's
/// callback lock, which they only ever try to take; they give up as soon as the audio thread renders a block.
///
/// Message thread. A member that names another thread says so.
class WarmUp {
public:
    explicit WarmUp(AraRenderer& trackRenderer) : renderer(trackRenderer) {}
    ~WarmUp() { shutDown(); }

    /// Between the processor's preparation and its release. A running job ends at its next check when cleared.
    void setPrepared(bool on) noexcept { prepared.store(on); }
    /// Clears the prepared flag and waits for the running job, which then ends at its next check.
    void pause();
    /// Ends the running job and every later one. First when the instance goes.
    void shutDown();

    /// On every poll of an instance that renders its track: plans at most one warm-up or bridge.
    void plan(const AraRenderer::Links& links);

    /// The instance's exported state is now these bytes. A warm-up is planned only once it has kept them a second.
    void noteStateDigest(std::span<const std::uint8_t> bytes);

    /// @name Any thread.
    /// @{
    const WarmUpCounters& counters() const noexcept { return counted; }
    /// @}

    /// The forward distance from `from` to `to` inside the loop, in [0, length); -1 when either lies outside it or
    /// the loop is invalid. `from` at or past the loop's end is wrapped into it first.
    static std::int64_t loopDistance(std::int64_t from, std::int64_t to, const render::Loop& loop) noexcept;

private:
    /// What a job is given when it is planned.
    struct Job {
        std::int64_t target = -1;
        std::int64_t latency = 0;
        std::uint64_t digest = 0;
        std::int64_t hostPosition = -1; ///< of a stopped host, which the paced warm-up watches
        render::Loop loop;
        bool loopWrapped = false;
        std::int64_t expected = -1; ///< where the bridge begins
    };

    struct Where {
        std::int64_t position = -1;
        bool playing = false;
        bool observed = false;
    };

    static Where hostPosition(AraDocumentController6& controller);
    bool planBridge(const AraRenderer::Links& links, const render::Loop& loop);
    void queue(std::function<void()> body);

    /// @name Worker thread (Brontal6 ARA Warm).
    /// @{
    void runPaced(const AraRenderer::Links& links, const Job& job);
    void runDirect(const AraRenderer::Links& links, const Job& job);
    bool runBridge(const AraRenderer::Links& links, const Job& job);
    /// Runs `body` under the callback lock, tried up to `tries` times a millisecond apart while `valid` holds. False
    /// when the lock was not taken, the job went invalid or `body` said so.
    template <typename Valid, typename Body>
    bool underLock(const AraRenderer::Links& links, int tries, const Valid& valid, const Body& body);
    void finishedAt(const Job& job);
    /// The engine's playing flag says what the host does, after chunks that were rendered as playing.
    void noteHostPlaying(const AraRenderer::Links& links) noexcept;
    /// @}

    AraRenderer& renderer;
    std::atomic<bool> prepared{false};
    std::atomic<bool> inFlight{false};
    std::atomic<std::uint64_t> digest{0};
    std::atomic<double> digestMs{0.0};
    std::atomic<std::uint64_t> warmedDigest{0};
    std::atomic<std::int64_t> warmedTarget{-1};
    std::atomic<std::int64_t> warmedLatency{-1};
    WarmUpCounters counted;
    juce::WaitableEvent pauseEvent; ///< never signalled: a timed wait
    // Last: it stops and joins its job before the members above go.
    LazyThreadPool pool{"Brontal6 ARA Warm"};
};

} // namespace bt6::ara
