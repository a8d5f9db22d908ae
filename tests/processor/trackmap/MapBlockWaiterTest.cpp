#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/RunningInstance.h"
#include "processor/block/BlockRenderer.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/NoteOns.h"
#include "support/gui/StateBytes.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace bt6::test {

namespace {

constexpr int snare = core::Lane::Snare;

/// An instance in Drum mode with a snare set, prepared to bounce. No tick runs unless the test runs one.
struct BouncingSnare : RunningInstance {
    BouncingSnare()
    {
        host.restoreState(
            stateOf({laneSetsChunk({{snare, drums::writeSet(scratchPath("snare.qub"))}}), currentLaneChunk(snare)}));
        host.prepare(rate, blockSize, true);
        host.positionSamples = 0;
    }

    /// Bounces `take` at `sampleRate`, as a host that prepares for it first.
    Rendered bounceAt(double sampleRate, const Signal& take)
    {
        host.prepare(sampleRate, blockSize, true);
        return bounceTickingOnlyForWaits(take);
    }

    const MapBlockWaiter::Counts& counts() { return processor.renderer().mapWaiter.counts(); }

    /// Renders a block on a thread of its own, as a host bounces: the block may wait for the message thread.
    std::future<Rendered> renderBlock()
    {
        return std::async(std::launch::async, [this] { return host.play(Signal(blockSize)); });
    }

    /// Bounces `take` from the top, a block at a time, with a message thread that comes round only while a block
    /// waits for it: the map takes in what the lanes captured only when a block asks it to.
    Rendered bounceTickingOnlyForWaits(const Signal& take)
    {
        processor.timerCallback();
        host.positionSamples = 0;
        Rendered all{{{}}};
        for (std::size_t at = 0; at + blockSize <= take.size(); at += blockSize) {
            const auto begun = counts().waits.load();
            auto block =
                std::async(std::launch::async, [&] { return host.play(std::span(take).subspan(at, blockSize)); });
            while (block.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
                if (counts().waits != begun) {
                    pumpPending();
                    processor.timerCallback();
                }
            const auto part = block.get();
            all.channels.front().insert(all.channels.front().end(), part.channels.front().begin(),
                                        part.channels.front().end());
            all.midi.addEvents(part.midi, 0, -1, static_cast<int>(at));
        }
        stop();
        pumpUntil([&] { return !context.map.plans.measuring.laneJobRunning() && context.finishPool.isIdle(); });
        return all;
    }

    /// Lets the clock run out on every wait that opens from now on, until `block` has been rendered.
    void letNewWaitsTimeOut(std::future<Rendered>& block)
    {
        const auto open = counts().waits.load();
        while (block.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            if (counts().waits > open + counts().timeouts)
                clock.advanceMs(offlineTimeoutMs + 1000.0);
    }
};

/// A plan that plays one snare stroke in the first block, measured with the lane upright or flipped.
std::shared_ptr<map::TriggerPlan> planWithStroke(bool inverted)
{
    auto plan = std::make_shared<map::TriggerPlan>();
    plan->refineOn = true;
    plan->polarity[snare] = inverted;
    plan->lanes[snare].push_back(
        {.position = 200, .sample = 1, .velocity = 0.8f, .lane = snare, .sourcePosition = 200});
    return plan;
}

} // namespace

// The tick that a bounce waits for can take a vote over the track that turns a lane over, and publish the plan built
// on that vote with it. The block goes on with that plan at once, rather than wait out the time-out as if the map stood
// still, after which the blocks that follow would no longer wait for that plan.
TEST(MapBlockWaiter, ABlockGoesOnOnceThePlanFollowsALaneTurnedOver)
{
    BouncingSnare instance;
    auto& engine = instance.context.engine;
    auto measuring = planWithStroke(false);
    measuring->awaiting[snare].push_back(200);
    engine.installMapSnapshot(measuring);
    ASSERT_FALSE(engine.lane(snare).chain.polarity.isInverted());

    const auto& counts = instance.counts();
    auto block = instance.renderBlock();
    while (counts.waits == 0)
        ASSERT_NE(block.wait_for(std::chrono::milliseconds(1)), std::future_status::ready) << "the block never waited";

    // What the tick does: the vote's polarity first, then the plan measured on it.
    engine.lane(snare).chain.polarity.publish(true);
    engine.installMapSnapshot(planWithStroke(true));
    instance.letNewWaitsTimeOut(block);
    block.get();
    EXPECT_EQ(counts.waits, 1);
    EXPECT_EQ(counts.timeouts, 0);
}

// After the host changes the rate, each mapped stroke is measured afresh in the window that the lanes capture of it. A
// bounce plays it where that window measures it, as a playback does whose message thread keeps up: the block after a
// capture waits until a tick has taken the window in, however late the message thread would come round otherwise. The
// first bounce at the new rate therefore sounds as the next one, which plays every stroke from the map.
TEST(MapBlockWaiter, ABlockAfterACaptureWaitsForTheMapToTakeItsWindowIn)
{
    const auto takeAt = [](double sampleRate) {
        return drums::renderTrack(drums::pulse({}, 6, 0.5, 0.5), sampleRate, 4.0).mix;
    };
    BouncingSnare instance;
    instance.bounceAt(44100.0, takeAt(44100.0));
    const auto& counts = instance.counts();
    const auto waitedBefore = counts.waits.load();
    const auto first = instance.bounceAt(48000.0, takeAt(48000.0));
    EXPECT_GT(counts.waits, waitedBefore);
    const auto fromMap = instance.bounceAt(48000.0, takeAt(48000.0));
    const auto notes = noteOnsOf(fromMap.midi);
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(noteOnsOf(first.midi), notes);
    EXPECT_TRUE(first.channels.front() == fromMap.channels.front());
    EXPECT_EQ(counts.timeouts, 0);
}

} // namespace bt6::test
