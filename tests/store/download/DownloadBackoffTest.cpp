/*
 * Checks the growing pauses between download tries and the countdown shown to the user, without
 * waiting for real. The backend fails with Unreachable, so the queue's worker keeps backing off
 * through HeldWait, which lets three pauses pass and then blocks the worker in the fourth. While
 * it is held there, the test moves the manual clock and reads the entry and its banner note.
 * Releasing the worker and stopping the queue must then clear the countdown.
 */
#include "store/download/DownloadCoordinator.h"
#include "store/included/BannerContent.h"
#include "support/ManualClock.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace bt6::core::store {
namespace {

using Code = StoreStatus::Code;

/// A store that cannot be reached.
class UnreachableBackend final : public StoreBackend {
public:
    StoreStatus fetchCatalog(std::vector<StorePack>&, const std::atomic<bool>*) override
    {
        return StoreStatus::make(Code::Unreachable);
    }
    StoreStatus fetchManifest(const std::string&, PackManifest&, const std::atomic<bool>*) override
    {
        return StoreStatus::make(Code::Unreachable);
    }
    StoreStatus downloadFile(const std::string&, const ManifestFile&, const std::string&, std::uint64_t,
                             const Progress&, const std::atomic<bool>*) override
    {
        return StoreStatus::make(Code::Unreachable);
    }
};

/// Lets the first back-offs pass at once and holds the worker in the next one until released.
class HeldWait {
public:
    explicit HeldWait(int passing) : passing(passing) {}

    // Runs on the queue's worker. With passing = 3 the calls 1 to 3 return true at once; call 4
    // wakes waitForHold() and blocks until release(), then returns false.
    bool operator()(std::int64_t milliseconds)
    {
        std::unique_lock guard(lock);
        asked.push_back(milliseconds);
        if (static_cast<int>(asked.size()) <= passing)
            return true;
        changed.notify_all();
        changed.wait(guard, [&] { return released; });
        return false;
    }

    // Gives up after ten seconds and returns false, so a worker that never gets this far fails the
    // test instead of hanging it.
    bool waitForHold()
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10),
                                [&] { return static_cast<int>(asked.size()) > passing; });
    }

    void release()
    {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }

    // Written under the lock. The test reads it without one, which works because waitForHold() has
    // returned and the worker is then blocked.
    std::vector<std::int64_t> asked;

private:
    const int passing;
    std::mutex lock;
    // Signals both events, the worker reaching its hold and its release; each waiter checks its
    // own condition again after waking.
    std::condition_variable changed;
    bool released = false;
};

std::string bannerNote(const DownloadEntry& entry)
{
    IncludedLibraryStatus status;
    status.state = IncludedLibraryStatus::State::Running;
    return includedLibraryBannerContent(status, entry).note;
}

TEST(DownloadBackoff, TheWaitBeforeTheNextTryCountsDownOnTheClock)
{
    test::PrivateHome home;
    test::ManualClock clock;
    DownloadCoordinator queue(clock);
    UnreachableBackend backend;
    HeldWait wait(3);
    // Set before start(), so that the worker's first back-off already uses it.
    queue.setWait([&wait](std::int64_t ms) { return wait(ms); });
    std::filesystem::create_directories(test::scratchPath("staging"));
    queue.start(&backend, {test::scratchPath("staging"), test::scratchPath("installed")});
    ASSERT_TRUE(queue.enqueue("pack"));
    ASSERT_TRUE(wait.waitForHold());
    EXPECT_EQ(wait.asked, (std::vector<std::int64_t>{1000, 2000, 4000, 8000}));

    // advanceMs adds up. 8000 - 2500 leaves 5500, shown rounded up as 6 s; 5000 more leaves 500,
    // shown as 1 s. The last 600 passes the due time by 100: the rest stays at 0 and the note
    // drops the countdown, though the entry is still Queued because the worker is held.
    const struct {
        double advanceMs;
        std::int64_t leftMs;
        const char* note;
    } steps[]{{0, 8000, "Retrying (attempt 5) Retrying in 8 s"},
              {2500, 5500, "Retrying (attempt 5) Retrying in 6 s"},
              {5000, 500, "Retrying (attempt 5) Retrying in 1 s"},
              {600, 0, "Retrying (attempt 5)"}};
    for (const auto& step : steps) {
        clock.advanceMs(step.advanceMs);
        const auto entry = queue.statusOf("pack");
        EXPECT_EQ(entry.state, DownloadEntry::State::Queued);
        EXPECT_EQ(entry.retryInMs, step.leftMs) << step.advanceMs;
        EXPECT_EQ(bannerNote(entry), step.note);
    }

    // The held call ends only through release(), so this must come before stop().
    wait.release();
    queue.stop();
    const auto stopped = queue.statusOf("pack");
    EXPECT_EQ(stopped.statusText, "Stopped");
    EXPECT_EQ(stopped.retryInMs, 0);
    EXPECT_EQ(stopped.retryDueMicros, 0);
}

} // namespace
} // namespace bt6::core::store
