/*
 * Checks that a stopped worker either ends its task in time or leaves it running and counts it,
 * and that this count limits later starts. Each test starts a task, stops it with a time limit and
 * reads the result. The count of abandoned tasks is read from the class, not from one worker, so
 * the second test compares it with a baseline.
 */
#include "core/threads/DetachableWorker.h"

#include <gtest/gtest.h>

#include <thread>

namespace bt6::worker {
namespace {

using namespace std::chrono_literals;
using Priority = DetachableWorker::Priority;
using StopResult = DetachableWorker::StopResult;

TEST(DetachableWorker, WakesASleepingTaskAndRunsOneAtATime)
{
    DetachableWorker worker;
    bool interrupted = false;
    // sleepFor gives false when the stop cuts the hour short.
    const auto sleep = [&](StopSignal& signal) { interrupted = !signal.sleepFor(1h); };
    ASSERT_TRUE(worker.start("sleeper", Priority::Normal, sleep, 2));
    EXPECT_FALSE(worker.start("second", Priority::Normal, sleep, 2));
    EXPECT_EQ(worker.stop(60000), StopResult::Finished);
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(worker.stop(0), StopResult::NotRunning);
}

TEST(DetachableWorker, AnAbandonedTaskCountsAgainstTheLimitUntilItEnds)
{
    DetachableWorker worker;
    const auto release = std::make_shared<platform::Semaphore>();
    const auto nothing = [](StopSignal&) {};
    const int abandoned = DetachableWorker::abandonedCount();

    ASSERT_TRUE(worker.start(
        "stubborn", Priority::Normal, [release](StopSignal&) { release->wait(); }, 1));
    EXPECT_EQ(worker.stop(1), StopResult::Abandoned);
    EXPECT_EQ(DetachableWorker::abandonedCount(), abandoned + 1);
    EXPECT_FALSE(worker.start("next", Priority::Normal, nothing, 1));

    release->post();
    // The released task needs a moment to end, so the start is retried until the count is below
    // the limit of 1 again.
    while (!worker.start("next", Priority::Normal, nothing, 1))
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(release.use_count(), 1) << "the task was destroyed with its thread";
    EXPECT_EQ(worker.stop(60000), StopResult::Finished);
}

} // namespace
} // namespace bt6::worker
