/*
 * Runs queued jobs one at a time on its own thread and posts each result as a message, so that the
 * callback and the job's destruction happen on the message thread. A generation number tells a
 * result that clearPending overtook from a current one, and a shared flag silences messages that
 * outlive the runner. The lock guards only the queue; the cancel flag and the generation are
 * atomics, so a running job is reached without it.
 */
#include "ara/analysis/AraJobRunner.h"

namespace bt6::ara {

namespace {

constexpr int idleWaitMs = 50;

/// Delivers a finished job's result on the message thread, and destroys the job there.
class JobDoneMessage final : public juce::MessageManager::MessageBase {
public:
    JobDoneMessage(std::shared_ptr<AraJobRunner::Item> finished, std::shared_ptr<AraAnalysisJob6::Result> found,
                   bool isStale, std::shared_ptr<std::atomic<bool>> runnerAlive)
        : item(std::move(finished)), result(std::move(found)), stale(isStale), alive(std::move(runnerAlive))
    {}

    void messageCallback() override
    {
        // The runner is destroyed on this same thread, so alive cannot change between this check
        // and the callback.
        if (!stale && alive->load() && item->onDone)
            item->onDone(std::move(*result));
        item->job.reset();
    }

private:
    std::shared_ptr<AraJobRunner::Item> item;
    std::shared_ptr<AraAnalysisJob6::Result> result;
    bool stale;
    std::shared_ptr<std::atomic<bool>> alive;
};

/// Only releases an item on the message thread.
class ItemReleaseMessage final : public juce::MessageManager::MessageBase {
public:
    explicit ItemReleaseMessage(std::shared_ptr<AraJobRunner::Item> released) : item(std::move(released)) {}

    void messageCallback() override {}

private:
    std::shared_ptr<AraJobRunner::Item> item;
};

} // namespace

AraJobRunner::AraJobRunner(AraDocumentController6& documentController)
    : juce::Thread("Brontal6 ARA Analysis"), controller(documentController)
{
    startThread(juce::Thread::Priority::normal);
}

AraJobRunner::~AraJobRunner()
{
    alive->store(false);
    cancelRequested.store(true);
    signalThreadShouldExit();
    notify();
    // A thread killed in the middle of a job would take the host with it, so the job is waited for: it polls the
    // cancel flag between chunks.
    waitForThreadToExit(-1);
    const juce::ScopedLock scoped(lock);
    items.clear();
}

void AraJobRunner::enqueue(std::unique_ptr<RunnerJob> job, OnDone onDone, bool front, bool publishSource)
{
    if (!job)
        return;
    {
        const juce::ScopedLock scoped(lock);
        Item item{std::move(job), std::move(onDone), front, publishSource};
        // With a and b waiting, front jobs x and then y give the order y, x, a, b.
        if (front)
            items.push_front(std::move(item));
        else
            items.push_back(std::move(item));
    }
    notify();
}

void AraJobRunner::clearPending()
{
    // Declared outside the locked block, so that the dropped jobs and callbacks are destroyed
    // after the lock is released.
    std::deque<Item> removed;
    {
        const juce::ScopedLock scoped(lock);
        std::deque<Item> kept;
        for (auto& item : items)
            (item.front ? kept : removed).push_back(std::move(item));
        items = std::move(kept);
    }
    // Counted up before the cancel flag is set: a job that stops on the flag must find the new
    // number when run compares it, or its cut-short result would be delivered as current.
    generationCount.fetch_add(1);
    cancelRequested.store(true);
}

bool AraJobRunner::takeNext(Item& item)
{
    const juce::ScopedLock scoped(lock);
    const bool found = !items.empty();
    if (found) {
        item = std::move(items.front());
        items.pop_front();
    }
    cancelRequested.store(false);
    return found;
}

void AraJobRunner::run()
{
    while (!threadShouldExit()) {
        Item item;
        if (!takeNext(item)) {
            wait(idleWaitMs);
            continue;
        }
        const std::uint64_t generationAtStart = generationCount.load();
        const ObjectId source = item.job->audioSource();
        if (item.publishSource)
            controller.exchangeExcludedSource(source);
        auto result = item.job->run(&cancelRequested);
        if (item.publishSource)
            controller.exchangeExcludedSource(noObject);

        auto shared = std::make_shared<Item>(std::move(item));
        // On the way out no result is delivered, but the job must still be destroyed on the
        // message thread.
        if (threadShouldExit()) {
            (new ItemReleaseMessage(std::move(shared)))->post();
            return;
        }
        // A job begun at generation 3 is stale if the number is 4 when it ends, unless it was
        // queued at the front.
        const bool stale = !shared->front && generationCount.load() != generationAtStart;
        (new JobDoneMessage(std::move(shared), std::make_shared<AraAnalysisJob6::Result>(std::move(result)), stale,
                            alive))
            ->post();
    }
}

} // namespace bt6::ara
