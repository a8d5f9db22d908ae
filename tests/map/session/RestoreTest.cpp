/*
 * Saves the state of one rig, loads it into another or back into the same one, and compares
 * onsets, triggers and saved bytes. State travels as a block from writeStateBlock to
 * readStateBlock, or as a chunk from buildHmapChunk to applyStateBlock. Loading alone does not
 * finish the job where triggers are compared: the lane's instrument is exchanged and the map
 * rebuilt or prepared as well. Other cases feed in damaged or forged bytes, change the drum set,
 * or install feature tracks directly.
 */
#include "core/bytes/Crc32c.h"
#include "map/session/SnareTrack.h"

#include <random>

namespace bt6::test {
namespace {

using map::Hit;

/// A snare-only map, captured from playback, with a quieter second hit and a later fourth.
struct EditedRig : SessionRig {
    EditedRig()
    {
        load(snare);
        play(snareTrack);
        // Both edits find their hit by its position, so the track must have been played first. The
        // move is an offset, not a target: 1470 samples at 44100 Hz become 1600 at 48000 Hz.
        session.edits.velocityHitEdit(lane, hits()[1].position, 0.25f);
        session.edits.moveHitEdit(lane, hits()[3].position, 1470);
    }
};

Positions onsetsOf(const SessionRig& rig)
{
    // A window's start depends on the store's decimation, so each rig's hits are read with that
    // rig's own value.
    return each(rig.hits(), [&](const Hit& hit) { return hit.windowStart(rig.store.decimation); });
}

TEST(MapRestore, AtAnotherRateOnsetsScaleAndEditsStayAttached)
{
    const EditedRig saved;
    const auto block = saved.session.writeStateBlock();
    const auto wanted =
        each(onsetsOf(saved), [](auto onset) -> std::int64_t { return std::llround(onset * 160.0 / 147.0); });

    // The rate change may come before the block is read or after it, and both orders must give the
    // same onsets.
    for (const bool preparedFirst : {true, false}) {
        SessionRig rig(SessionRig::Source::Playback, preparedFirst ? 48000 : 44100);
        ASSERT_TRUE(rig.session.readStateBlock(block));
        if (!preparedFirst)
            rig.engine->prepare({.sampleRate = 48000.0f, .blockSize = rig.blockSize});
        rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument(drums::makeSetOf({snare}), 48000));
        if (preparedFirst)
            rig.session.rebuildMap();
        else
            rig.session.prepare(false);

        EXPECT_EQ(onsetsOf(rig), wanted);
        const auto triggers = rig.triggers();
        ASSERT_EQ(triggers.size(), 5u);
        EXPECT_EQ(triggers[1].velocity, 0.25f);
        EXPECT_EQ(triggers[3].position, rig.hits()[3].position + 1600);
        EXPECT_NEAR(sampleStarts(rig)[4], 91003 * 160 / 147, 48) << "within a millisecond without any audio";
        // Nothing was played into this rig, so the positions above come from the block alone.
        EXPECT_TRUE(rig.store.fingerprint.blocks.empty());
    }
}

TEST(MapRestore, ARestoredMapPlaysFromItsSavedAlignments)
{
    const EditedRig saved;
    SessionRig rig;
    rig.engine->exchangeLaneInstrument(rig.lane, saved.engine->laneInstrument(rig.lane));
    ASSERT_TRUE(rig.session.applyStateBlock(saved.session.buildHmapChunk()));
    rig.session.rebuildMap();

    EXPECT_EQ(rig.triggers(), saved.triggers());
    // All five plans come from the cache, so the loaded alignments were used instead of being
    // worked out again.
    EXPECT_EQ(rig.session.plans.planStats().cacheHits, 5);
    EXPECT_EQ(rig.session.buildHmapChunk(), saved.session.buildHmapChunk());

    const auto references = saved.session.pins.exportReferencePins(map::MapKind::Track);
    EXPECT_EQ(rig.session.pins.importReferencePins(references, map::MapKind::Kit), 0) << "it has no such hit";
    EXPECT_EQ(rig.session.pins.importReferencePins(references, map::MapKind::Track), 1);
    EXPECT_EQ(rig.session.pins.exportReferencePins(map::MapKind::Track), references);
}

TEST(MapRestore, ADamagedBlockChangesNothing)
{
    EditedRig rig;
    const auto block = rig.session.writeStateBlock();
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        auto damaged = block;
        // Every fifth round cuts the block to a random shorter length, possibly zero; the others
        // flip exactly one bit, so no round leaves the block intact.
        if (round % 5 == 0)
            damaged.resize(random() % block.size());
        else
            damaged[random() % block.size()] ^= static_cast<std::uint8_t>(1 << random() % 8);
        EXPECT_FALSE(rig.session.readStateBlock(damaged)) << round;
    }
    // Compared once after all 500 refusals, so a change left by any of them would show here.
    EXPECT_EQ(rig.session.writeStateBlock(), block);
    EXPECT_NE(rig.hits()[0].captureSerial, 0u);

    auto chunk = rig.session.buildHmapChunk();
    // The last four bytes hold the checksum, so this spoils the stored sum and leaves the payload
    // whole.
    chunk.back() ^= 1;
    const auto status = rig.session.applyStateBlock(chunk);
    EXPECT_EQ(static_cast<int>(status.code), 5);
    EXPECT_EQ(status.message, "crc32c mismatch");
}

TEST(MapRestore, NonsenseUnderAValidChecksumIsRefusedOrPlaysWithoutHarm)
{
    EditedRig rig;
    const auto chunk = rig.session.buildHmapChunk();
    const auto sealed = chunk.size() - sizeof(std::uint32_t);
    std::mt19937 random(11);
    int taken = 0;
    for (int round = 0; round < 3000; ++round) {
        auto forged = chunk;
        // Even rounds write any byte; odd rounds write 0x7F or 0x80, the largest and smallest
        // values of a signed byte.
        forged[random() % sealed] = static_cast<std::uint8_t>(round % 2 == 0 ? random() : 0x7F + random() % 2);
        // Resealing gets the forged byte past the checksum, so only the checks on the content
        // itself can refuse it.
        fmt::writeLE<std::uint32_t>(&forged[sealed], fmt::crc32c::of(std::span(forged).first(sealed)));

        // Taken afresh each round, because an accepted forgery becomes the state that the next
        // refusal must preserve.
        const auto before = rig.session.buildHmapChunk();
        if (!rig.session.applyStateBlock(forged)) {
            ASSERT_EQ(rig.session.buildHmapChunk(), before) << round;
            continue;
        }
        ++taken;
        rig.session.rebuildMap();
        // The output is not compared; an accepted forgery only has to get through a rebuild and
        // playback.
        rig.play(part(snareTrack, 9000, 2048));
    }
    // The bounds keep the test meaningful: over a third of the forgeries must reach playback, and
    // at least one must be refused.
    EXPECT_GT(taken, 1000);
    EXPECT_LT(taken, 3000);
}

TEST(MapRestore, AfterAChangeOfSetAnIdleSessionComesToRestAndPlaybackFetchesTheWindows)
{
    SessionRig saved;
    saved.load(shortStroke(drums::Drum::Kick));
    saved.play(snareTrack);

    SessionRig rig;
    ASSERT_TRUE(rig.session.readStateBlock(saved.session.writeStateBlock()));
    auto set = drums::makeSetOf({snare});
    const engine::InstrumentPtr instrument = drums::makeInstrument(set);
    instrument->path = "another";
    // The handover is made and measured before the exchange, and its result adopted after the new
    // instrument is in the lane.
    const auto handover = rig.session.handover.makeHandoverContext(instrument, rig.lane, rig.lane, {}, 0);
    handover->measure();
    rig.engine->exchangeLaneInstrument(rig.lane, instrument);
    rig.session.handover.adoptLanePreparation(*handover);
    rig.session.tick();
    ASSERT_EQ(rig.session.plans.publishedPositions().size(), 5u) << "all wait for their windows";

    const auto generation = rig.session.plans.planGeneration();
    for (int tick = 0; tick < 100; ++tick) {
        rig.session.tick();
        ASSERT_TRUE(rig.runJobs());
    }
    // A changed generation would mean that idle ticks keep replacing plans which cannot progress
    // without audio.
    EXPECT_EQ(rig.session.plans.planGeneration(), generation) << "every plan would be kept until audio runs";

    EXPECT_LT(errorDb(rig.play(snareTrack), rig.delayedByLatency(snareTrack)), -30.0) << "aligned live meanwhile";
    EXPECT_TRUE(rig.traced("D 0x0322 1 5"));
    EXPECT_EQ(sampleStarts(rig), snareOnsets);
}

TEST(MapRestore, DuringADocumentPassTheTrackIsSavedAsNotAnalysed)
{
    SessionRig saved(SessionRig::Source::File), rig;
    saved.analyse(snareTrack);
    // One rig reads both blocks, so the second must also take back the completeness that the first
    // one gave.
    for (const bool running : {false, true}) {
        saved.store.documentPassRunning = running;
        ASSERT_TRUE(rig.session.readStateBlock(saved.session.writeStateBlock()));
        EXPECT_EQ(rig.store.trackCoverage.isLaneComplete(rig.lane), !running);
    }
}

TEST(MapRestore, FeatureTracksAreTakenAtTheirOwnRateAndShieldedWhereAnalysed)
{
    SessionRig rig(SessionRig::Source::Playback, 96000);
    rig.store.trackCoverage.markQueued(1, {0, 5120});
    rig.store.trackCoverage.markAnalysed(1, {0, 5120}, 1);
    const std::vector<map::FeatureColumn> columns(40, {.level = 0.5f});
    const std::vector<map::FeatureTrackRecord> records{{map::MapKind::Track, 1, columns},
                                                       {map::MapKind::Kit, 7, columns}};

    rig.traces.clear();
    // Columns at 48000 are refused outright by a session at 96000, and the drop that follows finds
    // nothing to remove.
    EXPECT_FALSE(rig.session.installFeatureTracks(48000, records, false));
    EXPECT_FALSE(rig.session.dropTrackFeatures());
    ASSERT_TRUE(rig.session.installFeatureTracks(96000, records, false));
    EXPECT_EQ(rig.traces, (std::vector<std::string>{"D 0x0311 48000 96000", "D 0x0312 96000 1"}));
    // The 5120 analysed samples shield the first 10 of 40 columns, which is 512 samples per
    // column.
    EXPECT_EQ(rig.store.trackFeatures.excluded[1], (core::RangeSet{{0, 10}}));
    // Installed columns do not count as coverage: the lane still shows just the analysed range.
    EXPECT_EQ(rig.store.laneCoverageView(1, map::MapKind::Track), (core::RangeSet{{0, 5120}}));

    // With the last argument true, an empty list of records leaves the installed columns in place.
    ASSERT_TRUE(rig.session.installFeatureTracks(96000, {}, true));
    EXPECT_EQ(rig.store.trackFeatures.columns[1], columns);
    EXPECT_TRUE(rig.session.dropTrackFeatures());
    EXPECT_TRUE(rig.store.trackFeatures.columns[1].empty());
}

} // namespace
} // namespace bt6::test
