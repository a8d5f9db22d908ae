#pragma once

#include "engine/status/DebouncedFlag.h"
#include "engine/status/LoadWindow.h"
#include "processor/host/LatencyReport.h"
#include "processor/kit/KitPath.h"
#include "processor/standalone/StandaloneFilePlayer.h"

namespace bt6 {

namespace engine {

/// How far kit mode has come. Without a worker, everything after `kitMode` is false.
struct KitMapStatus {
    bool workerPresent = false;
    bool kitMode = false;
    bool standaloneIdle = false; ///< the standalone program has nothing to separate yet
    bool workerFailed = false;
    bool workerRunning = false;
    bool workerStarting = false;
    bool stemsReady = false;
    bool pipelineSettled = false;
    bool behindWhileLive = false;

    bool needsStems() const noexcept { return workerPresent && kitMode && !standaloneIdle && !workerFailed; }
};

} // namespace engine

/// Kit mode on the message thread: it starts the stem worker, hands its hit detector to the engine, puts the stems
/// into the signal path once that cannot be heard, and notices when the machine cannot keep up. Under the state lock.
class KitSupervisor {
public:
    KitSupervisor(ProcessorContext& shared, KitPath& kitPath, LatencyReport& latencyReport,
                  const StandaloneFilePlayer& player)
        : context(shared), path(kitPath), latency(latencyReport), filePlayer(player)
    {}

    /// Not the audio thread. With it held out as well, after the engine and the path. `onStemsSwitched` as for `poll`.
    void prepare(const std::function<void()>& onStemsSwitched);

    /// Whether the standalone program is reading a file, whose stems will be wanted. Empty in a plug-in.
    std::function<bool()> isFileLoading;

    /// Every tick. `onStemsSwitched` is called when `stemsReady` changes, before the audio thread learns of it.
    void poll(const std::function<void()>& onStemsSwitched);

    /// Reports the stems' latency ahead of their use, while the host is stopped and a change does no harm.
    /// True when the latency has to be refreshed.
    bool updateStemLatencyClaim();

    engine::KitMapStatus kitMapStatus() const;
    bool isKitPreparing() const;
    bool stemsReady() const noexcept { return ready; }
    /// Any thread. The stems are in the signal path.
    bool isSeparating() const noexcept { return path.isSeparating(); }
    bool stemsBehind() const noexcept { return behind; }

    /// For a job that separates a file: the worker is the job's while `onHold` is set.
    StemFeed& feed() noexcept { return path.feed; }
    /// Audio thread. See `KitPath::restartAfterJump`.
    void restartAfterJump(bool heardAtOnce, bool offline) noexcept { path.restartAfterJump(heardAtOnce, offline); }
    const KitPath::Status& pipelineStatus() const noexcept { return path.status(); }

private:
    void handOverKitSense(kitsense::Rsc6& worker);
    void tendWorker(kitsense::Rsc6& worker);
    void watchForOverload(const kitsense::Rsc6& worker);
    void reportOfflineTimeouts();
    void awaitWorkerStart(kitsense::Rsc6& worker);
    /// The next play is a bounce of a plug-in's host, which is told the latency at its start.
    bool isBeforeBounce() const;
    bool stemsReadyForKit(bool atPrepare = false) const;
    void switchStems(bool on, const std::function<void()>& onSwitched);

    ProcessorContext& context;
    KitPath& path;
    LatencyReport& latency;
    const StandaloneFilePlayer& filePlayer;

    bool ready = false;
    bool latencyClaimed = false;
    bool payloadHanded = false;
    bool awaitingKitSense = false;

    double lastDropoutPollMs = 0.0;
    engine::LoadWindow missingStems;
    engine::DebouncedFlag behindLatch;
    bool behind = false;
    double warmUpUnderrunMs = 0.0;
    double lastWatchMs = 0.0;
    std::int64_t seenUnderruns = 0;
    std::int64_t seenOfflineTimeouts = 0;
    std::int64_t seenOfflineTimeoutsWithStems = 0;
};

} // namespace bt6
