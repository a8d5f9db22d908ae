/*
 * Tests the background builder: jobs run on its own thread, and a job's installer is posted back
 * for the test thread to run. PostedCalls collects those posts, Gate holds the builder's thread
 * busy, and recording notes when a job ran and when its result was installed. The tests wait on
 * counts and promises rather than on time, which keeps the order of events fixed.
 */
#include "ui/library/feed/LibraryFeedBuilder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <thread>

namespace bt6::ui::library {
namespace {

/// Stands in for the message thread: keeps what the builder posts until the test runs it.
struct PostedCalls {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::function<void()>> calls;
    // Counts posts over the whole test and never falls, so waitFor takes a running total, not the
    // number of calls still waiting.
    int posted = 0;

    // The returned function keeps a pointer to this object, so a test must declare PostedCalls
    // before its builder.
    LibraryFeedBuilder::Post post()
    {
        return [this](std::function<void()> call) {
            const std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
            ++posted;
            arrived.notify_all();
        };
    }

    void waitFor(int count)
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return posted >= count; });
    }

    void runAll()
    {
        // The calls are swapped out under the lock and run after it is released, so a call that
        // posts again cannot deadlock.
        std::vector<std::function<void()>> taken;
        {
            const std::lock_guard lock(mutex);
            taken.swap(calls);
        }
        for (auto& call : taken)
            call();
    }
};

/// A job that holds the builder's thread until the test lets it go.
struct Gate {
    std::promise<void> entered, opened;
    // Must follow opened, from which it is initialised.
    std::shared_future<void> open = opened.get_future().share();

    // Good for one run, as a second set_value on entered would throw. The empty installer posts
    // nothing, so the gate does not add to the posted count.
    LibraryFeedBuilder::Job job()
    {
        return [this] {
            entered.set_value();
            open.wait();
            return LibraryFeedBuilder::Installer{};
        };
    }
};

// Both vectors are held by reference and must outlive the job and its installer. The installer
// runs inside runAll on the test's thread, so `installed` needs no lock.
LibraryFeedBuilder::Job recording(std::vector<std::string>& ran, std::vector<std::string>& installed, std::string name)
{
    return [&ran, &installed, name] {
        ran.push_back(name); // the builder's thread alone touches `ran` until the test joins it
        return LibraryFeedBuilder::Installer{[&installed, name] { installed.push_back(name); }};
    };
}

constexpr LibraryFeedBuilder::Key gateKey = 1, keyA = 10, keyB = 20;

TEST(LibraryFeedBuilder, OnlyTheNewestWaitingJobOfAKeyRunsAndKeysRunInOrder)
{
    PostedCalls posted;
    std::vector<std::string> ran, installed;
    {
        LibraryFeedBuilder builder(posted.post());
        Gate gate;
        builder.submit(gateKey, gate.job());
        // From here the builder's thread is held in the gate, so the jobs submitted next have to
        // wait and can replace one another.
        gate.entered.get_future().wait();
        // B is submitted first but has the higher key, 20 against 10, so A3 still runs before it.
        builder.submit(keyB, recording(ran, installed, "B"));
        for (const char* name : {"A1", "A2", "A3"})
            builder.submit(keyA, recording(ran, installed, name));
        gate.opened.set_value();
        // Two posts, A3 and B. Leaving the scope then joins the builder's thread, which makes
        // `ran` readable here.
        posted.waitFor(2);
    }
    // Calls posted before the builder went still install their results afterwards.
    posted.runAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"A3", "B"}));
    EXPECT_EQ(installed, (std::vector<std::string>{"A3", "B"}));
}

TEST(LibraryFeedBuilder, AResultOvertakenByANewerSubmitIsDropped)
{
    PostedCalls posted;
    std::vector<std::string> ran, installed;
    LibraryFeedBuilder builder(posted.post());
    builder.submit(keyA, recording(ran, installed, "old"));
    posted.waitFor(1);
    // The old result is already posted but not yet run. Both calls arrive, and the old one finds
    // itself overtaken when it runs, so the check belongs at install time.
    builder.submit(keyA, recording(ran, installed, "new"));
    posted.waitFor(2);
    posted.runAll();
    EXPECT_EQ(installed, std::vector<std::string>{"new"});

    builder.submit(keyB, recording(ran, installed, "gone"));
    posted.waitFor(3);
    builder.invalidate(keyB);
    posted.runAll();
    EXPECT_EQ(installed, std::vector<std::string>{"new"}) << "an invalidated key gets no call";
}

TEST(LibraryFeedBuilder, AnEmptyResultPostsNothing)
{
    PostedCalls posted;
    std::vector<std::string> ran, installed;
    LibraryFeedBuilder builder(posted.post());
    builder.submit(keyA, [] { return LibraryFeedBuilder::Installer{}; });
    builder.submit(keyB, [] { return LibraryFeedBuilder::Installer{}; });
    // The highest key runs last, so once its post arrives both empty jobs are done and a count of
    // 1 proves they posted nothing.
    builder.submit(keyB + 1, recording(ran, installed, "last"));
    posted.waitFor(1);
    EXPECT_EQ(posted.posted, 1);
}

TEST(LibraryFeedBuilder, GoingAwayCancelsTheRunningJobAndPostsNothing)
{
    PostedCalls posted;
    std::promise<void> started;
    LibraryFeedBuilder::CancelFlag flagSeenByJob;
    bool sawCancel = false;
    {
        auto builder = std::make_unique<LibraryFeedBuilder>(posted.post());
        flagSeenByJob = builder->cancelFlag();
        // The job holds its own copy of the flag pointer, so it can poll without touching a
        // builder that is being destroyed.
        builder->submit(keyA, [&, cancel = builder->cancelFlag()] {
            started.set_value();
            while (!cancel->load())
                std::this_thread::yield();
            sawCancel = true;
            return LibraryFeedBuilder::Installer{[] { ADD_FAILURE() << "installed after the builder went"; }};
        });
        // Makes sure the job is running, not merely queued, before the builder goes.
        started.get_future().wait();
        // The destructor has to raise the flag before it waits for the thread, or the job would
        // spin forever. Once it returns, sawCancel can be read without a lock.
        builder.reset();
    }
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(flagSeenByJob->load()) << "the flag outlives the builder";
    EXPECT_EQ(posted.posted, 0);
}

} // namespace
} // namespace bt6::ui::library
