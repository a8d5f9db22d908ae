/*
 * Checks how instruments and other shared data enter a running engine, move within it and leave it
 * again. The Install tests render blocks around each exchange and judge it by the output, by a
 * weak pointer or by counted allocations. An exchange only sets the old instrument aside; a later
 * reclaimRetired frees it, once enough blocks have run. The last test works out a streaming plan
 * from figures alone, without an engine.
 */
#include "drums/Track.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <thread>

namespace bt6::test {
namespace {

const Signal snare = shortStroke(drums::Drum::Snare);

TEST(Install, AnUnpreparedEngineKeepsItsInstrumentsAndPassesTheInput)
{
    EngineRig rig;
    const auto fresh = std::make_unique<engine::DrumEngine>();
    fresh->exchangeLaneInstrument(core::Lane::Snare, rig.instrumentOf({snare}));
    const auto input = trackOf(snare, {0}, 4096);
    Signal left(input.size()), right(input.size());
    const auto render = [&](const Signal& in) {
        fresh->renderBlock(engine::LaneInputSet::forSingleLane({in, in}, core::Lane::Snare), {}, {left, right});
    };
    render(input);
    // Until it is prepared the engine has no look-ahead, so the output equals the input sample for
    // sample, with no delay.
    EXPECT_EQ(left, input);
    EXPECT_FALSE(fresh->resetTransport());

    fresh->prepare({.offline = true});
    render(delayed(input, 1000));
    // With a look-ahead of 80 ms, 3528 frames at 44.1 kHz, the stroke at 1000 falls due at 4528,
    // past the first block of 4096. This silent block lets it come due.
    render(Signal(4096));
    EXPECT_EQ(fresh->hitReports().size(), 1u);
}

TEST(Install, PreparingAgainKeepsInstrumentsStackParametersAndLiveMode)
{
    EngineRig rig;
    rig.load(noise(100));
    rig.engine->exchangeSlotInstrument(rig.lane, 5, rig.instrumentOf({snare}));
    // A gain of 10^(-6.0206 / 20) = 0.5, hence the half peak expected below.
    rig.set("snare.level", -6.0206f);
    const auto input = trackOf(snare, {8000}, 22050);
    const auto before = rig.render(input);

    rig.engine->prepare(rig.engine->preparedSpec());
    EXPECT_NEAR(peak(before), 0.5f * peak(snare), 0.01f);
    EXPECT_LT(errorDb(rig.render(input), before), -40.0);

    rig.goLive();
    rig.engine->prepare({.sampleRate = 88200.0f});
    // Live mode takes 88 frames at 44.1 kHz, so 176 at twice the rate. Drum mode's 80 ms would
    // give 7056, so this number shows that the mode outlasted the prepare.
    EXPECT_EQ(rig.engine->latency(), 176);
}

TEST(Install, AReplacedInstrumentLivesUntilTwoBlocksHaveRun)
{
    EngineRig rig;
    rig.load(snare);
    // Weak, so that the test itself does not keep the instrument alive.
    const std::weak_ptr first = rig.engine->laneInstrument(rig.lane);
    rig.engine->exchangeSlotInstrument(rig.lane, 3, rig.instrumentOf({snare}));
    // Moves, even onto the same slot, hand the instrument on and retire nothing; otherwise the
    // count reclaimed below would be more than 1.
    rig.engine->moveSlotInstrument(rig.lane, 3, rig.lane, 3);
    rig.engine->moveSlotInstrument(rig.lane, 3, core::Lane::Kick, 9);
    rig.load(snare);

    rig.renderBlock(Signal(16));
    EXPECT_EQ(rig.engine->reclaimRetired(), 0);
    EXPECT_FALSE(first.expired());
    // A block without frames counts as a block that has run.
    rig.renderBlock(Signal(0));
    EXPECT_EQ(rig.engine->reclaimRetired(), 1);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(rig.engine->slotInstrument(rig.lane, 3), nullptr);
    EXPECT_NE(rig.engine->slotInstrument(core::Lane::Kick, 9), nullptr);
}

TEST(Install, ChangingOrRemovingAnInstrumentDoesNotClick)
{
    // The noise gives the sample a transient to be placed by; the constant 0.4 after it makes each
    // output sample show the fade's gain directly.
    Signal plateau = noise(64);
    plateau.resize(30000, 0.4f);
    for (const bool removed : {false, true}) {
        EngineRig rig;
        rig.load(plateau);
        const auto output = rig.render(trackOf(snare, {2000}, 22050), [&](std::int64_t frame) {
            // The stroke at 2000 plays from about 5528 for 30,000 frames, so the exchange falls in
            // the middle of the plateau.
            if (frame == 15360)
                rig.engine->exchangeLaneInstrument(rig.lane, removed ? nullptr : rig.instrumentOf({snare}));
        });
        EXPECT_GT(std::abs(output[15359]), 0.3f);
        // The old voice fades over 5 ms, about 220 frames: half its level after 110 and exact
        // silence from 221 on.
        EXPECT_NEAR(output[15360 + 110], 0.5f * output[15359], 0.01f) << removed;
        EXPECT_EQ(peak(part(output, 15360 + 221, 1000)), 0.0f);
    }
}

TEST(Install, TheAudioThreadIsHeldOutOnlyForAnExchangeThatAllocatesNothing)
{
    EngineRig rig(44100, 256, false);
    std::size_t callsUnderLock = 0;
    // Subtracting the count when the lock is taken and adding it on release sums the allocations
    // made in between. The unsigned value may wrap below zero meanwhile, but the addition brings
    // it back.
    rig.engine->setAudioLockHook(
        {[&] { callsUnderLock -= allocatorCalls; }, [&] { callsUnderLock += allocatorCalls; }});
    // The second round finds the lane and the target slot occupied, so it also covers exchanges
    // that have something to retire.
    for (int round = 0; round < 2; ++round) {
        rig.load(snare);
        rig.engine->exchangeSlotInstrument(rig.lane, 0, rig.instrumentOf({snare}));
        rig.engine->moveSlotInstrument(rig.lane, 0, rig.lane, 1);
    }
    EXPECT_EQ(callsUnderLock, 0u);
}

TEST(Install, TheRenderNeverAllocatesWhileAnotherThreadSwapsEverything)
{
    for (const bool live : {false, true}) {
        EngineRig rig(48000, 128, false);
        if (live)
            rig.goLive();
        for (const char* id : {"snare.synth.on", "snare.verb.on", "snare.gate.on", "snare.stealth", "snare.speed"})
            rig.set(id, 1.0f);
        const auto input = drums::renderTrack(drums::snarePart(1, 200.0, 0.05), rig.rate, 1.5).mix;
        const auto set = drums::makeSet({.withRoom = true});

        std::atomic<bool> done = false;
        // Declared after the rig, the set and the input, the thread is joined before any of them
        // is destroyed.
        std::jthread loader([&] {
            auto& engine = *rig.engine;
            const reverb::ResampledIr impulse{noise(5000, 1), noise(5000, 2)};
            for (int round = 0; round < 6; ++round) {
                engine.exchangeLaneInstrument(rig.lane, drums::makeInstrument(set, rig.rate));
                engine.exchangeSlotInstrument(rig.lane, round % 2, drums::makeInstrument(set, rig.rate));
                engine.moveSlotInstrument(rig.lane, 0, rig.lane, 2);
                engine.installMapSnapshot(std::make_shared<map::TriggerPlan>());
                engine.installCaptureTargets(rig.lane, std::make_shared<engine::CaptureTargets>());
                engine.loadImpulse(rig.lane, &impulse);
                rig.compiler->setSlotWord(rig.lane, 7, round);
                engine.lane(rig.lane).chain.polarity.publish(round % 2 == 0);
                engine.lane(rig.lane).hitEvents.clear();
                engine.captureFeed().windows.drain([](const auto&) {});
                engine.updateHitTimeline(0.0);
                engine.reclaimRetired();
            }
            done = true;
        });

        // A pause between blocks, as a host makes, lets the loader have the audio lock.
        const auto pause = [](std::int64_t) { std::this_thread::yield(); };
        while (!done)
            EXPECT_TRUE(allFinite(rig.render(input, pause)));
        EXPECT_GT(peak(rig.render(input)), 0.1f);
        // The loader allocates all the while, so this count covers the rendering alone.
        EXPECT_EQ(rig.allocations, 0u) << live;
    }
}

TEST(StreamingPlan, CachesWhatABurstOfVoicesCouldNotConvertInTime)
{
    stream::SampleSource native, converted(nullptr, 48000, 44100);
    native.headInfo = converted.headInfo = {{.framesOut = 101'000, .headFramesOut = 1000, .channels = 2}};
    converted.taps = 100;
    const std::array<const stream::SampleSource*, 2> sources{&native, &converted};

    // Eight voices of 200,000 samples at 100 taps take 4 ms at this cost, of which 1 ms is affordable.
    const auto plan = engine::StreamingPlan::of(sources, 0.025, 0);
    // Each tail is (101,000 - 1,000) frames * 2 channels = 200,000 samples. The native source
    // needs no conversion and adds nothing to the burst.
    EXPECT_NEAR(plan.burstSeconds, 0.004, 1e-9);
    // A quarter of the burst is affordable, so three quarters of the tail are cached: 150,000
    // samples of 4 bytes.
    EXPECT_EQ(plan.cacheBytes, 600'000u);
    EXPECT_EQ(engine::StreamingPlan::of(sources, 0.025, 1'600'000).cacheBytes, 100'000u);
    // At a fifth of the cost the burst takes 0.8 ms, under the affordable 1 ms, so nothing is
    // cached.
    EXPECT_EQ(engine::StreamingPlan::of(sources, 0.005, 0).cacheBytes, 0u);
}

} // namespace
} // namespace bt6::test
