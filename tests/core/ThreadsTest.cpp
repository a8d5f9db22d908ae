/*
 * Tests the pieces that pass data and calls between threads: a ring, a triple buffer, a worker and
 * a lifetime guard. In most tests one side runs on a second thread while the test thread checks
 * what arrives. The last test needs a message loop, because posted calls wait there until it is
 * pumped.
 */
#include "core/log/Log.h"
#include "core/threads/Lifetime.h"
#include "core/threads/SpscRing.h"
#include "core/threads/TripleBuffer.h"
#include "core/threads/Worker.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

#include <gmock/gmock.h>
#include <juce_events/juce_events.h>

namespace bt6::core {

using namespace std::chrono_literals;

TEST(SpscRing, UsesEverySlotAndRefusesMore)
{
    SpscRing<std::unique_ptr<int>, 3> ring;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ring.push(std::make_unique<int>(i)));

    // A refused push must leave the pointer with the caller, or the value would be lost.
    auto refused = std::make_unique<int>(3);
    EXPECT_FALSE(ring.push(std::move(refused)));
    EXPECT_TRUE(refused);
    EXPECT_EQ(**ring.pop(), 0);
    EXPECT_EQ(ring.size(), 2u);
}

TEST(SpscRing, DeliversEverythingInOrderAcrossThreads)
{
    constexpr int count = 20'000;
    SpscRing<int, 500> ring;
    // Declared after the ring, the thread is joined before the ring is destroyed.
    const std::jthread producer([&] {
        for (int i = 0; i < count; ++i)
            while (!ring.push(i))
                std::this_thread::yield();
    });

    int expected = 0, misplaced = 0;
    while (expected < count)
        ring.drain([&](int value) { misplaced += value != expected++; });
    EXPECT_EQ(misplaced, 0);
}

TEST(TripleBuffer, TheReaderNeverSeesATornOrOlderValue)
{
    constexpr int last = 200'000;
    TripleBuffer<std::array<int, 64>> buffer;
    EXPECT_FALSE(buffer.refresh());
    const std::jthread writer([&] {
        for (int i = 1; i <= last; ++i) {
            buffer.draft().fill(i);
            buffer.publishDraft();
        }
    });

    // The reader may skip values or see one twice, but none may be older than the last. A torn
    // value would show as 64 numbers that are not all equal.
    for (int seen = 0; seen < last;) {
        const auto& value = buffer.latest();
        ASSERT_GE(value.front(), seen);
        seen = value.front();
        ASSERT_EQ(std::ranges::count(value, seen), std::ssize(value));
    }
    EXPECT_FALSE(buffer.refresh());
}

TEST(Worker, MissesNoWakeUpAndCanBeStartedAgain)
{
    platform::Semaphore served;
    Worker worker;
    for (int life = 0; life < 2; ++life) {
        worker.start("server", [&] {
            // The body ends when a wait gives false after stop. The hour in the second life is far
            // longer than the 60 s below, so a missed wake-up fails the test and cannot pass as a
            // timeout.
            while (life == 0 ? worker.wait() : worker.waitFor(1h))
                served.post();
        });
        for (int i = 0; i < 200; ++i) {
            {
                // The wake-up is meant for the audio thread, so it must not allocate.
                const test::AllocationGuard audioThread;
                worker.wake();
            }
            ASSERT_TRUE(served.waitFor(60s));
        }
        worker.stop();
        EXPECT_FALSE(worker.isRunning());
    }
}

TEST(Worker, LogsWhatItsBodyThrows)
{
    Worker worker;
    worker.start("loader", [] { throw std::runtime_error("E12"); });
    // Stopping waits for the body to end, so its error is in the log before the next line looks.
    worker.stop();
    EXPECT_THAT(log::recentText(), testing::EndsWith("  loader failed: E12\n"));
}

TEST(Lifetime, CallsForAnOwnerThatHasGoneAreDropped)
{
    const juce::ScopedJuceInitialiser_GUI messageThread;
    std::string calls;
    Lifetime stays;
    auto goes = std::make_unique<Lifetime>();
    auto guarded = goes->guard([&](char letter) { calls += letter; });

    guarded('a');
    std::thread([&] {
        // Posted while the owner lives, but the loop first runs after the reset below, so the call
        // finds its owner gone.
        goes->post([&] { calls += 'x'; });
        stays.post([&] { calls += 'b'; });
    }).join();
    goes.reset();
    guarded('y');

    // The call for 'b' was posted after the one for 'x', so once it has run, 'x' has had its turn.
    ASSERT_TRUE(test::pumpUntil([&] { return calls.ends_with('b'); }));
    EXPECT_EQ(calls, "ab");
}

} // namespace bt6::core
