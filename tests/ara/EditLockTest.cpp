/*
 * Drives the lock from two sides: readers that try once or wait up to a limit, and a writer that
 * may lock again on its own thread. The main thread sets up each situation, and a second thread
 * takes the part that has to wait. Atomics carry the outcome back, and are read for the final
 * result after a join.
 */
#include "ara/document/EditLock.h"

#include <gmock/gmock.h>

#include <thread>

namespace bt6::ara {
namespace {

TEST(EditLock, AWriterWaitsForTheReadersInsideAndRefusesNewOnes)
{
    EditLock lock;
    ASSERT_TRUE(lock.tryEnterReader());
    std::atomic<bool> writing{false};
    std::jthread writer([&] {
        lock.lock();
        writing = true;
        lock.unlock();
    });
    // Ends once the writer has announced itself, which is before it gets in. Without this wait the
    // next tryEnterReader could run before the writer's thread has started, and succeed.
    while (!lock.writerActive())
        std::this_thread::yield();
    EXPECT_FALSE(lock.tryEnterReader()) << "a waiting writer holds new readers out";
    EXPECT_FALSE(writing.load()) << "the writer is still waiting for the reader inside";
    lock.leaveReader();
    writer.join();
    EXPECT_TRUE(writing.load());
    EXPECT_TRUE(lock.tryEnterReader());
    lock.leaveReader();
}

TEST(EditLock, TheOwnerDeepensItAndAClosedLockRefusesReadersForGood)
{
    EditLock lock;
    lock.lock();
    lock.lock();
    EXPECT_EQ(lock.depthHere(), 2);
    lock.unlock();
    EXPECT_TRUE(lock.writerActive());
    lock.unlock();
    EXPECT_FALSE(lock.writerActive());
    lock.close();
    EXPECT_FALSE(lock.tryEnterReader());
    EXPECT_TRUE(lock.writerActive());
}

TEST(EditLock, AnOfflineReaderWaitsOutAnotherThreadsWriterButNeverItsOwnOrAClosedLock)
{
    // The limit is far beyond any test's run: a wait that should not happen hangs the test rather than passing late.
    constexpr double forever = 3'600'000.0;
    EditLock lock;
    lock.lock();
    EXPECT_FALSE(lock.enterReaderWithin(forever)) << "the writer's own thread is refused at once";

    std::atomic<int> reader{-1};
    std::jthread offline([&] { reader = lock.enterReaderWithin(forever) ? 1 : 0; });
    lock.unlock();
    offline.join();
    ASSERT_EQ(reader.load(), 1) << "the writer let go, so the waiting reader got in";
    lock.leaveReader();

    lock.lock();
    reader = -1;
    std::jthread closing([&] { reader = lock.enterReaderWithin(forever) ? 1 : 0; });
    // Closing comes before the unlock: were the lock let go first, the waiting reader could get in
    // and store 1.
    lock.close();
    lock.unlock();
    closing.join();
    EXPECT_EQ(reader.load(), 0) << "a lock closed while a reader waits refuses it";
}

} // namespace
} // namespace bt6::ara
