/*
 * Keeps one job slot per lane, filled by callers under the mutex and emptied by the worker thread,
 * which ranks with the mutex released. A result is stored only while its job is still the one the
 * lane wants, so a newer request or a reset makes a running ranking worthless and stops it early.
 * The change counter tells a caller when results are worth fetching again.
 */
#include "library/ranking/LaneMatchWorker.h"

namespace bt6::core {

LaneMatchWorker::LaneMatchWorker()
{
    thread.start("bt6 lane match", [this] {
        // One wake can stand for several lanes, so the inner loop serves them until none waits.
        while (thread.wait())
            while (!thread.stopRequested() && serveFirstWaitingLane()) {}
    });
}

void LaneMatchWorker::request(int lane, std::uint64_t key, lib::IndexSnapshot index, lib::RecordedHits hits,
                              lib::SoundId loaded)
{
    const std::scoped_lock lock(mutex);
    if (!isLane(lane) || (lanes[lane].wanted && lanes[lane].wanted->key == key))
        return;

    LaneRecord& record = lanes[lane];
    const bool hasReference = hits || !loaded.path.empty();
    record.wanted = std::make_shared<const Request>(Request{key, std::move(index), std::move(hits), std::move(loaded)});
    record.pending = hasReference ? record.wanted : nullptr;
    if (hasReference)
        return thread.wake();

    // Compares pointers, which works because every empty answer shares this one object; a lane
    // that was already empty gets the new key without counting as a change.
    if (record.match.ranking != emptyRanking)
        ++changes;
    record.match = {key, emptyRanking};
}

void LaneMatchWorker::reset()
{
    const std::scoped_lock lock(mutex);
    lanes = {};
    ++changes;
}

LaneMatchWorker::Match LaneMatchWorker::result(int lane) const
{
    const std::scoped_lock lock(mutex);
    return isLane(lane) ? lanes[lane].match : Match{};
}

std::uint64_t LaneMatchWorker::generation() const
{
    const std::scoped_lock lock(mutex);
    return changes;
}

bool LaneMatchWorker::serveFirstWaitingLane()
{
    std::unique_lock lock(mutex);
    const auto record = std::ranges::find_if(lanes, [](const LaneRecord& each) { return each.pending != nullptr; });
    if (record == lanes.end())
        return false;
    const auto job = std::exchange(record->pending, nullptr);
    lock.unlock();

    const auto type = lib::drumTypeOfLane(static_cast<int>(record - lanes.begin()));
    const auto ranking = lib::rankClass(job->index, type, job->hits, job->loaded, [&] {
        // The check takes the mutex itself, so the ranking has to run unlocked or it would
        // deadlock.
        const std::scoped_lock check(mutex);
        return thread.stopRequested() || record->wanted != job;
    });

    lock.lock();
    // Compares the job, not its key: after a reset the same key may be requested again as a new
    // job.
    if (ranking && record->wanted == job) {
        record->match = {job->key, ranking};
        ++changes;
    }
    return true;
}

} // namespace bt6::core
