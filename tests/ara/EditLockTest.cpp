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

} // namespace
} // namespace bt6::ara
