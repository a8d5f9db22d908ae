/*
 * Analyses hits on a background thread and keeps the spectra for lookup by key. A request gets a
 * rising number and joins the queue; the thread takes it, computes without the lock, and stores
 * the outcome only if that number is still the newest for its key. The mutex guards the queue, the
 * running job, the request index, the results and their eviction order, which have to change
 * together. `results` and `evictionOrder` hold the same keys, each once.
 */
#include "map/spectra/HitSpectrumWorker.h"

#include "map/spectra/HitSpectrumAnalyzer.h"

#include <system_error>

namespace bt6::map {
namespace {

using enum HitSpectrumStatus;

/// Changes the keys of an ordered map without copying its values.
template <typename Map>
void rekey(Map& entries, auto change)
{
    // A second map is needed because a changed key may equal one not yet visited, as when two
    // lanes trade places. Moving the nodes keeps the large spectra where they are.
    Map changed;
    while (!entries.empty()) {
        auto node = entries.extract(entries.begin());
        change(node.key());
        changed.insert(std::move(node));
    }
    entries = std::move(changed);
}

} // namespace

HitSpectrumWorker::HitSpectrumWorker(std::string embeddingFile) : embeddingPath(std::move(embeddingFile)) {}

bool HitSpectrumWorker::request(const HitSpectrumRequest& wanted)
{
    const auto& key = wanted.key;
    if (!core::isLane(key.lane) || key.rate < lowestRate || key.rate > highestRate || wanted.hitOffset < 0 ||
        wanted.hitOffset >= std::ssize(wanted.samples))
        return false;

    const std::scoped_lock lock(mutex);
    // Numbered before the checks below, so a refused request also counts as the newest for its
    // key: an older job still under way cannot overwrite the status stored here.
    const auto sequence = requestIndex[key] = ++requestCounter;
    if (queue.size() >= maxQueued) {
        storeResult(key, {Unknown, sequence});
        return false;
    }
    if (!startThread()) {
        storeResult(key, {Failed, sequence});
        return false;
    }
    // The samples are copied because the caller's span need not outlive this call.
    queue.push_back({key, sequence, wanted.hitOffset, {wanted.samples.begin(), wanted.samples.end()}});
    thread.wake();
    return true;
}

bool HitSpectrumWorker::startThread()
{
    try {
        // The thread starts with the first request that gets this far. `request` holds the mutex
        // here, so two callers cannot both start it.
        if (!thread.isRunning())
            thread.start("bt6 hit spectra", [this] { run(); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void HitSpectrumWorker::run()
{
    // The tables are loaded on this thread, so the caller of the first request does not wait for
    // the file.
    const auto analyzer = std::make_unique<HitSpectrumAnalyzer>(
        loadHitEmbedding(embeddingPath.empty() ? shippedHitEmbeddingPath() : embeddingPath));
    // The queue is emptied before the first wait, so a job queued while the thread was starting is
    // not left lying.
    do {
        for (Job job; !thread.stopRequested() && takeJob(job);) {
            // Starts as Failed, so both a refusal by the analyzer and an exception leave that
            // status.
            Result result{Failed, job.sequence};
            try {
                if (analyzer->analyze({job.key, job.hitOffset, job.samples}, result.spectrum))
                    result.status = Ready;
            } catch (const std::exception&) {
                // An odd rate needs a filter of many megabytes; the next hit may well succeed.
            }
            finishJob(result);
        }
    } while (thread.wait());
}

bool HitSpectrumWorker::takeJob(Job& job)
{
    const std::scoped_lock lock(mutex);
    if (queue.empty())
        return false;
    job = std::move(queue.front());
    queue.pop_front();
    // Set under the same lock that removes the job from the queue, so a lookup finds it in one
    // place or the other. The samples are left out, as only the key and number are needed.
    running = Job{job.key, job.sequence};
    return true;
}

void HitSpectrumWorker::finishJob(const Result& result)
{
    const std::scoped_lock lock(mutex);
    // The key comes from `running`, not from the job, because `swapLanes` may have changed it
    // meanwhile. An empty `running` means that everything was forgotten during the analysis, and
    // the result is dropped.
    if (running && isLatest(running->key, running->sequence))
        storeResult(running->key, result);
    running.reset();
}

bool HitSpectrumWorker::isLatest(const HitSpectrumKey& key, std::uint64_t sequence) const
{
    const auto newest = requestIndex.find(key);
    return newest != requestIndex.end() && newest->second == sequence;
}

void HitSpectrumWorker::storeResult(const HitSpectrumKey& key, const Result& result)
{
    // Only a new key joins the eviction order. A replaced result keeps its old place, so the key
    // is not listed twice.
    if (results.insert_or_assign(key, result).second)
        evictionOrder.push_back(key);
    for (; results.size() > maxResults; evictionOrder.pop_front()) {
        const auto oldest = results.find(evictionOrder.front());
        // The index entry goes too, unless a newer request for the key is still to finish; without
        // its entry that request's result would be discarded.
        if (isLatest(oldest->first, oldest->second.sequence))
            requestIndex.erase(oldest->first);
        results.erase(oldest);
    }
}

bool HitSpectrumWorker::hasRoom() const
{
    const std::scoped_lock lock(mutex);
    return queue.size() < maxQueued;
}

bool HitSpectrumWorker::wasRequested(const HitSpectrumKey& key) const
{
    const std::scoped_lock lock(mutex);
    return requestIndex.contains(key);
}

HitSpectrumStatus HitSpectrumWorker::queryExact(const HitSpectrumKey& key, std::span<float> spectrum) const
{
    const std::scoped_lock lock(mutex);
    return lookUp(key, key, spectrum, nullptr);
}

HitSpectrumStatus HitSpectrumWorker::query(int lane, MapKind map, std::int64_t position, int rate,
                                           std::span<float> spectrum, std::int64_t* windowStart) const
{
    // Checked before the lane is narrowed to eight bits, where 256 would turn into 0.
    if (!core::isLane(lane))
        return Unknown;
    const auto keyAt = [&](std::int64_t start) {
        return HitSpectrumKey{static_cast<std::uint8_t>(lane), map, position, start, rate};
    };
    const std::scoped_lock lock(mutex);
    // The two keys differ only in window start, so the range covers every onset recorded for this
    // position.
    return lookUp(keyAt(wholeTimeline.start), keyAt(wholeTimeline.end), spectrum, windowStart);
}

// Needs the mutex held. `first` and `last` bound a range of keys, or are the same key for an exact
// query.
HitSpectrumStatus HitSpectrumWorker::lookUp(const HitSpectrumKey& first, const HitSpectrumKey& last,
                                            std::span<float> spectrum, std::int64_t* windowStart) const
{
    if (spectrum.size() < hitSpectrumLength)
        return Unknown;
    const auto isWanted = [&](const Job& job) {
        // The rate is compared separately because it comes last in the key order: a key with a
        // window start strictly between the bounds lies in the range at any rate.
        return job.key >= first && job.key <= last && job.key.rate == first.rate && isLatest(job.key, job.sequence);
    };
    // A pending request hides an older finished spectrum of the same range.
    if ((running && isWanted(*running)) || std::ranges::any_of(queue, isWanted))
        return Pending;

    const decltype(results)::value_type* newest = nullptr;
    bool anyFailed = false;
    for (const auto& entry : std::ranges::subrange(results.lower_bound(first), results.upper_bound(last))) {
        const auto& [key, result] = entry;
        if (key.rate != first.rate)
            continue;
        anyFailed |= result.status == Failed;
        // The map is ordered by window start, not by age, so the newest result has to be found by
        // its number.
        if (result.status == Ready && (!newest || result.sequence > newest->second.sequence))
            newest = &entry;
    }
    if (!newest)
        return anyFailed ? Failed : Unknown;
    std::ranges::copy(newest->second.spectrum, spectrum.begin());
    if (windowStart)
        *windowStart = newest->first.windowStart;
    return Ready;
}

// Needs the mutex held. Clearing `running` makes `finishJob` discard the analysis under way, and
// `requestCounter` runs on, so old numbers are not given out again.
void HitSpectrumWorker::forgetAll()
{
    ++invalidations;
    queue.clear();
    running.reset();
    requestIndex.clear();
    results.clear();
    evictionOrder.clear();
}

void HitSpectrumWorker::invalidate()
{
    const std::scoped_lock lock(mutex);
    forgetAll();
}

std::uint64_t HitSpectrumWorker::generation() const
{
    const std::scoped_lock lock(mutex);
    return invalidations;
}

void HitSpectrumWorker::swapLanes(int a, int b)
{
    if (!core::isLane(a) || !core::isLane(b) || a == b)
        return;
    const auto exchange = [a, b](HitSpectrumKey& key) {
        if (key.map == MapKind::Track && (key.lane == a || key.lane == b))
            key.lane = static_cast<std::uint8_t>(key.lane == a ? b : a);
    };
    // All five places change under one lock. If one kept the old keys, finished jobs would miss
    // their index entry or eviction would look up a key that is not in `results`.
    const std::scoped_lock lock(mutex);
    rekey(requestIndex, exchange);
    rekey(results, exchange);
    std::ranges::for_each(evictionOrder, exchange);
    std::ranges::for_each(queue, exchange, &Job::key);
    if (running)
        exchange(running->key);
}

bool HitSpectrumWorker::hasResultsAtOtherRate(int rate) const
{
    const std::scoped_lock lock(mutex);
    return std::ranges::any_of(evictionOrder, [rate](const HitSpectrumKey& key) { return key.rate != rate; });
}

std::size_t HitSpectrumWorker::remapAfterRateChange(const fn::Fn<bool(HitSpectrumKey&)>& translate)
{
    const std::scoped_lock lock(mutex);
    // Moved out first, because `forgetAll` clears `results` along with the queued and running
    // jobs.
    auto old = std::move(results);
    forgetAll();
    // `translate` edits the key in place and drops the result by returning false. If two keys
    // become equal, the one that came first in the old order stays. It runs under the lock, so a
    // slow one holds up other calls.
    while (!old.empty())
        if (auto node = old.extract(old.begin()); node.mapped().status == Ready && translate(node.key()))
            results.insert(std::move(node));
    // The results keep their numbers, but the eviction order is now that of the keys, not of age.
    for (const auto& [key, result] : results) {
        requestIndex[key] = result.sequence;
        evictionOrder.push_back(key);
    }
    return results.size();
}

void HitSpectrumWorker::forEachSpectrum(const fn::Fn<void(const HitSpectrumKey&, const HitSpectrum&)>& visit) const
{
    const std::scoped_lock lock(mutex);
    // Skips a spectrum whose key has been requested again, since a newer result is due.
    for (const auto& [key, result] : results)
        if (result.status == Ready && isLatest(key, result.sequence))
            visit(key, result.spectrum);
}

void HitSpectrumWorker::replaceSpectra(const std::map<HitSpectrumKey, HitSpectrum>& spectra)
{
    const std::scoped_lock lock(mutex);
    forgetAll();
    for (const auto& [key, spectrum] : spectra) {
        // With more than `maxResults` spectra, those with the smallest keys are evicted again as
        // the later ones are stored.
        const auto sequence = requestIndex[key] = ++requestCounter;
        storeResult(key, {Ready, sequence, spectrum});
    }
}

} // namespace bt6::map
