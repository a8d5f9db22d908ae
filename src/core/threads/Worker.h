#pragma once

#include "platform/Semaphore.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace bt6::core {

/// A named thread with a stop flag and a wake-up call.
///
///     worker.start("bt6 streamer", [this] { while (worker.wait()) serveRequests(); });
///
/// Declare it after everything its body uses, or stop it first in the owner's destructor.
class Worker {
public:
    ~Worker() { stop(); }

    /// Not the audio thread. The owner's. Stops an earlier body first. An exception that leaves `body` is logged and
    /// ends the thread.
    void start(std::string name, std::function<void()> body);

    /// Not the audio thread. The owner's. Asks the body to stop and waits until it has.
    void stop();

    /// Any thread. Does not wait.
    void requestStop() noexcept;

    /// Any thread. The audio thread too. Ends the body's present or next wait; calls in a row count as one.
    void wake() noexcept;

    /// True from `start` until the body has returned.
    bool isRunning() const noexcept { return running.load(); }

    bool stopRequested() const noexcept { return stopping.load(); }

    /// For long operations that take a cancel flag.
    const std::atomic<bool>& stopFlag() const noexcept { return stopping; }

    /// Body only. Sleeps until woken; false when it is time to stop.
    bool wait() noexcept;

    /// Body only. Sleeps until woken or the time is up; false when it is time to stop.
    bool waitFor(std::chrono::microseconds timeout) noexcept;

private:
    void run(const std::string& name, const std::function<void()>& body) noexcept;

    platform::Semaphore signal;
    std::atomic<bool> wakePending{false}, stopping{false}, running{false};
    std::thread thread;
};

} // namespace bt6::core
