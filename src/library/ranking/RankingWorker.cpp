/*
 * Holds at most one waiting job, which the worker thread takes and ranks with the mutex released.
 * A newer request replaces both the waiting and the wanted job, and only the wanted one may
 * publish its result.
 */
#include "library/ranking/RankingWorker.h"

namespace bt6::core {

RankingWorker::RankingWorker()
{
    thread.start("bt6 ranking", [this] {
        while (thread.wait())
            serve();
    });
}

void RankingWorker::request(std::uint64_t key, lib::IndexSnapshot index, lib::RecordedHits hits, int lane)
{
    const std::scoped_lock lock(mutex);
    if (wanted && wanted->key == key)
        return;
    // Both pointers share one object: `pending` is cleared when work starts, while `wanted` stays
    // to identify the job until it is replaced.
    wanted = pending = std::make_shared<const Request>(Request{key, std::move(index), std::move(hits), lane});
    thread.wake();
}

void RankingWorker::reset()
{
    const std::scoped_lock lock(mutex);
    wanted = pending = nullptr;
    latest = nullptr;
    ++changes;
}

std::shared_ptr<const lib::Bpsr6> RankingWorker::result() const
{
    const std::scoped_lock lock(mutex);
    return latest;
}

std::uint64_t RankingWorker::changeCount() const
{
    const std::scoped_lock lock(mutex);
    return changes;
}

void RankingWorker::serve()
{
    std::unique_lock lock(mutex);
    // Can be null after a wake if a reset has withdrawn the job.
    const auto job = std::exchange(pending, nullptr);
    lock.unlock();
    if (!job)
        return;

    const auto ranking = lib::rankLibrary(job->index, job->lane, job->hits, [&] {
        const std::scoped_lock check(mutex);
        return thread.stopRequested() || wanted != job;
    });

    lock.lock();
    if (ranking && wanted == job) {
        // The key has to be written before publishing, since readers receive the ranking as const
        // and without a lock.
        ranking->key = job->key;
        latest = ranking;
        ++changes;
    }
}

} // namespace bt6::core
