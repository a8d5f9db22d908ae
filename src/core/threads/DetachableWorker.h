#pragma once

#include "platform/Semaphore.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace bt6::worker {

/// How a task learns that it should end: by asking, or while it sleeps.
class StopSignal {
public:
    bool stopRequested() const noexcept { return requested; }

    /// False, and at once, when it is time to stop.
    bool sleepFor(std::chrono::microseconds duration) noexcept { return !requested && !wakeup.waitFor(duration); }

    void request() noexcept
    {
        requested = true;
        wakeup.post();
    }

private:
    std::atomic<bool> requested{false};
    platform::Semaphore wakeup;
};

/// One task on a thread that its owner can walk away from. Unlike `core::Worker` it never has to wait: a task that
/// does not end in time keeps its own state, and the plug-in's code stays loaded for it. One owning thread.
class DetachableWorker {
public:
    enum class Priority { Normal, Idle };
    enum class StopResult { NotRunning, Finished, Abandoned };
    using Task = std::function<void(StopSignal&)>;

    DetachableWorker() = default;
    DetachableWorker(const DetachableWorker&) = delete;
    ~DetachableWorker() { stop(0); }

    /// False while a task is current, when `liveLimit` of this worker's threads are still alive (abandoned ones
    /// count), or when there is no thread to be had.
    bool start(std::string label, Priority priority, Task task, int liveLimit);

    /// Afterwards no task is current, whatever the result.
    StopResult stop(int timeoutMs) noexcept;

    /// In the whole process.
    /// A test seam: tests show that a stop left no thread behind.
    static int abandonedCount() noexcept;

private:
    struct Run;

    std::shared_ptr<Run> current;
    std::shared_ptr<std::atomic<int>> liveThreads = std::make_shared<std::atomic<int>>(0);
};

} // namespace bt6::worker
