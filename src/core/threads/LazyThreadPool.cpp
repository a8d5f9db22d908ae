#include "core/threads/LazyThreadPool.h"

#include "platform/System.h"

namespace bt6 {

LazyThreadPool::LazyThreadPool(const char* name, juce::Thread::Priority priority)
    : options(juce::ThreadPoolOptions{}.withThreadName(name).withNumberOfThreads(1).withDesiredThreadPriority(priority))
{}

void LazyThreadPool::addJob(std::function<void()> job)
{
    const std::lock_guard lock(mutex);
    if (stopping)
        return;
    if (!pool)
        pool = std::make_unique<juce::ThreadPool>(options);
    // A job frees its working buffers on this thread, where the heap would keep them for this thread alone.
    pool->addJob([job = std::move(job)] {
        job();
        platform::returnFreedMemory();
    });
}

void LazyThreadPool::shutDown()
{
    std::unique_ptr<juce::ThreadPool> leaving;
    {
        const std::lock_guard lock(mutex);
        stopping = true;
        leaving = std::move(pool);
    }
    // The pool's own destructor would give up after five seconds and leave the job running in a freed processor.
    constexpr int noTimeLimit = -1;
    if (leaving)
        leaving->removeAllJobs(true, noTimeLimit);
}

bool LazyThreadPool::isIdle() const
{
    const std::lock_guard lock(mutex);
    return !pool || pool->getNumJobs() == 0;
}

} // namespace bt6
