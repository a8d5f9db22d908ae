/*
 * Checks the parts that steer and report the engine's state, with time passed in as frames or
 * milliseconds, so that no test waits on a real clock. The pipeline tests step a PipelineMachine
 * and read the orders in each PipelineStep; the timeline tests record hops in a HitHistoryRing,
 * which a HitTimeline takes in when updated. State carries over from call to call, so the order of
 * calls within a test matters.
 */
#include "engine/status/DebouncedFlag.h"
#include "engine/status/HitTimeline.h"
#include "engine/status/LoadWindow.h"
#include "engine/status/PipelineMachine.h"

#include <gtest/gtest.h>

#include <memory>

namespace bt6::engine {
namespace {

using enum PipelineState;

/// Steps the machine in blocks of 10 ms and does the processor's share.
struct Pipeline : testing::Test {
    Pipeline() { machine.timing = KitTiming::forRate(44100.0); }

    PipelineStep step(PipelineInputs in)
    {
        in.frames = 441;
        const auto result = machine.step(in);
        // The samples are thrown away; applying the ramp is what moves it on by a block.
        std::vector<float> left(441), right(441);
        machine.outputRamp.apply(left, right);
        // Counted after the step, so the machine sees a block's frames only at its next step.
        machine.framesInState += 441;
        machine.framesWithStems += result.state == WarmingUp ? 441 : 0;
        return result;
    }

    /// Every step up to and with the first in `state`.
    std::vector<PipelineStep> runUntil(PipelineState state, const PipelineInputs& in)
    {
        // Makes one step even if the machine is already in `state`. The cap of 1000 steps, or 10
        // s, ends a run that never gets there.
        std::vector<PipelineStep> steps{step(in)};
        while (steps.back().state != state && steps.size() < 1000)
            steps.push_back(step(in));
        return steps;
    }

    PipelineMachine machine;
};

TEST_F(Pipeline, FadesOutWarmsUpRunsAndHandsBack)
{
    const auto entry = runUntil(Running, {.kitMode = true});
    ASSERT_EQ(entry.size(), 1u + 82u + 1u);
    EXPECT_EQ(entry[0].state, FadingOut);
    EXPECT_TRUE(entry[1].resetLanes && entry[1].resetSeparator && entry[1].stemRouting && !entry[1].stemsAudible);
    EXPECT_EQ(std::ranges::count_if(entry, &PipelineStep::holdStems), 21);
    EXPECT_TRUE(entry.back().stemsAudible && entry.back().feedModel);
    EXPECT_TRUE(machine.outputRamp.restsAt(1.0f));

    const auto exit = runUntil(SingleLane, {.playing = true});
    ASSERT_EQ(exit.size(), 13u);
    EXPECT_TRUE(exit[0].flushLanes && exit[0].handBack && exit[0].stemsAudible && !exit[1].stemsAudible);
    EXPECT_EQ(std::ranges::count_if(exit, &PipelineStep::fadeOtherLanes), 1);
    EXPECT_TRUE(exit[9].fadeOtherLanes && exit.back().restoreLanes);
}

TEST_F(Pipeline, AnAbandonedWarmUpStaysSilentForTheLookahead)
{
    runUntil(WarmingUp, {.kitMode = true});
    EXPECT_EQ(runUntil(SingleLane, {}).size(), 9u);
    EXPECT_TRUE(machine.outputRamp.restsAt(1.0f));
}

TEST_F(Pipeline, OfflineRunsAtOnceAndAFallbackFadesOutThenIn)
{
    const auto first = step({.kitMode = true, .offline = true});
    EXPECT_TRUE(first.state == Running && first.nudgeSeparator && machine.settled);

    machine.fallback = StemFallback::FadingOut;
    const auto fading = step({.kitMode = true});
    EXPECT_TRUE(fading.clearStems && !fading.feedModel);
    EXPECT_TRUE(step({.kitMode = true, .holdOn = true}).muteLaneFlags);
    EXPECT_FALSE(step({.kitMode = true}).finishEngineCrossfade);
    EXPECT_TRUE(step({.kitMode = true, .subDone = true}).finishEngineCrossfade);
    EXPECT_EQ(machine.fallback, StemFallback::None);
}

TEST(StemWatch, TheWarningNeedsEnoughAudioAndSomePatience)
{
    LoadWindow window;
    window.push(0.0, 0, 0);
    window.push(1000.0, 48000, 48000);
    EXPECT_EQ(window.ratio(48000.0), -1.0);
    window.push(3000.0, 72000, 144000);
    // From the second push to the third, 24000 against 96000 gives 0.25; counted from the first it
    // would be 72000 / 144000, or 0.5.
    EXPECT_EQ(window.ratio(48000.0), 0.25) << "the first second has left the window";

    DebouncedFlag flag;
    // One flag takes the rows in turn: wanted from 0 it shows at 1000, and unwanted from 1500 it
    // clears 2000 ms later.
    for (const auto& [ms, wanted, shown] : {std::tuple(0, true, false),
                                            {999, true, false},
                                            {1000, true, true},
                                            {1500, false, true},
                                            {3499, false, true},
                                            {3500, false, false}})
        EXPECT_EQ(flag.update(ms, wanted), shown) << ms;
}

struct Timeline : testing::Test {
    Timeline() { ring->prepare(44100, 1); }

    /// One hop, with a hit at its end if `level` is set.
    void record(float level = 0.0f)
    {
        position += 256;
        const dsp::HopRecord hop{.position = position, .peak = level};
        // The onset lies 7000 past its hop, which the equal `hopOrigin` makes up for, so the hit
        // falls on this hop's cell.
        const OnsetRecord onset{.position = position + 7000, .level = level, .accepted = level > 0.0f};
        ring->record({.hops = {&hop, 1}, .hopOrigin = 7000, .onsets = {&onset, 1}});
    }

    bool update(double nowMs, bool live = false) { return timeline.update(*ring, 44100, nowMs, live, 256); }

    std::unique_ptr<HitHistoryRing> ring = std::make_unique<HitHistoryRing>();
    HitTimeline timeline;
    std::int64_t position = 0;
};

TEST_F(Timeline, KeepsOneToTwoMinutesWithItsHitsOnTheirCells)
{
    // 60 * 44100 / 256 is 10335.9, cut to whole cells.
    constexpr int minute = 10335;
    for (int cell = 0; cell < minute + 2; ++cell) {
        record(cell == 0 || cell == 5000 ? 0.5f : 0.0f);
        if (cell % 1000 == 0 || cell == minute)
            update(0.0);
    }
    // The loop's last update took in `minute` + 1 hops; the other `minute` cells have no hop
    // behind them. One more hop waits in the ring, and taking it in cuts the cells to the newest
    // minute.
    EXPECT_EQ(std::ssize(timeline.cells()), 2 * minute + 1);
    EXPECT_EQ(timeline.events().size(), 2u);

    update(0.0);
    EXPECT_EQ(std::ssize(timeline.cells()), minute);
    ASSERT_EQ(timeline.events().size(), 1u);
    // Hops 0 and 1 are gone, so hop 5000 is at index 4998. Its hit lies at the hop's end, 4999 *
    // 256, hence the - 1.
    EXPECT_EQ(timeline.cells().at(timeline.events()[0].position / 256 - 1).level, 0.5f);
}

TEST_F(Timeline, ScrollsByTheClockWhileNoAudioComesAndResumesThere)
{
    record();
    update(0.0, true);
    const auto cells = std::ssize(timeline.cells());
    EXPECT_FALSE(update(150.0, true));
    EXPECT_TRUE(update(1047.0, true));
    EXPECT_EQ(std::ssize(timeline.cells()), cells + 172);

    ring->setBlockTime(2'000'000);
    record(0.5f);
    update(2001.0, true);
    // A cell lasts about 5.8 ms, so 345 cells are the 2 s since the first hop: those that the
    // clock added are not added again.
    EXPECT_EQ(std::ssize(timeline.cells()), cells + 345);
    EXPECT_EQ(timeline.cells().back().level, 0.5f);
}

TEST_F(Timeline, PreparingAgainKeepsTheHistoryUnlessItsRateOrCellChanges)
{
    record();
    const int generation = ring->generation();
    ring->prepare(44100, 1);
    EXPECT_EQ(ring->generation(), generation);
    EXPECT_EQ(ring->frameCount(), 1);
    ring->prepare(48000, 1);
    EXPECT_EQ(ring->generation(), generation + 1);
    EXPECT_EQ(ring->frameCount(), 0);
    ring->prepare(48000, 2);
    EXPECT_EQ(ring->generation(), generation + 2);
}

} // namespace
} // namespace bt6::engine
