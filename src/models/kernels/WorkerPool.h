#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace bt6::platform {
struct CpuTopology;
}

namespace bt6::kitsense {

/// Workers for the machine: its fast cores and half of its slow ones, less two that stay with the host.
int defaultWorkerCount(const platform::CpuTopology& topology) noexcept;

/// Splits the steps of the separation network over the calling thread and up to seven workers.
///
/// A batch is hundreds of short steps in a row, so workers spin for a moment before they sleep. One thread
/// dispatches at a time, and never from inside a job.
class WorkerPool {
public:
    static constexpr int maxWorkers = 7;

    /// Keeps as many workers as could be started.
    explicit WorkerPool(int requestedWorkers);
    ~WorkerPool();

    /// The threads that a job may use, the caller included.
    int participants() const noexcept { return participantCount; }
    int maxParticipants() const noexcept { return static_cast<int>(threads.size()) + 1; }
    void setParticipants(int count) noexcept;

    /// Calls `job(begin, end, participant)` on disjoint ranges that cover [0, n), and returns when all are done.
    /// The caller is participant 0. Allocates nothing; the job must not throw.
    template <class Job>
    void parallelFor(int n, const Job& job) noexcept
    {
        dispatch(n, &job, [](const void* context, int begin, int end, int participant) {
            (*static_cast<const Job*>(context))(begin, end, participant);
        });
    }

private:
    using JobFunction = void (*)(const void* context, int begin, int end, int participant);

    struct alignas(64) Slot {
        std::atomic<std::uint32_t> wakeEpoch{0};
        std::atomic<bool> sleeping{false};
        std::mutex mutex;
        std::condition_variable wakeup;

        void wake(std::uint32_t epoch) noexcept;
        std::uint32_t awaitEpochAfter(std::uint32_t seen) noexcept;
    };

    void dispatch(int n, const void* context, JobFunction function) noexcept;
    void runChunks(int participant) noexcept;
    void workerMain(int participant) noexcept;
    std::uint32_t nextEpoch() noexcept;

    std::array<Slot, maxWorkers + 1> slots;
    std::vector<std::thread> threads;
    int participantCount = 1;
    std::uint32_t epochCounter = 0;
    std::atomic<bool> stopping{false};

    // The open call. Workers read the plain fields only after they have seen its epoch published.
    const void* jobContext = nullptr;
    JobFunction jobFunction = nullptr;
    int itemCount = 0;
    int chunkCount = 1;
    unsigned publishedMxcsr = 0;
    std::atomic<int> nextChunk{0};
    std::atomic<int> activeWorkers{0};
    std::atomic<std::uint32_t> publishedEpoch{0};
};

} // namespace bt6::kitsense
