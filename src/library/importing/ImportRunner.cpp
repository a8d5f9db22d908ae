/*
 * Runs queued import requests on one worker thread: plan the files, import set after set, then
 * store an outcome for takeOutcome. One mutex guards the requests, outcomes, state and links, and
 * it is released while files are read or written. It is not recursive, so isStopping and the
 * planner's callback must be called without it. A request stays at the front of the queue until
 * finishJob, which is how stop spares the running job.
 */
#include "library/importing/ImportRunner.h"

#include "core/threads/SharedSlot.h"

namespace bt6::core {

using namespace lib::libimport;

namespace {

constexpr ImportState aboutToScan{.active = true, .scanning = true};

} // namespace

std::shared_ptr<ImportRunner> ImportRunner::shared()
{
    static SharedSlot<ImportRunner> slot;
    return slot.acquire([] { return std::make_shared<ImportRunner>(); });
}

ImportRunner::~ImportRunner()
{
    // The flag has to be up before the wait, or the thread would work through the whole job and
    // those behind it.
    stop();
    thread.stop();
}

void ImportRunner::enqueue(Request request)
{
    const std::scoped_lock lock(mutex);
    queue(std::move(request));
}

bool ImportRunner::enqueueIfIdle(Request request)
{
    const std::scoped_lock lock(mutex);
    if (current.active || !requests.empty())
        return false;
    queue(std::move(request));
    return true;
}

void ImportRunner::queue(Request request)
{
    requests.push_back(std::move(request));
    if (!current.active)
        current = aboutToScan;
    if (!thread.isRunning()) {
        thread.start("bt6 import", [this] {
            do {
                while (const auto next = nextRequest())
                    finishJob(runJob(*next));
            } while (thread.wait());
        });
    }
    thread.wake();
}

void ImportRunner::stop()
{
    const std::scoped_lock lock(mutex);
    current.stopping = current.active;
    // A job that is running has its request at the front, and one that is about to run still gets its outcome.
    requests.resize(std::min<std::size_t>(requests.size(), 1));
}

ImportState ImportRunner::state() const
{
    const std::scoped_lock lock(mutex);
    return current;
}

std::optional<lib::ImportOutcome> ImportRunner::takeOutcome()
{
    const std::scoped_lock lock(mutex);
    if (outcomes.empty())
        return std::nullopt;
    Outcome oldest = std::move(outcomes.front());
    outcomes.pop_front();
    return oldest;
}

void ImportRunner::link(LibraryIndexHub::Client& client)
{
    const std::scoped_lock lock(mutex);
    if (std::ranges::find(links, &client) == links.end())
        links.push_back(&client);
}

void ImportRunner::unlink(LibraryIndexHub::Client& client)
{
    const std::scoped_lock lock(mutex);
    std::erase(links, &client);
}

std::optional<ImportRunner::Request> ImportRunner::nextRequest()
{
    const std::scoped_lock lock(mutex);
    return requests.empty() ? std::nullopt : std::optional(requests.front());
}

lib::ImportOutcome ImportRunner::runJob(const Request& request)
{
    const auto noteFound = [this](std::size_t count) {
        const std::scoped_lock lock(mutex);
        current.found = count;
    };
    const ImportPlan plan = planImport(request.paths, std::bind_front(&ImportRunner::isStopping, this), noteFound);
    {
        const std::scoped_lock lock(mutex);
        current.scanning = false;
        current.progress = {.total = plan.sets.size()};
    }

    // Read here too, because a stop during the scan may leave no sets, and then the loop never
    // looks.
    Outcome outcome{.notAudioCount = plan.notAudioCount, .stopped = isStopping()};
    for (const PlannedSet& planned : plan.sets) {
        // A stop during the last set goes unrecorded, as no planned set was left out.
        outcome.stopped = isStopping();
        if (outcome.stopped)
            break;
        // add reads this thread's error after importSet, so an older one must not linger.
        fs::threadFileError() = {};
        const SetOutcome set = importSet(planned, request.destination, request.options);
        outcome.add(planned, set);
        noteProgress(outcome, set.path);
    }
    outcome.word();
    return outcome;
}

void ImportRunner::noteProgress(const Outcome& soFar, const std::string& newSet)
{
    const std::scoped_lock lock(mutex);
    // Empty sets count as done only: of 5 with one empty and one failed, done is 5, imported 3 and
    // failed 1.
    ++current.progress.done;
    current.progress.imported = soFar.writtenSets.size();
    current.progress.failed = soFar.failures.size();
    // The mutex is held during the calls, so unlink cannot return while its client is in use here.
    if (!newSet.empty())
        for (LibraryIndexHub::Client* client : links)
            client->requestRescan(newSet);
}

void ImportRunner::finishJob(Outcome outcome)
{
    const std::scoped_lock lock(mutex);
    outcomes.push_back(std::move(outcome));
    requests.pop_front();
    // Replacing the whole state clears stopping, so the next job does not begin stopped.
    current = requests.empty() ? ImportState{} : aboutToScan;
}

bool ImportRunner::isStopping() const
{
    return state().stopping;
}

} // namespace bt6::core
