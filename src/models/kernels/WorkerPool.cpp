/*
 * Cuts a job into chunks that the calling thread and the woken workers draw from one shared
 * counter until it runs out. `dispatch` writes the job's fields, publishes an epoch and wakes the
 * workers; a worker counts itself in `activeWorkers`, compares its epoch with the published one
 * and joins only if they match. The caller draws chunks too, then closes the call and waits for
 * that count to reach zero, so the job may live on its stack.
 */
#include "models/kernels/WorkerPool.h"

#include "platform/CpuTopology.h"
#include "platform/ThreadTuning.h"

#include <immintrin.h>

#include <algorithm>
#include <chrono>

namespace bt6::kitsense {

namespace {

using namespace std::chrono_literals;

constexpr int chunksPerParticipant = 4;
constexpr int coresLeftToTheHost = 2;
constexpr auto workerSpin = 200us;
constexpr auto dispatcherSpin = 50us;

/// False when the time ran out first.
template <class Condition>
bool spinUntil(const Condition& condition, std::chrono::nanoseconds limit) noexcept
{
    constexpr int pausesPerClockRead = 64;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (int round = 1; !condition(); ++round) {
        _mm_pause();
        if (round % pausesPerClockRead == 0 && std::chrono::steady_clock::now() >= deadline)
            return false;
    }
    return true;
}

} // namespace

int defaultWorkerCount(const platform::CpuTopology& topology) noexcept
{
    // With 6 performance cores out of 10 this is 6 + 4 / 2 = 8, which leaves 6 workers. With 2
    // cores in all it leaves none, and the caller does the work alone.
    const int effectiveCores = topology.performanceCores + (topology.cores - topology.performanceCores) / 2;
    return std::clamp(effectiveCores - coresLeftToTheHost, 0, WorkerPool::maxWorkers);
}

// The sleeper raises its flag before it looks at the epoch again, and the waker stores the epoch before it looks at
// the flag, so one of them always sees the other.
void WorkerPool::Slot::wake(std::uint32_t epoch) noexcept
{
    wakeEpoch = epoch;
    if (sleeping) {
        const std::scoped_lock lock(mutex);
        wakeup.notify_one();
    }
}

std::uint32_t WorkerPool::Slot::awaitEpochAfter(std::uint32_t seen) noexcept
{
    const auto woken = [&] { return wakeEpoch != seen; };
    if (!spinUntil(woken, workerSpin)) {
        // The flag goes up under the mutex that `wake` takes to notify, so no notification can
        // fall between the last look at the epoch and the sleep.
        std::unique_lock lock(mutex);
        sleeping = true;
        wakeup.wait(lock, woken);
        sleeping = false;
    }
    return wakeEpoch;
}

WorkerPool::WorkerPool(int requestedWorkers)
{
    const int workers = std::clamp(requestedWorkers, 0, maxWorkers);
    auto topology = platform::readCpuTopology();
    // Seven workers need nine performance cores here; with fewer, the list is emptied before the
    // threads get it.
    if (topology.performanceCores < workers + coresLeftToTheHost)
        topology.performanceCpus.clear();

    threads.reserve(static_cast<std::size_t>(workers));
    try {
        for (int participant = 1; participant <= workers; ++participant)
            threads.emplace_back([this, participant, cpus = topology.performanceCpus] {
                platform::raiseThreadPriority();
                platform::restrictThreadToCpus(cpus);
                workerMain(participant);
            });
    } catch (const std::system_error&) {
        // Fewer workers only make the network slower.
    }
    participantCount = maxParticipants();
}

WorkerPool::~WorkerPool()
{
    // Set before the epochs go out, so that a worker woken by one finds it and leaves its loop.
    stopping = true;
    const auto epoch = nextEpoch();
    for (auto& slot : slots)
        slot.wake(epoch);
    for (auto& thread : threads)
        thread.join();
}

void WorkerPool::setParticipants(int count) noexcept
{
    participantCount = std::clamp(count, 1, maxParticipants());
}

std::uint32_t WorkerPool::nextEpoch() noexcept
{
    // 0 means that no call is open.
    if (++epochCounter == 0)
        epochCounter = 1;
    return epochCounter;
}

void WorkerPool::dispatch(int n, const void* context, JobFunction function) noexcept
{
    const int engaged = std::min(n, participantCount);
    if (engaged <= 1) {
        if (n >= 1)
            function(context, 0, n, 0);
        return;
    }

    // Plain writes will do: the call before this one returned only once no worker was active, and
    // its epoch is closed.
    jobContext = context;
    jobFunction = function;
    itemCount = n;
    chunkCount = std::min(chunksPerParticipant * engaged, n);
    publishedMxcsr = _mm_getcsr();
    nextChunk = 0;

    const auto epoch = nextEpoch();
    // Published before anyone is woken: a worker that found another epoch here would go back to
    // waiting and miss the call.
    publishedEpoch = epoch;
    for (int participant = 1; participant < engaged; ++participant)
        slots[static_cast<std::size_t>(participant)].wake(epoch);
    runChunks(0);

    // A worker counts itself before it checks the epoch, so once the call is closed none can slip in unseen.
    publishedEpoch = 0;
    const auto allDone = [this] { return activeWorkers == 0; };
    if (!spinUntil(allDone, dispatcherSpin))
        while (!allDone())
            std::this_thread::yield();
}

void WorkerPool::runChunks(int participant) noexcept
{
    // With 4 participants and 100 items there are 16 chunks: the first ends at 6, the second at
    // 12, the last at exactly 100. The 64-bit product cannot overflow.
    const auto boundary = [this](int chunk) { return static_cast<int>(std::int64_t{itemCount} * chunk / chunkCount); };
    for (int chunk = nextChunk++; chunk < chunkCount; chunk = nextChunk++)
        jobFunction(jobContext, boundary(chunk), boundary(chunk + 1), participant);
}

void WorkerPool::workerMain(int participant) noexcept
{
    Slot& slot = slots[static_cast<std::size_t>(participant)];
    for (auto epoch = slot.awaitEpochAfter(0); !stopping; epoch = slot.awaitEpochAfter(epoch)) {
        ++activeWorkers;
        if (publishedEpoch == epoch) {
            if (_mm_getcsr() != publishedMxcsr)
                _mm_setcsr(publishedMxcsr);
            runChunks(participant);
        }
        --activeWorkers;
    }
}

} // namespace bt6::kitsense
