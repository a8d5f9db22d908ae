/*
 * Checks that hits moved from one hi-hat sample to another keep their transients in place, even
 * when more of them come than can wait for the decision. A trigger chain with a two-sample
 * instrument supplies the sample onsets, the hits are inserted as closed ones, and a single
 * reroute then turns them all into open ones.
 */
#include "engine/lane/LaneHits.h"
#include "drums/Sets.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

using engine::HitRecord;

/// A closed and an open hi-hat; the closed one's transient comes 300 frames into its sample.
std::unique_ptr<Instrument> lateClosedHat()
{
    const Signal open = sine(8820, 1400.0, 44100.0, 0.5f);
    auto instrument = drums::makeInstrument(drums::makeSetOf({delayed(sine(8820, 500.0, 44100.0, 0.5f), 300), open}));
    std::vector<engine::LayerTable::Record> records;
    for (int sample = 1; sample <= 2; ++sample) {
        records.push_back({.band = 1, .position = 1, .articulation = sample, .sample = sample});
        // Sample numbers count from 1, while places is indexed from 0.
        instrument->places[sample - 1] = {1, static_cast<std::uint8_t>(sample)};
    }
    instrument->layers = engine::LayerTable(1, std::array{0.5f}, records);
    return instrument;
}

TEST(LaneHits, AHitThatFindsNoRoomToWaitStillStartsWhereItsNewSampleBelongs)
{
    const engine::DetectorConfig config;
    const auto instrument = lateClosedHat();
    engine::TriggerChain chain;
    chain.prepare(config, engine::seededPicker(1, 0), nullptr);
    detect::Al6 learned;
    instrument->reconfigureDetector(learned, config.detectorSettings());
    chain.setInstrument(instrument.get(), learned);
    engine::DetectParams params;
    params.splitRecord = {.mode = engine::StackRouting::Mode::HiHat, .enabled = true, .splits = {0.465f, 0.798f}};
    chain.applySettings(params);
    // The open sample has to start this much later than the closed one for its transient to fall
    // on the same frame: p + onset(1) = (p + delay) + onset(2).
    const int delay = chain.sampleOnset(1) - chain.sampleOnset(2);
    ASSERT_GT(delay, 200);

    engine::DetectHistory history;
    history.prepare(config);
    engine::StackSlots stack(chain, history);
    dsp::HitGate gate;
    engine::LaneHits hits(chain, stack, gate);

    // More closed hits than can wait at once turn out to be open.
    constexpr int count = 20, spacing = 1000;
    // The positions of a hit all start out equal, so a shift found in playPos afterwards comes
    // from the reroute.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(hits.insertHit({.blockOffset = i * spacing,
                                    .hitPos = i * spacing,
                                    .alignedPos = i * spacing,
                                    .playPos = i * spacing,
                                    .velocity = 1.0f,
                                    .pick = {.sampleId = 1}}));
    const engine::ScanBlock block{.start = 0, .frames = 65536};
    // A value of 1.0 lies above both splits, 0.465 and 0.798, and so picks the open hat for every
    // hit.
    hits.reroute(block, [](HitRecord&) { return std::optional(1.0f); });

    // None may be dropped for want of room, and they stay in the order they were inserted.
    ASSERT_EQ(hits.all().size(), std::size_t{count});
    for (int i = 0; i < count; ++i) {
        const HitRecord& hit = hits.all()[i];
        EXPECT_EQ(hit.pick.sampleId, 2) << i;
        EXPECT_EQ(hit.playPos, i * spacing + delay) << i;
        EXPECT_EQ(hit.blockOffset, hit.playPos - block.start) << i;
    }
}

} // namespace
} // namespace bt6::test
