/*
 * Checks how a runner orders, stops, answers and destroys its jobs, and how the running job's
 * source is published on the controller. A held job spins until the test releases it or the runner
 * cancels it, which lets a test queue or clear work at a known moment. Jobs and callbacks write
 * into a log owned by the rig, and the tests pump the message loop until that log shows enough
 * progress to check.
 */
#include "ara/analysis/AraJobRunner.h"
#include "support/MessageLoop.h"
#include "support/ara/TestHost.h"

#include <gmock/gmock.h>

#include <mutex>
#include <thread>

namespace bt6::ara {
namespace {

using testing::ElementsAre;

/// What the jobs of one test saw, shared with the jobs themselves.
struct JobLog {
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<int> answered;
    std::vector<int> destroyed;
    std::vector<ObjectId> excludedDuringRun;
    std::vector<bool> destroyedOnMessageThread;
    // Holds -1 while no job is in its run, because 0 is a real job number.
    std::atomic<int> running{-1};
    std::atomic<bool> release{false};
};

/// Waits, while it runs, until released or stopped.
class HeldJob final : public RunnerJob {
public:
    HeldJob(JobLog& jobLog, int jobNumber, const AraDocumentController6& documentController, bool holds)
        : log(jobLog), number(jobNumber), controller(documentController), hold(holds)
    {}

    ~HeldJob() override
    {
        const std::scoped_lock scoped(log.mutex);
        log.destroyed.push_back(number);
        log.destroyedOnMessageThread.push_back(juce::MessageManager::getInstance()->isThisTheMessageThread());
    }

    ObjectId audioSource() const noexcept override { return ObjectId(100 + number); }

    AraAnalysisJob6::Result run(const std::atomic<bool>* cancel) override
    {
        {
            // The lock ends before the wait below. Held any longer, it would block destroyedCount
            // and the destructors of other jobs for as long as this job is held.
            const std::scoped_lock scoped(log.mutex);
            log.ran.push_back(number);
            log.excludedDuringRun.push_back(controller.excludedSource());
        }
        // Set after the log entry, so a test that sees this number knows the job is already listed
        // in ran.
        log.running = number;
        bool stopped = false;
        // A job that does not hold skips the loop, never looks at cancel and reports Completed.
        while (hold && !log.release.load()) {
            if (cancel->load()) {
                stopped = true;
                break;
            }
            std::this_thread::yield();
        }
        log.running = -1;
        AraAnalysisJob6::Result result;
        result.completed = !stopped;
        result.status = stopped ? JobStatus::Stopped : JobStatus::Completed;
        return result;
    }

private:
    JobLog& log;
    int number;
    const AraDocumentController6& controller;
    bool hold;
};

struct RunnerRig {
    RunnerRig() { test::startMessageThread(); }

    test::TestHost host;
    AraDocumentController6 controller{host};
    JobLog log;
    std::vector<JobStatus> statuses;
    // Declared last and so destroyed first, while the controller, log and statuses that jobs and
    // callbacks refer to still exist.
    std::unique_ptr<AraJobRunner> runner = std::make_unique<AraJobRunner>(controller);

    void queue(int number, bool front, bool hold = false, bool publish = true)
    {
        runner->enqueue(
            std::make_unique<HeldJob>(log, number, controller, hold),
            [this, number](AraAnalysisJob6::Result result) {
                log.answered.push_back(number);
                statuses.push_back(result.status);
            },
            front, publish);
    }

    bool destroyedCount(std::size_t count)
    {
        const std::scoped_lock scoped(log.mutex);
        return log.destroyed.size() >= count;
    }
};

TEST(AraJobRunner, RunsTheLatestFrontJobFirstAndTheBackJobsInOrder)
{
    RunnerRig rig;
    rig.queue(0, false, true); // holds the thread while the rest are queued
    // Job 0 must be running before the others arrive, or the front jobs 3 and 4 could be taken
    // ahead of it.
    ASSERT_TRUE(test::pumpUntil([&] { return rig.log.running == 0; }));
    rig.queue(1, false);
    rig.queue(2, false);
    rig.queue(3, true);
    rig.queue(4, true);
    rig.log.release = true;
    ASSERT_TRUE(test::pumpUntil([&] { return rig.log.answered.size() == 5; }));
    // Each front job goes ahead of what is waiting: 3 makes the queue 3, 1, 2, and 4 then makes it
    // 4, 3, 1, 2.
    EXPECT_THAT(rig.log.ran, ElementsAre(0, 4, 3, 1, 2));
    EXPECT_THAT(rig.log.answered, ElementsAre(0, 4, 3, 1, 2));
    // Each job's source was published while it ran, and nothing is left published.
    EXPECT_THAT(rig.log.excludedDuringRun, ElementsAre(100, 104, 103, 101, 102));
    EXPECT_EQ(rig.controller.excludedSource(), noObject);
    EXPECT_THAT(rig.log.destroyedOnMessageThread, testing::Each(true));
}

TEST(AraJobRunner, ClearingStopsTheRunningJobAndDropsTheBackQueue)
{
    for (const bool front : {false, true}) {
        SCOPED_TRACE(front ? "front job running" : "back job running");
        RunnerRig rig;
        rig.queue(0, front, true);
        ASSERT_TRUE(test::pumpUntil([&] { return rig.log.running == 0; }));
        rig.queue(1, false);
        rig.queue(2, true);
        rig.runner->clearPending();
        // Counts destroyed jobs rather than answers, because the dropped job 1 is destroyed
        // without one. Release is never set here, so job 0 can end by cancel alone.
        ASSERT_TRUE(test::pumpUntil([&] { return rig.destroyedCount(3); }));
        test::pumpPending();
        // The dropped back job is never run nor answered; a front job keeps its answer even when stopped.
        EXPECT_THAT(rig.log.ran, ElementsAre(0, 2));
        if (front) {
            EXPECT_THAT(rig.log.answered, ElementsAre(0, 2));
            EXPECT_EQ(rig.statuses.front(), JobStatus::Stopped);
        } else {
            EXPECT_THAT(rig.log.answered, ElementsAre(2));
        }
        EXPECT_EQ(rig.runner->generation(), 1u);
    }
}

TEST(AraJobRunner, AClearWhileIdleDoesNotStopTheNextJob)
{
    RunnerRig rig;
    rig.runner->clearPending();
    rig.queue(0, false, false, false);
    ASSERT_TRUE(test::pumpUntil([&] { return rig.log.answered.size() == 1; }));
    EXPECT_EQ(rig.statuses[0], JobStatus::Completed);
    // Without publishing, the controller's source is left as it is.
    EXPECT_THAT(rig.log.excludedDuringRun, ElementsAre(noObject));
}

TEST(AraJobRunner, ARunnerDestroyedWhileAJobRunsNeverCallsBack)
{
    RunnerRig rig;
    rig.queue(0, false, true);
    rig.queue(1, false);
    ASSERT_TRUE(test::pumpUntil([&] { return rig.log.running == 0; }));
    rig.runner.reset(); // waits for the job, which sees the stop request
    // The log belongs to the rig and outlives the runner, so both jobs can still record their end,
    // job 1 without having run.
    ASSERT_TRUE(test::pumpUntil([&] { return rig.destroyedCount(2); }));
    test::pumpPending();
    EXPECT_TRUE(rig.log.answered.empty());
    EXPECT_THAT(rig.log.ran, ElementsAre(0));
}

TEST(AraJobRunner, ANullJobIsIgnored)
{
    RunnerRig rig;
    bool called = false;
    rig.runner->enqueue(
        nullptr, [&](AraAnalysisJob6::Result) { called = true; }, true, true);
    // An ordinary job queued behind the null one. Once it is answered, a callback for the null job
    // at the front would have had its turn.
    rig.queue(0, false);
    ASSERT_TRUE(test::pumpUntil([&] { return rig.log.answered.size() == 1; }));
    EXPECT_FALSE(called);
}

} // namespace
} // namespace bt6::ara
