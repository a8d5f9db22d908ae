/*
 * Shares numbered items between the dispatching thread, which is participant 0, and workers that
 * sleep between jobs. dispatch posts a job under the mutex and raises generation; the threads then
 * claim items from the atomic counter, and the last worker to finish wakes the dispatcher.
 */
#include "models/kernels/FallbackPool.h"

#include "platform/ThreadTuning.h"

namespace bt6::kitsense {

FallbackPool::FallbackPool(int workers)
{
    try {
        for (int participant = 1; participant <= workers; ++participant)
            threads.emplace_back([this, participant] { workerMain(participant); });
    } catch (...) {
        // The destructor does not run when the constructor throws, and destroying a joinable
        // thread would end the process.
        stopWorkers();
        throw;
    }
}

FallbackPool::~FallbackPool()
{
    stopWorkers();
}

void FallbackPool::stopWorkers() noexcept
{
    {
        const std::scoped_lock lock(mutex);
        stopping = true;
    }
    workReady.notify_all();
    for (auto& thread : threads)
        thread.join();
}

void FallbackPool::dispatch(int n, const void* context, JobFunction function) noexcept
{
    {
        const std::scoped_lock lock(mutex);
        jobContext = context;
        jobFunction = function;
        itemCount = n;
        nextItem = 0;
        ++generation;
        busyWorkers = static_cast<int>(threads.size());
    }
    workReady.notify_all();
    runItems(0);

    std::unique_lock lock(mutex);
    // The workers read the job's fields without the lock, so none may still be busy when the next
    // dispatch overwrites them.
    workDone.wait(lock, [this] { return busyWorkers == 0; });
}

void FallbackPool::runItems(int participant) noexcept
{
    for (int item = nextItem++; item < itemCount; item = nextItem++)
        jobFunction(jobContext, item, participant);
}

void FallbackPool::workerMain(int participant) noexcept
{
    platform::flushDenormalsToZero();
    std::unique_lock lock(mutex);
    for (std::uint32_t seen = 0;;) {
        // Comparing generations lets a worker that starts late still join the first job, since
        // busyWorkers already counts it.
        workReady.wait(lock, [&] { return stopping || generation != seen; });
        if (stopping)
            return;
        seen = generation;

        lock.unlock();
        runItems(participant);
        lock.lock();

        if (--busyWorkers == 0)
            workDone.notify_one();
    }
}

} // namespace bt6::kitsense
