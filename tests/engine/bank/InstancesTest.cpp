/*
 * Runs two engines joined by one event bus and checks that a hit in the sender ducks the receiver
 * or marks the receiver's own hit as bleed. A last test reads the bus directly, without engines.
 * The pair must be rendered in lockstep, since the receiver reacts only to events the sender has
 * already published.
 */
#include "support/EngineRig.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

const Signal snare = shortStroke(drums::Drum::Snare);

struct TwoInstances {
    TwoInstances()
    {
        sender.load(snare);
        for (auto* rig : {&sender, &receiver})
            rig->engine->attachBus(&bus, bus.newInstanceId());
    }

    /// Block by block, as a host plays two tracks. Returns the receiver's output.
    Signal render(const Signal& sent, const Signal& received, bool senderFirst = true)
    {
        const auto send = [&](std::int64_t frame) { sender.renderBlock(part(sent, frame, sender.blockSize)); };
        // With the receiver first, the sender's block is rendered one call late: before the
        // receiver's block at 512 comes the sender's at 256, and before the one at 0 nothing.
        return receiver.render(received, [&](std::int64_t frame) {
            if (senderFirst || frame > 0)
                send(senderFirst ? frame : frame - sender.blockSize);
        });
    }

    // Declared before the rigs so that it is destroyed after them, as both engines hold its
    // address.
    engine::EventBus bus;
    EngineRig sender, receiver;
};

TEST(Instances, AHitDucksTheReceiversOfItsGroup)
{
    for (const float group : {0.0f, 1.0f}) {
        TwoInstances pair;
        pair.sender.set("duck.mode", 1.0f);
        pair.receiver.set("duck.mode", 2.0f);
        pair.receiver.set("duck.group", group);
        const auto output = pair.render(trackOf(snare, {8000}, 25600), Signal(25600, 1.0f));

        // The onset plus the engine's latency of 3528 samples, which is where the stroke sounds in
        // the output.
        const std::size_t hit = 8000 + 3528;
        const float floor = group == 0.0f ? 0.25f : 1.0f;
        EXPECT_EQ(output[hit - 1], 1.0f);
        // Group 0 passes 0.75 on its way down to 0.25; group 1 must stay at 1, hence the min.
        EXPECT_FLOAT_EQ(output[hit + 750], std::min(1.0f, floor + 0.5f));
        EXPECT_EQ(output[hit + 1500], floor);
        EXPECT_EQ(output[hit + 7499], floor);
        EXPECT_EQ(output[hit + 9000], 1.0f);
    }
}

TEST(Instances, AReceiverIgnoresWhatWasPlayedBeforeItListened)
{
    TwoInstances pair;
    pair.sender.set("duck.mode", 1.0f);
    pair.render(trackOf(snare, {8000}, 25600), Signal(25600, 1.0f));
    pair.receiver.set("duck.mode", 2.0f);
    EXPECT_EQ(pair.render(Signal(5120), Signal(5120, 1.0f)), Signal(5120, 1.0f));
}

TEST(Instances, BleedIsSuppressedOnEveryPassOfALoop)
{
    // Cut to whole blocks: 264600 becomes 264448.
    constexpr std::int64_t loop = 88200, length = 3 * loop / 256 * 256;
    for (const bool senderFirst : {true, false}) {
        TwoInstances pair;
        pair.sender.set("bleed.mode", 1.0f);
        pair.receiver.set("bleed.mode", 2.0f);
        pair.receiver.load(snare);
        pair.sender.transport =
            pair.receiver.transport = {.playing = true, .positionValid = true, .loopActive = true, .loopEnd = loop};

        // The sender's last hit plays in the loop's last block. The receiver hears one hit as bleed, one of its own
        // that is too loud for that, and one that comes too late.
        Signal sent(length), received(length);
        for (std::int64_t pass = 0; pass < length; pass += loop) {
            // With latency added, the last onset sounds 20 samples before the loop wraps.
            for (const std::int64_t onset : {8000l, 30000l, 52000l, loop - 3528 - 20})
                mixInto(sent, snare, pass + onset);
            mixInto(received, snare, pass + 8000 + 600, 0.35f);
            mixInto(received, snare, pass + 30000 + 600, 0.6f);
            mixInto(received, snare, pass + 52000 + 1850, 0.45f);
        }
        pair.render(sent, received, senderFirst);

        // Two survivors on each of three passes; the suppressed one would have sounded at 8600 +
        // 3528 = 12128.
        ASSERT_EQ(pair.receiver.played.size(), 6u) << senderFirst;
        for (const auto& hit : pair.receiver.played)
            EXPECT_GT(hit.frame % loop, 30000);
    }
}

TEST(EventBus, AReaderThatFallsBehindGetsTheNewestEventsOfOthers)
{
    engine::EventBus bus;
    for (std::int64_t position = 0; position < 300; ++position)
        bus.publish({.instanceId = position % 2 == 0 ? 1u : 2u, .position = position});

    engine::EventBus::Cursor cursor;
    engine::EventBus::Events events;
    bus.read(cursor, 1, events);
    // Of 300 events the newest 256 remain, from position 44. Reader 1 skips its own even
    // positions, so 32 events run from 45 to 107.
    EXPECT_EQ(cursor.missed, 44u);
    ASSERT_EQ(events.size(), 32u);
    EXPECT_EQ(events.front().position, 45);
    EXPECT_EQ(events.back().position, 107);
}

} // namespace
} // namespace bt6::test
