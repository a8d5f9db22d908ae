#pragma once

#include "core/Clock.h"
#include "engine/StereoSpan.h"
#include "models/stemworker/LivePacer.h"
#include "models/stemworker/StemWorker.h"

namespace bt6 {

/// Takes blocks through the stem worker. In real time it never waits longer than the pacer allows: stems that come
/// too late are missing from their block and skipped when they arrive, and a block that the worker has no room for
/// starts its stream afresh. Offline it waits for them, for ten seconds a block by default; stems that come later
/// still are skipped in the same way.
///
/// Audio thread. Exceptions say so.
class StemFeed {
public:
    static constexpr int defaultOfflinePatienceMs = 10000;

    /// `workerTime` times the worker's own steps.
    explicit StemFeed(const core::Clock& timeSource, int offlinePatience = defaultOfflinePatienceMs,
                      const core::Clock& workerTime = core::systemClock())
        : clock(timeSource), workerClock(workerTime), offlinePatienceMs(offlinePatience)
    {}
    ~StemFeed() { retireWorker(); }

    /// @name Not the audio thread. With it held out
    /// @{

    /// Makes the worker if there is none, without starting it. True when it had to be stopped.
    bool prepare(double sampleRate, int blockSize, bool shortHop);
    /// A worker that is slow to stop is left to end on a thread of its own.
    void retireWorker();
    /// @}

    /// Under either of the processor's locks. Null before `prepare`.
    kitsense::Rsc6* worker() const noexcept { return separator.get(); }
    /// It exists, and no analysis job has borrowed it.
    bool isAvailable() const noexcept { return separator && !onHold; }

    /// In real time, earlier input reaches the worker at most this many times as fast as the host plays: faster than
    /// a worker that keeps up takes it, and cheap beside the block's own work.
    static constexpr int catchUpPace = 4;

    /// True when the stems are those of the input `latency()` frames ago. Otherwise they are silent or stale.
    /// `heard` says that the lanes listen to them. `queued`: the block's input waits behind earlier input, and reaches
    /// the worker through `hearEarlier`.
    bool separate(engine::ConstStereoSpan input, bool offline, bool heard, bool queued = false) noexcept;
    /// Right after the worker was told to start afresh, in real time: `frames` of earlier input are to go before the
    /// block's own, so their stems are owed, and the block's own still come `latency()` after it.
    void oweEarlier(int frames) noexcept;
    /// Some of that earlier input, oldest first, before the block's own. False when the worker could not take it, and
    /// starts afresh without it, or has started afresh since: the rest of it is then to be forgotten.
    bool hearEarlier(engine::ConstStereoSpan earlier) noexcept;
    /// For a block that the worker does not get.
    void skip(int frames) noexcept;
    /// The worker has been emptied: nothing it gave before counts, and nothing is owed.
    void forgetStems() noexcept;
    /// Keeps the worker in step with a bounce whose stems nobody needs yet.
    void discardOffline(engine::ConstStereoSpan input) noexcept;

    /// Of the last block: the six lanes', then the rest of the kit.
    engine::StereoSpan stem(int index) noexcept { return stems[static_cast<std::size_t>(index)].first(blockFrames); }
    int latency() const noexcept { return latencyFrames; }
    /// The worker holds nothing from before the last gap.
    bool isQuiet() const noexcept { return staleFrames == 0; }

    /// The host is likely to render ahead now, which leaves time to wait.
    void noteTransportJump() noexcept { pacer.arm(); }
    /// `nowMicros` on the clock handed in.
    void noteBlockEnd(std::int64_t nowMicros) noexcept;

    /// @name Any thread.
    /// @{
    std::atomic<bool> onHold{false};
    std::atomic<std::int64_t> deficit{0}; ///< frames that the worker owes
    std::atomic<std::int64_t> underruns{0};
    std::atomic<std::int64_t> waits{0};
    /// @}

private:
    bool stepRealtime(engine::ConstStereoSpan input, bool heard, bool queued) noexcept;
    bool stepOffline(engine::ConstStereoSpan input) noexcept;
    void restartStream() noexcept;
    std::uint64_t streamIdentity() const noexcept;
    void waitForFrames(std::int64_t wanted, int budgetMicros) noexcept;
    int catchUp(int frames) noexcept;
    bool readStems(int frames) noexcept;
    bool takeStems() noexcept;
    void clearStems() noexcept;

    const core::Clock& clock;
    const core::Clock& workerClock;
    const int offlinePatienceMs;
    std::unique_ptr<kitsense::Rsc6> separator;
    kitsense::LivePacer pacer;
    std::array<engine::StereoBuffer, kitsense::separatedCount> stems;
    int capacity = 0;
    int blockFrames = 0;
    int latencyFrames = 0;
    int staleFrames = 0;
    std::uint64_t stream = 0; ///< changes whenever the worker starts afresh, which cancels its debt
};

} // namespace bt6
