/*
 * Checks the parts that keep a live separation within its time: how many threads to use, when a
 * host's block may wait, when to report trouble, what to replay after an interruption, and how a
 * self-test judges speed and sameness. Time is mostly handed in as numbers, as hop lengths or time
 * stamps, so the results do not depend on the machine. Only the timed runs and the gate read the
 * real clock. Each test feeds a made-up sequence to one object and compares its answers at chosen
 * steps, where the order of the calls is part of the input.
 */
#include "models/ModelFixtures.h"
#include "models/selftest/SelfTestMeasures.h"
#include "models/selftest/SlownessWindow.h"
#include "models/separator/StemModel.h"
#include "models/stemworker/InputHistory.h"
#include "models/stemworker/LivePacer.h"
#include "models/stemworker/StruggleDetector.h"
#include "models/stemworker/ThreadGovernor.h"
#include "support/PrivateHome.h"
#include "weights/ContainerWriter.h"
#include "weights/SeparatorModels.h"

#include <gtest/gtest.h>

#include <future>

namespace bt6::kitsense {
namespace {

using namespace test;

/// The thread counts that a governor goes through in 20 s on a machine where `loadWith(threads)` holds.
std::vector<int> countsTried(int maxThreads, double (*loadWith)(int))
{
    ThreadGovernor governor(maxThreads);
    std::vector<int> counts{governor.threads()};
    // The load of a hop comes from the count in force, so each decision feeds the next one. Only
    // changes are recorded, and a return to an earlier count appears again, as in 4, 5, 4.
    for (int hop = 0; hop < 160; ++hop)
        if (const int next = governor.update(loadWith(counts.back()), 0.125); next != counts.back())
            counts.push_back(next);
    return counts;
}

TEST(ThreadGovernor, SettlesOnTheFewestThreadsThatHelp)
{
    EXPECT_EQ(countsTried(1, [](int) { return 2.0; }), (std::vector{1}));
    // A governor starts at four threads, or at the limit if that is lower. A load of 0.1 / threads
    // is still only 0.1 on one thread, so it steps down to the end.
    EXPECT_EQ(countsTried(16, [](int threads) { return 0.1 / threads; }), (std::vector{4, 3, 2, 1}));
    // Four threads give a load of 1.0 and the count goes straight to 8, where the load is 0.5. In
    // the next case 2.8 / 4 = 0.7 asks for just one more, and 0.56 on five is left alone.
    EXPECT_EQ(countsTried(16, [](int threads) { return 4.0 / threads; }), (std::vector{4, 8}));
    EXPECT_EQ(countsTried(8, [](int threads) { return 2.8 / threads; }), (std::vector{4, 5}));
    // A constant load means that threads change nothing. The trial of a fifth is taken back and
    // not repeated within the 20 s.
    EXPECT_EQ(countsTried(8, [](int) { return 0.7; }), (std::vector{4, 5, 4})) << "the fifth did not help";
    EXPECT_EQ(countsTried(4, [](int) { return 0.65; }), (std::vector{4, 3})) << "nor did the fourth";
}

TEST(LivePacer, AllowsWaitingOnlyWhileTheHostRunsAhead)
{
    constexpr std::int64_t ms = 1'000'000;
    // Blocks of 10 ms that take 1 ms, and come `periodMs` apart.
    const auto allowances = [](std::int64_t periodMs, bool armed, bool mayWait = true) {
        // Each call uses a fresh pacer, so no run inherits the lead that another built up. Block n
        // begins at n * periodMs and ends 1 ms later. With a period of 1 the blocks touch, and
        // with 4 there is a pause of 3 ms after each.
        LivePacer pacer;
        pacer.setMaxWaitSeconds(0.1);
        if (armed)
            pacer.arm();
        std::vector<int> micros;
        for (std::int64_t block = 0; block < 251; ++block) {
            micros.push_back(pacer.waitAllowanceMicros(mayWait, 480, 48000.0, 0, block * periodMs * ms));
            pacer.noteBlockEnd((block * periodMs + 1) * ms);
        }
        return micros;
    };

    const std::vector<int> none(251);
    // A host that keeps real time earns no wait. One that runs ahead earns none either if the
    // pacer is not armed or the caller may not wait.
    EXPECT_EQ(allowances(10, true), none);
    EXPECT_EQ(allowances(1, false), none);
    EXPECT_EQ(allowances(1, true, false), none);
    EXPECT_EQ(allowances(4, true)[100], 5000) << "a burst with pauses earns half a block";

    const auto catchingUp = allowances(1, true);
    // Four blocks done are 40 ms of audio in 4 ms. Less the 25 ms that are kept, 11 ms would be
    // left, but the allowance is still only half a block here. By block 10 it follows the lead,
    // and later the 0.1 s set above caps it.
    EXPECT_EQ(catchingUp[4], 5000);
    EXPECT_NEAR(catchingUp[10], 65000, 1) << "90 ms ahead, less the 25 that are kept";
    EXPECT_EQ(catchingUp[249], 100000);
    EXPECT_EQ(catchingUp[250], 0);
}

TEST(StruggleDetector, NeedsTwoOverloadedWindowsCloseTogetherAndSpeaksOnce)
{
    StruggleDetector detector;
    // The second window comes 4999 ms after the first and gives no verdict, nor does the third,
    // 7002 ms after that. The windows at 43000 and 48000 are exactly 5000 ms apart and do. The
    // last one is overloaded too, but the detector has already spoken.
    for (const auto& [atMs, overloaded, verdict] : {std::tuple{20000, true, false},
                                                    {24999, true, false},
                                                    {32001, true, false},
                                                    {38000, false, false},
                                                    {43000, true, false},
                                                    {48000, true, true},
                                                    {53000, true, false}})
        EXPECT_EQ(detector.noteDropouts(overloaded, atMs), verdict) << atMs;
}

TEST(InputHistory, ReplaysFromTheOldestSignalAndLessAfterAnInterruption)
{
    const HopGeometry geometry(false);
    InputHistory history(geometry);
    // Each hop holds one level throughout, so its last sample is enough to identify it in a
    // replay.
    for (const float level : {9.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.0f, 3.0f, 4.0f})
        history.append(Signal(2 * geometry.frames, level));
    const auto replay = [&](int affordableHops) {
        Signal levels;
        for (history.beginReplay(affordableHops); history.replaying();)
            levels.push_back(history.nextReplayHop().back());
        return levels;
    };

    // The replay begins at the 1, past the two silent hops that follow the 9. The single silent
    // hop between 1 and 2 is kept, since dropping it would shift what follows.
    EXPECT_EQ(replay(100), (Signal{1, 0, 2, 3, 4}));
    EXPECT_EQ(replay(2), (Signal{3, 4}));
    // This replay is begun and never drained, so the next begin counts as an interruption and
    // returns three hops instead of five.
    history.beginReplay(100);
    EXPECT_EQ(replay(100), (Signal{2, 3, 4}));
    history.forget();
    EXPECT_TRUE(replay(100).empty());
}

TEST(SlownessWindow, JudgesTheLastSecondAndIsLenientAtFirst)
{
    const auto firstSlowHop = [](bool strict, double (*ratioAt)(int)) {
        SlownessWindow window(strict);
        for (int hop = 1; hop <= 40; ++hop)
            if (window.add(ratioAt(hop), 0.25))
                return hop;
        return 0;
    };
    // Hops last 0.25 s, so a ratio of 1.2 is caught after one second and 1.1 only after two.
    EXPECT_EQ(firstSlowHop(false, [](int) { return 1.2; }), 4);
    EXPECT_EQ(firstSlowHop(false, [](int) { return 1.1; }), 8);
    // Comparisons with NaN are false, so a plain threshold would let it pass. It has to count as
    // slow at once.
    EXPECT_EQ(firstSlowHop(false, [](int hop) { return hop == 20 ? NAN : 0.1; }), 20);
    EXPECT_EQ(firstSlowHop(false, [](int hop) { return hop % 3 == 0 ? 1.0 : 0.1; }), 0);
    // Hops 6 to 9 hold two slow ones, a mean of 0.55. Hops 3 to 6 hold two as well, but come too
    // early to be judged strictly. With one slow hop in four the mean stays at 0.325.
    EXPECT_EQ(firstSlowHop(true, [](int hop) { return hop % 3 == 0 ? 1.0 : 0.1; }), 9);
    EXPECT_EQ(firstSlowHop(true, [](int hop) { return hop % 4 == 0 ? 1.0 : 0.1; }), 0);
}

TEST(SelfTestMeasures, TimedRunsCaptureTheSameAudioAndNullDepthTellsWhenNot)
{
    weights::writeWeights(scratchPath("model"), weights::fixedSplitSeparator(), {});
    StemModel model;
    ASSERT_TRUE(model.load(scratchPath("model/weights.rsk"), WeightKeys::fromSettings()));
    // The last argument is asked whether to stop. A run stopped from the start returns no result,
    // rather than a time of zero.
    EXPECT_FALSE(timedRun(model, {1024, 0, 1}, nullptr, [] { return true; }));

    Signal first, second;
    EXPECT_GT(timedRun(model, {1024, 8, 4}, &first, [] { return false; })->cpuMs, 0.0);
    // The model carries state from hop to hop, so without the reset the second capture would
    // differ from the first.
    model.stream()->reset();
    const auto begun = std::chrono::steady_clock::now();
    timedRun(model, {1024, 8, 4, 0.02}, &second, [] { return false; });
    // Eight hops and four captured ones make twelve, with eleven gaps of 20 ms between them: 220
    // ms, less one for rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(219));

    const NullDepth same = nullDepth(first, second, 7, 2);
    EXPECT_TRUE(same.pass);
    EXPECT_EQ(same.frames, 4096);
    EXPECT_EQ(same.worstDb, -300.0);
    // Dropping 14 values removes one frame of 7 times 2. The remaining 4095 frames are identical,
    // yet do not pass.
    EXPECT_FALSE(nullDepth(std::span(first).subspan(14), std::span(second).subspan(14), 7, 2).pass);

    for (float& sample : second)
        sample *= 1.01f;
    EXPECT_FALSE(nullDepth(first, second, 7, 2).pass);
    // A gain of 1.01 leaves a difference of a hundredth of the signal, which is -40 dB.
    EXPECT_NEAR(nullDepth(first, second, 7, 2).worstDb, -40.0, 0.01);
    first[0] = NAN;
    EXPECT_FALSE(nullDepth(first, first, 7, 2).pass);
}

TEST(SelfTestMeasures, TheGateAdmitsOneAtATimeAndSharesFollowTheBusyTime)
{
    const auto anotherGetsIn = [] {
        // The attempt needs a thread of its own, because this one may hold the gate. The lock it
        // gets is a temporary and is released at once, so a successful attempt does not keep the
        // gate shut.
        return std::async(std::launch::async,
                          [] {
                              return GauntletGate::acquire(std::chrono::steady_clock::now() +
                                                           std::chrono::milliseconds(5))
                                  .owns_lock();
                          })
            .get();
    };
    auto gate = GauntletGate::acquire(std::chrono::steady_clock::now());
    EXPECT_FALSE(anotherGetsIn());
    gate.unlock();
    EXPECT_TRUE(anotherGetsIn());

    // The quotient is rounded down and kept between 1 and 8: 23.2 / 2 = 11.6 gives 8, 23.2 / 10
    // gives 2 and 23.2 / 30 gives 1. A busy time of zero must not be divided by, and gives 1.
    for (const auto& [busyMs, shares] : {std::pair{2.0, 8}, {10.0, 2}, {30.0, 1}, {0.0, 1}})
        EXPECT_EQ(gpuShareCount(busyMs, 23.2), shares);
}

} // namespace
} // namespace bt6::kitsense
