/*
 * Runs keyed jobs on one worker thread and posts their installers to the message thread. A submit
 * raises the key's generation and stores the job with it; the worker takes the lowest key, runs
 * its job with no lock held and posts a closure that checks the generation again before it
 * installs. The queue and the stop flag share one mutex, while the generations have their own in a
 * shared state that posted closures keep alive after the builder is gone.
 */
#include "ui/library/feed/LibraryFeedBuilder.h"

#include "core/log/Log.h"

namespace bt6::ui::library {

LibraryFeedBuilder::LibraryFeedBuilder(Post postToMessageThread) : post(std::move(postToMessageThread))
{
    worker.start("bt6 library feed", [this] {
        while (worker.wait())
            serveQueue();
    });
}

LibraryFeedBuilder::~LibraryFeedBuilder()
{
    {
        const std::lock_guard lock(queueMutex);
        stopping = true;
        cancel->store(true);
    }
    worker.stop();
}

std::uint64_t LibraryFeedBuilder::raiseGeneration(Key key)
{
    const std::lock_guard lock(state->mutex);
    return ++state->generations[key];
}

void LibraryFeedBuilder::submit(Key key, Job job)
{
    const std::uint64_t generation = raiseGeneration(key);
    {
        const std::lock_guard lock(queueMutex);
        queue.insert_or_assign(key, PendingJob{generation, std::move(job)});
    }
    worker.wake();
}

void LibraryFeedBuilder::invalidate(Key key)
{
    raiseGeneration(key);
    Job dropped; // destroyed outside the lock: a job may own much
    {
        const std::lock_guard lock(queueMutex);
        if (const auto waiting = queue.find(key); waiting != queue.end()) {
            dropped = std::move(waiting->second.job);
            queue.erase(waiting);
        }
    }
}

void LibraryFeedBuilder::serveQueue()
{
    for (;;) {
        Key key = 0;
        PendingJob pending;
        {
            const std::lock_guard lock(queueMutex);
            if (stopping || queue.empty())
                return;
            // Served in key order, not in the order of submission.
            auto first = queue.begin();
            key = first->first;
            pending = std::move(first->second);
            queue.erase(first);
        }

        Installer installer;
        try {
            if (pending.job)
                installer = pending.job();
        } catch (const std::exception& error) {
            log::write(std::string("Library feed job failed: ") + error.what());
        }
        // Frees what the job captured here, outside the lock, instead of holding it until the
        // posting is done.
        pending.job = nullptr;

        {
            const std::lock_guard lock(queueMutex);
            if (stopping)
                return;
        }
        if (!installer)
            continue;
        post([state = state, key, generation = pending.generation, installer = std::move(installer)] {
            {
                const std::lock_guard lock(state->mutex);
                const auto newest = state->generations.find(key);
                // A result made under generation 3 is dropped once the key stands at 4. The lock
                // ends before the installer runs, so an installer may itself submit without
                // deadlock.
                if (newest == state->generations.end() || newest->second != generation)
                    return;
            }
            installer();
        });
    }
}

} // namespace bt6::ui::library
