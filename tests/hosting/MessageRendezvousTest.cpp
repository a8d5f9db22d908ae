#include "hosting/MessageRendezvous.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace bt6 {
namespace {

TEST(MessageRendezvous, RunsTheStepOnTheMessageThreadForTheThreadThatWaits)
{
    MessageRendezvous rendezvous;
    std::atomic<bool> ranOnMessageThread{false}, answered{false}, returned{false};
    std::thread waiting([&] {
        answered = rendezvous.runOnMessageThread(
            [&] { ranOnMessageThread = juce::MessageManager::existsAndIsCurrentThread(); });
        returned = true;
    });
    EXPECT_TRUE(test::pumpUntil([&] { return returned.load(); }));
    waiting.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(ranOnMessageThread);
}

// The message thread may be tearing the owner down and waiting for the very thread that waits for it.
TEST(MessageRendezvous, CancellingReleasesAThreadThatWaitsForAMessageThatWillNotRun)
{
    std::atomic<bool> stepRan{false}, answered{true};
    {
        MessageRendezvous rendezvous;
        std::thread waiting([&] { answered = rendezvous.runOnMessageThread([&] { stepRan = true; }); });
        while (rendezvous.waiters() == 0)
            std::this_thread::yield();
        // Without pumping: the message is queued but has not run when the owner goes.
        rendezvous.cancel();
        waiting.join();
    }
    EXPECT_FALSE(answered);
    test::pumpPending();
    EXPECT_FALSE(stepRan);
}

} // namespace
} // namespace bt6
