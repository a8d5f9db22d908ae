#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace bt6 {

/// Runs jobs in order on one named thread, which starts with the first job. Not the audio thread.
class LazyThreadPool {
public:
    explicit LazyThreadPool(const char* name, juce::Thread::Priority priority = juce::Thread::Priority::normal);
    ~LazyThreadPool() { shutDown(); }

    /// After `shutDown` the job is dropped.
    void addJob(std::function<void()> job);

    /// Drops the waiting jobs and waits for the running one, however long it takes. Not from a job.
    void shutDown();

    /// Raised by `shutDown`, for jobs that can end early.
    const std::atomic<bool>& stopFlag() const noexcept { return stopping; }

    /// No job runs or waits.
    /// A test seam: tests wait for the pool to drain.
    bool isIdle() const;

private:
    const juce::ThreadPoolOptions options;
    mutable std::mutex mutex;
    std::unique_ptr<juce::ThreadPool> pool;
    std::atomic<bool> stopping{false};
};

} // namespace bt6
