/*
 * Runs a task on a thread whose state is shared by the thread and its owner, so either may let go
 * first. `start` refuses or launches; `stop` raises the signal, waits for `done` up to the limit,
 * then joins or detaches. The live count is shared too, as an abandoned thread still has to lower
 * it.
 */
#include "core/threads/DetachableWorker.h"

#include "platform/SharedLibrary.h"
#include "platform/System.h"
#include "platform/ThreadTuning.h"

#include <thread>
#include <utility>

namespace bt6::worker {

namespace {

std::atomic<int> abandonedRuns{0};

} // namespace

struct DetachableWorker::Run {
    StopSignal signal;
    platform::Semaphore done;
    Task task;
    std::thread thread;
};

bool DetachableWorker::start(std::string label, Priority priority, Task task, int liveLimit)
{
    if (current || *liveThreads >= liveLimit)
        return false;

    auto run = std::make_shared<Run>();
    run->task = std::move(task);
    ++*liveThreads;
    try {
        run->thread = std::thread([run, live = liveThreads, label = std::move(label), priority] {
            platform::setCurrentThreadName(label);
            if (priority == Priority::Idle)
                platform::lowerThreadToIdlePriority();
            // The exchange destroys the task and its captures before `done` is posted, so they are
            // gone when `stop` reports Finished.
            std::exchange(run->task, nullptr)(run->signal);
            run->done.post();
            --*live;
        });
    } catch (const std::system_error&) {
        --*liveThreads;
        return false;
    }
    current = std::move(run);
    return true;
}

DetachableWorker::StopResult DetachableWorker::stop(int timeoutMs) noexcept
{
    const auto run = std::exchange(current, nullptr);
    if (!run)
        return StopResult::NotRunning;

    run->signal.request();
    if (run->done.waitFor(std::chrono::milliseconds(std::max(timeoutMs, 0)))) {
        run->thread.join();
        return StopResult::Finished;
    }
    // Comes before the detach, because the thread may go on running this module's code.
    platform::pinModule();
    run->thread.detach();
    ++abandonedRuns;
    return StopResult::Abandoned;
}

int DetachableWorker::abandonedCount() noexcept
{
    return abandonedRuns;
}

} // namespace bt6::worker
