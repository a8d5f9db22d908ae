// The checks are compiled out of optimised builds; these tests hold them as a debug build has them.
#undef NDEBUG

#include "core/threads/ThreadCheck.h"

#include <gmock/gmock.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <latch>
#include <thread>

namespace bt6::core {
namespace {

// Asks the question on a new thread and joins it before reading the answer, so the two threads
// never touch the variable at once.
bool onAnotherThread(bool (*question)())
{
    bool answer = false;
    std::thread([&] { answer = question(); }).join();
    return answer;
}

bool messageThread()
{
    return isMessageThread();
}

bool audioBlock()
{
    return isInAudioBlock();
}

} // namespace

TEST(ThreadCheck, AnAudioBlockMarksOnlyItsOwnThreadAndNests)
{
    EXPECT_FALSE(isInAudioBlock());
    {
        BT6_AUDIO_BLOCK();
        EXPECT_TRUE(isInAudioBlock());
        // The mark belongs to a thread, so another one sees none while this block is open.
        EXPECT_FALSE(onAnotherThread(audioBlock));
        {
            // Leaving the inner scope must not clear the outer one's mark.
            const AudioBlockScope inner;
        }
        EXPECT_TRUE(isInAudioBlock());
    }
    EXPECT_FALSE(isInAudioBlock());
}

TEST(ThreadCheck, TheMessageThreadIsTheManagersOrAnyWhileThereIsNone)
{
    // In this style the child process runs the test program afresh and goes only into this test,
    // so it inherits no state from earlier ones.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a process of its own, where no test has made a message manager yet.
    EXPECT_EXIT(std::exit(onAnotherThread(messageThread) ? 0 : 1), testing::ExitedWithCode(0), "");

    // Creating the manager here makes this thread the message thread.
    const juce::ScopedJuceInitialiser_GUI manager;
    EXPECT_TRUE(isMessageThread());
    EXPECT_FALSE(onAnotherThread(messageThread));
}

TEST(ThreadCheck, ABrokenRuleAbortsWithTheRule)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const juce::ScopedJuceInitialiser_GUI manager;
    // Outside an audio block on the message thread both rules hold, so neither line may abort.
    BT6_ASSERT_MESSAGE_THREAD();
    BT6_ASSERT_NOT_AUDIO_THREAD();

    EXPECT_DEATH(std::thread([] { BT6_ASSERT_MESSAGE_THREAD(); }).join(), "thread rule broken: Message thread\\.");
    // This runs on the message thread itself, yet an open audio block is enough to break its rule.
    EXPECT_DEATH(
        {
            BT6_AUDIO_BLOCK();
            BT6_ASSERT_MESSAGE_THREAD();
        },
        "thread rule broken: Message thread\\.");
    EXPECT_DEATH(
        {
            BT6_AUDIO_BLOCK();
            BT6_ASSERT_NOT_AUDIO_THREAD();
        },
        "thread rule broken: Not the audio thread\\.");
}

TEST(ThreadCheck, AnAudioEntryTakesOneThreadAtATime)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AudioEntryMark mark;
    // Two threads enter one after the other: the mark refuses overlapping calls, not a change of
    // thread.
    for (int call = 0; call < 2; ++call)
        std::thread([&] {
            BT6_AUDIO_ENTRY(mark);
            EXPECT_TRUE(mark.isBusy());
        }).join();
    EXPECT_FALSE(mark.isBusy());

    EXPECT_DEATH(
        {
            std::latch inside(1);
            std::latch never(1);
            std::thread holder([&] {
                // The holder counts down only once it is inside and then waits forever, so the
                // second entry is sure to overlap it. It is detached because a join would never
                // return.
                BT6_AUDIO_ENTRY(mark);
                inside.count_down();
                never.wait();
            });
            holder.detach();
            inside.wait();
            BT6_AUDIO_ENTRY(mark);
        },
        "thread rule broken: Audio thread\\. One call at a time");
}

} // namespace bt6::core
