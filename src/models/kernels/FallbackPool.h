#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace bt6::kitsense {

/// One or two sleeping workers that share the attention along time on processors without vector kernels,
/// where OpenBLAS has the other cores. One thread dispatches at a time.
class FallbackPool {
public:
    static constexpr int workersFor(int cores) noexcept { return cores >= 6 ? 2 : cores >= 4 ? 1 : 0; }

    /// Throws `std::system_error` when a worker cannot be started.
    explicit FallbackPool(int workers);
    ~FallbackPool();

    /// Calls `job(item, participant)` for every item below n, and returns when all are done.
    template <class Job>
    void run(int n, const Job& job) noexcept
    {
        dispatch(n, &job, [](const void* context, int item, int participant) {
            (*static_cast<const Job*>(context))(item, participant);
        });
    }

private:
    using JobFunction = void (*)(const void* context, int item, int participant);

    void dispatch(int n, const void* context, JobFunction function) noexcept;
    void runItems(int participant) noexcept;
    void workerMain(int participant) noexcept;
    void stopWorkers() noexcept;

    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable workDone;
    const void* jobContext = nullptr;
    JobFunction jobFunction = nullptr;
    std::atomic<int> nextItem{0};
    int itemCount = 0;
    std::uint32_t generation = 0;
    int busyWorkers = 0;
    bool stopping = false;
};

} // namespace bt6::kitsense
