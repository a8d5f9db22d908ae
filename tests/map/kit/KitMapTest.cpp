/*
 * Drives a session in Kit mode, either with whole rendered stems or with hand-made capture jobs,
 * and checks which hits, analysed ranges and edits the kit map holds afterwards. KitSessionRig is
 * the fixture for the session tests: playStem renders block by block and ticks the session, while
 * hear and pass push a single hit or stretch and have it ingested at once. Most stem tests follow
 * one order: load a sample, play to fill the map, edit a hit, then play again to hear the edit. A
 * test that needs a comparison builds a second rig and plays it the same take. The last test needs
 * no session and measures hi-hat openness straight from an audition cache.
 */
#include "engine/audition/OriginalAuditionCache.h"
#include "map/session/SnareTrack.h"

namespace bt6::test {
namespace {

using core::RangeSet;
using map::CoverageState;
using map::Hit;
using map::MapKind;

// A session rig on one lane with Kit mode already on. Everything it plays, pushes or reads goes to
// that lane, so a test on toms or hi-hat only has to name the lane when it builds the rig.
struct KitSessionRig : SessionRig {
    explicit KitSessionRig(int kitLane = core::Lane::Snare) : SessionRig(Source::Playback, 48000)
    {
        lane = kitLane;
        // The engine's lane bank, the parameter and the session are each told of the mode. A test
        // that changes mode has to change all of them together, along with live capture
        // eligibility, which is off in Kit mode.
        engine->laneBank().mode = params::InputMode::Kit;
        set("input.mode", 2.0f);
        session.setKitMode(true);
        session.setLiveCaptureEligible(false);
    }

    // Plays the stem once from its beginning and returns what the engine put out, block by block.
    // Only whole blocks are rendered, so a remainder shorter than blockSize is neither played nor
    // part of the output. Each call ends with a stop, so two calls in a row are two separate
    // plays.
    Signal playStem(const Signal& stem)
    {
        Signal output;
        // Assigning the whole struct also clears the position and any loop fields that an earlier
        // play left behind.
        transport = {.playing = true, .positionValid = true};
        for (std::int64_t frame = 0; frame + blockSize <= std::ssize(stem); frame += blockSize) {
            const auto block = part(stem, frame, blockSize);
            auto inputs = engine::LaneInputSet::forSingleLane({block, block}, lane);
            // Marks the input as belonging to a run over a stretch of the timeline, as the
            // hand-made jobs below do with their own rangeMode.
            inputs.rangeMode = true;
            std::ranges::copy(renderBlock(inputs), std::back_inserter(output));
            tickAt(frame);
        }
        stop();
        return output;
    }

    /// As the engine reports a hit, with its onset 1000 samples before, and a stretch of a run.
    void hear(std::int64_t position, std::int64_t run, int onsetIndex = 1303, std::int64_t runStart = -1)
    {
        // The onset lies 2303 - onsetIndex samples before the position, which is the last sample
        // of a 2304-sample window. 1303 puts it 1000 before, 1203 puts it 1100 before and 303 puts
        // it 2000 before. Tests use this to report one stroke at several positions: 20000 with
        // 1303 and 20100 with 1203 both begin at 19000.
        engine::CaptureJob job{position, 0.5f, 0.5f, 0.1f, onsetIndex, std::uint8_t(lane), false, true, run};
        job.rangeStart = runStart;
        engine->captureFeed().pushJob(job);
        session.ingestLiveHits();
    }

    // Reports that a run has heard a stretch, with no hit in it. A hit that the map holds there
    // from an earlier run, and that this run could have heard but did not report, goes. The run's
    // own hits therefore have to be reported with hear, under the same run number.
    void pass(core::Range stretch, std::int64_t run, std::int64_t runStart)
    {
        // The job carries an end as well as a position, which sets a stretch apart from the single
        // hits that hear pushes.
        engine->captureFeed().pushJob({.position = stretch.start,
                                       .lane = std::uint8_t(lane),
                                       .rangeMode = true,
                                       .rangeId = run,
                                       .end = stretch.end,
                                       .rangeStart = runStart});
        session.ingestLiveHits();
    }

    // Caches a sound for a position without adding a hit there, so that a test can decide which
    // hits have a sound to be judged by.
    void addSound(std::int64_t position)
    {
        store.spectrumCache.insert({std::uint8_t(lane), position, MapKind::Kit, 48000, 1, 0, Signal(2304, 0.1f)});
    }

    Positions positions() const { return each(hits(), &Hit::position); }
    RangeSet analysed() const { return store.kitCoverage.rangesInState(lane, CoverageState::Analysed); }
};

TEST(KitMap, PlaybackFillsItAndTheNextPlaysItWithItsEdits)
{
    KitSessionRig rig;
    rig.load(snare);
    rig.playStem(snareTrack);
    // A run's stretch counts as analysed from 480 samples after its start to 4800 before its end.
    // The same margins return in the tests below: a run over 9500 to 40000 gives 9980 to 35200.
    EXPECT_EQ(rig.analysed(), (RangeSet{{480, std::ssize(snareTrack) - 4800}}));
    EXPECT_EQ(sampleStarts(rig), snareOnsets);
    // Each hit has its own analysed sound, in the same order as the hits.
    EXPECT_EQ(each(rig.store.kit.lanes[rig.lane].sampleAnalyses, &map::SampleAnalysis::resolvedPosition),
              rig.positions());
    EXPECT_TRUE(rig.store.spectrumCache.markerSlot(rig.lane, MapKind::Kit).set);
    // Playing in Kit mode fills the kit map alone; the track map stays empty.
    EXPECT_EQ(rig.store.trackMap.hitCount(), 0u);

    // The third stroke is moved from 52345 to 49345. The other strokes of the wanted track stay
    // where they were, so the comparison also shows that the edit touched no other hit.
    rig.session.edits.moveHitEdit(rig.lane, rig.positions()[2], -3000);
    const auto wanted = trackOf(snare, {10000, 30011, 49345, 70007, 91003}, std::ssize(snareTrack));
    EXPECT_LT(errorDb(rig.playStem(snareTrack), rig.delayedByLatency(wanted)), -30.0);
    EXPECT_TRUE(rig.traced("D 0x0344 1 5"));

    // Redetecting empties both the hits and the coverage but keeps the edits. The next play finds
    // the stroke again and the edit moves it back to 49345.
    ASSERT_TRUE(rig.session.redetectKitKeepingEdits());
    EXPECT_TRUE(rig.hits().empty() && rig.analysed().empty());
    rig.playStem(snareTrack);
    EXPECT_EQ(sampleStarts(rig).at(2), 49345);
}

TEST(KitMap, ANewerRunReplacesOnlyWhatItCouldHaveHeardAndIsNotAnalysed)
{
    KitSessionRig rig;
    // With the default onset index these strokes begin at 9000, 19000 and 29000.
    for (const auto position : {10000, 20000, 30000})
        rig.hear(position, 1);
    // Records that sample 3 was played for the hit at 20000, so that there is something to hand on
    // when another hit takes its place.
    rig.engine->lane(rig.lane).hitEvents.push(engine::LaneHitEvent{.sample = 3, .hitPosition = 20000,
                                                                  .instrumentId = rig.session.port.instrumentId(rig.lane)});
    rig.session.ingestLiveHits();

    // Run 2 starts at 9500. The stroke that began at 9000 is out of its hearing and stays, while
    // the one that began at 19000 lies within it, was not reported and is superseded. The hit at
    // 30000 is beyond this stretch and not yet decided.
    rig.pass({9500, 20050}, 2, 9500);
    EXPECT_EQ(rig.positions(), (Positions{10000, 30000})) << "the first began before the run";
    EXPECT_TRUE(rig.store.isSuperseded(rig.lane, 20000));

    const auto& ledger = rig.store.kit.lanes[rig.lane];
    // Begins at 20100 - 1100 = 19000, as the superseded hit did, so it is the same stroke heard
    // again and inherits sample 3. The stretch that follows reaches 40000 without a hit at 30000,
    // which drops that one.
    rig.hear(20100, 2, 1203);
    rig.pass({20050, 40000}, 2, 9500);
    EXPECT_EQ(rig.positions(), (Positions{10000, 20100}));
    ASSERT_EQ(ledger.archiveIndex.size(), 1u);
    EXPECT_EQ(ledger.archiveIndex.at(20100).sample, 3) << "what was played goes to the successor";

    // Again the stroke from 19000, reported while run 2 is still open. It comes into the map
    // beside 20100.
    rig.hear(20200, 3, 1103);
    rig.pass({15000, 16000}, 3, 15000);
    EXPECT_EQ(rig.analysed(), (RangeSet{{9980, 35200}})) << "a new run closes the last";
    // By now run 2 is closed and 9980 to 35200 is analysed, so this hit is not taken in, and run
    // 3's silence about 20100 does not remove that one either.
    rig.hear(20050, 3, 1353);
    rig.pass({16000, 40000}, 3, 15000);
    EXPECT_EQ(rig.positions(), (Positions{10000, 20100, 20200}));
    EXPECT_TRUE(ledger.archiveIndex.empty());
}

// A run that begins in the middle of a sound, as a return to the start inside a stroke's ring, can hear the sound's
// edge as a stroke that began before the run, or on its first sample. It is kept as heard, but the run settles nothing
// up to it: a later run that hears the stroke from before it takes its place, while what the first run heard from then
// on stays. Where an earlier run has settled the stretch, it is not taken in.
TEST(KitMap, AHitThatBeganBeforeItsRunGivesWayToARunThatHeardItFromBefore)
{
    constexpr std::int64_t runStart = 100000, later = runStart + 20000, runEnd = runStart + 48000;
    struct Case {
        std::int64_t onsetAfterStart;
        bool settled;
    };
    // The strokes begin 240 samples before the run, 10 after its start and 200 after it. The first
    // two are too close to the start to be settled by this run; the third is far enough in.
    for (const auto [onsetAfterStart, settled] : {Case{-240, false}, Case{10, false}, Case{200, true}}) {
        SCOPED_TRACE(onsetAfterStart);
        KitSessionRig rig;
        // Undoes the 1000 samples that hear puts between onset and position. For -240 the hit
        // stands at 100760 and its onset at 99760.
        const auto edge = runStart + onsetAfterStart + 1000;
        rig.hear(edge, 1, 1303, runStart);
        rig.hear(later, 1, 1303, runStart);
        rig.pass({runStart, runEnd}, 1, runStart);

        // Run 2 starts at 0 and hears no hits at all. It removes the edge only where the first run
        // had not settled it; the hit at 120000 stays in every case.
        rig.pass({0, runEnd}, 2, 0);
        // An unsettled edge pushes the settled part to the sample after it. For -240 that is
        // 100761, so the analysed range runs from 101241 to 143200; for 200 it runs from 100480.
        const auto settledFrom = settled ? runStart : edge + 1;
        EXPECT_EQ(rig.analysed(), (RangeSet{{settledFrom + 480, runEnd - 4800}})) << "the later run closes the first";
        EXPECT_EQ(rig.positions(), settled ? (Positions{edge, later}) : (Positions{later}));

        // Lies 100 samples before the analysed range begins, so the third run starts inside what
        // the first run settled but outside what is marked as analysed.
        const auto returnedTo = settledFrom + 380;
        // With index 303 the onset is 2000 before the position, hence 100 samples before this
        // run's own start. The hit is refused although its run begins ahead of the analysed range.
        rig.hear(returnedTo - 100 + 2000, 3, 303, returnedTo);
        rig.pass({returnedTo, runEnd}, 3, returnedTo);
        EXPECT_EQ(rig.positions(), settled ? (Positions{edge, later}) : (Positions{later}))
            << "the first run settled where it would stand";
    }
}

// Another take played where the kit map's was, with no host to say so: from a few blocks in the lanes play what they
// hear, and the take is mapped as it would be in an instance that never heard the first.
TEST(KitMap, ANewTakePlaysItsOwnStrokesAndIsMappedAsIfItWereTheFirst)
{
    const auto take = trackOf(snare, {20000, 41000, 62000, 80500, 101000}, std::ssize(snareTrack));
    KitSessionRig swapped, fresh;
    for (auto* rig : {&swapped, &fresh})
        rig->load(snare);
    // The first play fills the map and the second plays from it, so the new take meets a map that
    // is already in use.
    swapped.playStem(snareTrack);
    swapped.playStem(snareTrack);
    ASSERT_EQ(swapped.positions().size(), snareOnsets.size());

    const auto heard = swapped.playStem(take);
    const auto heardFresh = fresh.playStem(take);
    EXPECT_TRUE(swapped.traced("D 0x0304"));
    // The new take's first stroke is at 20000. The output before it is left out, since the swapped
    // rig needs a few blocks of the new audio before it stops playing the old map's hits.
    const auto pastFirstStroke = std::span(heard).subspan(20000);
    EXPECT_LT(errorDb(pastFirstStroke, std::span(heardFresh).subspan(20000)), -60.0) << "its own strokes";
    EXPECT_EQ(swapped.positions(), fresh.positions());
    EXPECT_EQ(swapped.analysed(), fresh.analysed());

    // From here both maps hold the same hits, so the whole output has to match, its beginning
    // included.
    EXPECT_LT(errorDb(swapped.playStem(take), fresh.playStem(take)), -60.0) << "the second play a fresh instance's";
}

// A tom heard where the map had one of its own comes into the map with the pitch it was played with, once the audio
// there proves to be other than the map was made from.
TEST(KitMap, AHitHeardOverTheMapComesInWithItsPitchWhereTheAudioProvesToHaveChanged)
{
    const auto tom = shortStroke(drums::Drum::Tom);
    KitSessionRig rig(core::Lane::Toms);
    rig.load(tom);
    rig.playStem(trackOf(tom, snareOnsets, std::ssize(snareTrack)));
    auto wanted = rig.positions();
    ASSERT_EQ(wanted.size(), snareOnsets.size());
    // The changed stretch pushed below is 15000 to 40000. The second hit has to lie in it and the
    // third past it, or the expected positions would not follow from replacing one hit.
    ASSERT_TRUE(wanted[1] > 20000 && wanted[1] < 40000 && wanted[2] > 40000);

    // The map already counts this stretch as analysed, so the hit is not entered. It is remembered
    // with its pitch until the audio is shown to differ.
    rig.hear(20000, 99);
    // The window start is the onset of the hit just heard, 20000 - 1000, and the openness is the
    // pitch expected to arrive in the map with it.
    rig.engine->lane(rig.lane).hitEvents.push(
        engine::LaneHitEvent{.hitPosition = 20000, .openness = 150.0f, .windowStart = 19000});
    rig.session.ingestLiveHits();
    EXPECT_EQ(rig.positions(), wanted) << "the stretch counts as analysed";

    // Every one of the 25 compared blocks differs. The tick that follows acts on this: the map's
    // own hit in the stretch goes and the remembered one takes its place.
    rig.engine->captureFeed().mismatches.push({.start = 15000, .end = 40000, .blocks = 25, .mismatchingBlocks = 25});
    rig.session.tick();
    wanted[1] = 20000;
    EXPECT_EQ(rig.positions(), wanted);
    EXPECT_EQ(rig.store.kitMap.findHitAt(rig.lane, 20000)->openness, 150.0f);
}

// A few blocks of other audio, as a punched-in noise leaves, end as soon as the track is heard again: the user's edit
// of a stroke after them plays on that play and the next, wherever the patch falls before it.
TEST(KitMap, AShortPatchOfOtherAudioLeavesTheMapsEditsInForceAfterIt)
{
    const auto wanted = trackOf(snare, {10000, 30011, 49345, 70007, 91003}, std::ssize(snareTrack));
    // The noise lasts 4000 samples. Even the latest patch ends at 48000, ahead of the edited
    // stroke at 49345.
    for (const std::int64_t patchAt : {15000, 36000, 44000}) {
        auto patched = snareTrack;
        mixInto(patched, noise(4000, 7), patchAt, 0.5f);
        KitSessionRig rig;
        rig.load(snare);
        rig.playStem(snareTrack);
        rig.playStem(snareTrack);
        ASSERT_EQ(rig.positions().size(), snareOnsets.size());
        rig.session.edits.moveHitEdit(rig.lane, rig.positions()[2], -3000);

        const auto heard = rig.playStem(patched);
        EXPECT_TRUE(rig.traced("D 0x0304")) << patchAt << " heard as other audio";
        const auto after = rig.delayedByLatency(wanted);
        // The output trails the input by the engine's latency, so both sides are cut at the same
        // delayed point. For the patch at 44000 the comparison starts while the noise still
        // sounds, for the others well after it.
        const auto from = std::size_t(46000 + rig.engine->latency());
        EXPECT_LT(errorDb(std::span(heard).subspan(from), std::span(after).subspan(from)), -30.0) << patchAt;
        EXPECT_LT(errorDb(rig.playStem(snareTrack), after), -30.0) << patchAt << " the next play";
        EXPECT_EQ(rig.store.kitMap.edits.size(), 1u) << patchAt;
    }
}

// The host starts the song in the middle, even in a stroke, or loops a bar: the audio is the one the kit map was made
// from, so the map keeps its hits and the user's edit.
TEST(KitMap, ASongStartedMidWayOrLoopedKeepsTheMapsHitsAndEdits)
{
    const auto wanted = trackOf(snare, {10000, 30011, 49345, 70007, 91003}, std::ssize(snareTrack));
    struct Case {
        std::int64_t start, loopStart, loopEnd;
    };
    // The starts fall between strokes, 89 samples into the stroke at 30011, and between the edited
    // stroke's new place at 49345 and its old one at 52345. The loops are entered once from before
    // their start and once from inside. A loopEnd of 0 means no loop.
    for (const auto [start, loopStart, loopEnd] : {Case{40000, 0, 0}, Case{30100, 0, 0}, Case{52100, 0, 0},
                                                   Case{20000, 25000, 60000}, Case{47000, 45000, 80000}}) {
        KitSessionRig rig;
        rig.load(snare);
        rig.playStem(snareTrack);
        rig.playStem(snareTrack);
        const auto mapped = rig.positions();
        rig.session.edits.moveHitEdit(rig.lane, mapped[2], -3000);
        rig.playStem(snareTrack);

        rig.transport = {.playing = true, .positionValid = true, .position = start};
        if (loopEnd > 0) {
            rig.transport.loopStart = loopStart;
            rig.transport.loopEnd = loopEnd;
            rig.transport.loopActive = rig.transport.hostLooping = true;
        }
        // A plain play ends at the break when no whole block is left. A loop turns back before the
        // end of the track, so there the block count ends it.
        for (int block = 0; block < 600; ++block) {
            // Read before rendering, because the transport has moved on by the time the block is
            // done and ticked.
            const auto at = rig.transport.position;
            if (at + rig.blockSize > std::ssize(snareTrack))
                break;
            const auto input = part(snareTrack, at, rig.blockSize);
            auto inputs = engine::LaneInputSet::forSingleLane({input, input}, rig.lane);
            inputs.rangeMode = true;
            rig.renderBlock(inputs);
            rig.tickAt(at);
        }
        rig.stop();
        EXPECT_FALSE(rig.traced("D 0x0304")) << start;
        EXPECT_EQ(rig.positions(), mapped) << start;
        EXPECT_EQ(rig.store.kitMap.edits.size(), 1u);
        // A loop stopped in a stroke lets it ring into the next play's first block.
        const auto heard = rig.playStem(snareTrack), expected = rig.delayedByLatency(wanted);
        EXPECT_LT(errorDb(std::span(heard).subspan(4000), std::span(expected).subspan(4000)), -30.0) << start;
        EXPECT_EQ(sampleStarts(rig), (Positions{10000, 30011, 49345, 70007, 91003})) << start;
        EXPECT_EQ(rig.positions(), mapped) << start;
    }
}

// Drum mode plays with the kit map kept aside: a short patch of other audio there leaves the kit map's edit in force
// once Kit mode plays the track again.
TEST(KitMap, ItsEditsOutlastAShortPatchOfOtherAudioHeardInDrumMode)
{
    const auto wanted = trackOf(snare, {10000, 30011, 49345, 70007, 91003}, std::ssize(snareTrack));
    for (const std::int64_t patchAt : {15000, 44000}) {
        auto patched = snareTrack;
        mixInto(patched, noise(4000, 7), patchAt, 0.5f);
        KitSessionRig rig;
        rig.load(snare);
        rig.playStem(snareTrack);
        rig.playStem(snareTrack);
        rig.session.edits.moveHitEdit(rig.lane, rig.positions()[2], -3000);

        // Switches everything that the rig's constructor sets, so that the engine, parameter and
        // session agree. Live capture eligibility is the opposite of Kit mode.
        const auto setMode = [&](params::InputMode mode) {
            rig.engine->laneBank().mode = mode;
            rig.set("input.mode", static_cast<float>(mode));
            rig.session.setKitMode(mode == params::InputMode::Kit);
            rig.session.setLiveCaptureEligible(mode != params::InputMode::Kit);
        };
        setMode(params::InputMode::Drum);
        rig.play(snareTrack);
        // The patch is heard here, in Drum mode, while the edit belongs to the kit map that is not
        // playing.
        rig.play(patched);
        EXPECT_TRUE(rig.traced("D 0x0304")) << patchAt;
        setMode(params::InputMode::Kit);
        // This first play back in Kit mode is not compared; the one after it has to carry the
        // edit.
        rig.playStem(snareTrack);
        EXPECT_LT(errorDb(rig.playStem(snareTrack), rig.delayedByLatency(wanted)), -30.0) << patchAt;
        EXPECT_EQ(sampleStarts(rig), (Positions{10000, 30011, 49345, 70007, 91003})) << patchAt;
    }
}

// A session saved in Kit mode and opened again: the same track is heard, so the map keeps its hits and the edit.
TEST(KitMap, AReloadedSessionHearsItsOwnTrackAndKeepsTheMapsEdits)
{
    const auto wanted = trackOf(snare, {10000, 30011, 49345, 70007, 91003}, std::ssize(snareTrack));
    KitSessionRig saved;
    saved.load(snare);
    saved.playStem(snareTrack);
    saved.playStem(snareTrack);
    saved.session.edits.moveHitEdit(saved.lane, saved.positions()[2], -3000);
    saved.playStem(snareTrack);

    KitSessionRig rig;
    rig.load(snare);
    // The new rig gets the saved map through the state chunk alone and has heard no audio yet. The
    // map is rebuilt from that state before its positions are read.
    ASSERT_TRUE(rig.session.applyStateBlock(saved.session.buildHmapChunk()));
    rig.session.rebuildMap();
    const auto mapped = rig.positions();
    ASSERT_EQ(mapped, saved.positions());
    // With no coverage or no fingerprint restored there would be nothing to compare the track
    // with, and the plays below would pass without proving anything.
    ASSERT_FALSE(rig.analysed().empty() || rig.store.fingerprint.blocks.empty()) << "checked against its own track";
    for (int play = 0; play < 2; ++play) {
        EXPECT_LT(errorDb(rig.playStem(snareTrack), rig.delayedByLatency(wanted)), -30.0) << play;
        EXPECT_FALSE(rig.traced("D 0x0304")) << play;
        EXPECT_EQ(rig.positions(), mapped) << play;
    }
}

// A host that now and then starts the song some frames late hands over the same take: the kit map is kept whole.
TEST(KitMap, ATakeHeardAFewFramesLateKeepsTheMapsHits)
{
    for (const int shift : {16, 64, 256}) {
        KitSessionRig rig;
        rig.load(snare);
        rig.playStem(snareTrack);
        rig.playStem(snareTrack);
        const auto mapped = rig.positions();
        // Silence is put in front and as many samples are cut from the end, so the length and the
        // number of blocks stay the same. The map has to keep its old positions, not ones moved by
        // the shift.
        Signal shifted(std::size_t(shift), 0.0f);
        shifted.insert(shifted.end(), snareTrack.begin(), snareTrack.end() - shift);
        rig.playStem(shifted);
        EXPECT_FALSE(rig.traced("D 0x0304")) << shift;
        EXPECT_EQ(rig.positions(), mapped) << shift;
    }
}

// A loop whose second pass brings another take: the kit map's hits there become those of the take now heard, as in an
// instance that never heard the old one, and none of those that the first pass heard of the old take come back.
TEST(KitMap, ALoopsPassThatBringsAnotherTakeMapsOnlyThatTake)
{
    const auto take = trackOf(snare, {20000, 41000, 62000, 80500, 101000}, std::ssize(snareTrack));
    KitSessionRig looped, fresh;
    for (auto* rig : {&looped, &fresh})
        rig->load(snare);
    looped.playStem(snareTrack);
    looped.playStem(snareTrack);
    ASSERT_EQ(looped.positions().size(), snareOnsets.size());
    fresh.playStem(take);
    ASSERT_EQ(fresh.positions().size(), 5u);

    // The loop ends one block before the end of the track, so a whole block can be read from any
    // position ahead of the turn.
    looped.transport = {.playing = true,
                        .positionValid = true,
                        .loopActive = true,
                        .loopEnd = std::ssize(snareTrack) - looped.blockSize,
                        .hostLooping = true};
    // The frame count runs on through both passes while the transport's position wraps. The ticks
    // follow the former and the audio is picked by the latter.
    for (std::int64_t frame = 0, pass = 0; pass < 2; frame += looped.blockSize) {
        const auto at = looped.transport.position;
        const auto input = part(pass == 0 ? snareTrack : take, at, looped.blockSize);
        auto inputs = engine::LaneInputSet::forSingleLane({input, input}, looped.lane);
        inputs.rangeMode = true;
        looped.renderBlock(inputs);
        looped.tickAt(frame);
        // A position lower than before the block means that the loop has turned. The first turn
        // switches the input to the other take and the second ends the playback.
        pass += looped.transport.position < at;
    }
    looped.stop();
    ASSERT_TRUE(looped.traced("D 0x0304"));
    EXPECT_EQ(looped.positions(), fresh.positions());
    looped.playStem(take);
    EXPECT_EQ(looped.positions(), fresh.positions());
}

// A tom heard twice where the map had one, by two passes of a loop: once the audio proves other, the hit comes in with
// the pitch of the pass that heard it last, also where the second pass's hit is played before its first stretch comes
// in.
TEST(KitMap, AHitHeardOverTheMapByTwoPassesComesInWithTheLastOnesPitch)
{
    const auto tom = shortStroke(drums::Drum::Tom);
    for (const bool stretchFirst : {true, false}) {
        SCOPED_TRACE(stretchFirst);
        KitSessionRig rig(core::Lane::Toms);
        rig.load(tom);
        rig.playStem(trackOf(tom, snareOnsets, std::ssize(snareTrack)));
        for (const auto& [run, pitch] : {std::pair<std::int64_t, float>{99, 150.0f}, {100, 200.0f}}) {
            // In the second case the pass numbered 100 has its hit played before its stretch is
            // reported; run 99 reports its stretch first in both cases. The pitch must go with the
            // right pass in either order.
            const bool secondStartsHere = !stretchFirst && run == 100;
            if (!secondStartsHere)
                rig.pass({15000, 40000}, run, 0);
            rig.engine->lane(rig.lane).hitEvents.push(
                engine::LaneHitEvent{.hitPosition = 20000, .openness = pitch, .windowStart = 19000});
            if (secondStartsHere)
                rig.pass({15000, 40000}, run, 0);
            rig.hear(20000, run);
        }

        rig.engine->captureFeed().mismatches.push(
            {.start = 15000, .end = 40000, .blocks = 25, .mismatchingBlocks = 25});
        rig.session.tick();
        const Hit* hit = rig.store.kitMap.findHitAt(rig.lane, 20000);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->openness, 200.0f);
    }
}

// Makes an analysis result with three candidates that differ in level and probability. The two
// loud ones are also its hits; the quiet one at 30000 can enter the map only by refiltering.
map::LaneResults seededResults(core::SerialRing& ring, int lane)
{
    map::LaneResults results;
    results.seeded = true;
    for (const auto& [position, level, probability] :
         {std::tuple(30000, 0.1f, 0.9995f), {10000, 0.5f, 0.6f}, {20000, 0.5f, 0.9995f}}) {
        Hit hit = plainHits({position}, level)[0];
        // The sounds of the loud hits go into the caller's ring, and the serial it returns ties
        // each hit to its sound. The quiet one gets serial 0 and has no sound there.
        hit.captureSerial = position == 30000 ? 0 : ring.push(lane, position, Signal(2304, level));
        results.candidates.push_back({hit, probability, 0.5f});
        if (level > 0.2f)
            results.hits.push_back(hit);
    }
    results.tails.push_back({.position = 20000, .values = Signal(3000, 0.1f)});
    return results;
}

TEST(KitMap, AnAnalysisKeepsItsCandidatesForOtherThresholds)
{
    using enum map::KitPasses::Refiltered;
    KitSessionRig rig;
    auto& passes = rig.session.kitPasses;
    EXPECT_EQ(passes.refilterKitLane(rig.lane, 0.0f, 0.0f), NoCandidates);
    // A live hit inside the range about to be analysed. The result does not contain it, so it is
    // gone from the positions checked below.
    rig.hear(15000, 1);

    core::SerialRing ring;
    passes.applyKitLaneResult(rig.lane, seededResults(ring, rig.lane), {0, 40000}, 7, &ring);
    EXPECT_EQ(rig.positions(), (Positions{10000, 20000}));
    // The hit's sound was pushed to the local ring, so finding it in the store's ring shows that
    // applying the result carried it over.
    EXPECT_TRUE(rig.store.captureRing.holdsWindowOf(rig.hits()[1]));
    EXPECT_EQ(rig.analysed(), (RangeSet{{0, 40000}}));
    EXPECT_EQ(rig.store.spectrumCache.markerSlot(rig.lane, MapKind::Kit), (map::MarkerSlot{true, 20000, 7, 0.5f}));

    EXPECT_EQ(passes.refilterKitLane(rig.lane, 0.2f, 0.0f), Unchanged);
    // The quiet 30000 comes in and 10000, whose probability is only 0.6, goes out. 20000 is loud
    // and has 0.9995, so it stays under every setting used here. As 30000 has no sound in the
    // ring, it comes in still waiting for its window.
    EXPECT_EQ(passes.refilterKitLane(rig.lane, 0.0f, 1.0f), Changed);
    EXPECT_EQ(rig.positions(), (Positions{20000, 30000}));
    EXPECT_TRUE(rig.hits()[1].has(Hit::WindowAwaited));
    EXPECT_TRUE(rig.store.isSuperseded(rig.lane, 10000));

    // Covers the candidate at 30000 only. Refiltering then brings 10000 back but can no longer
    // bring 30000 back.
    passes.invalidateHostRanges({{25000, 35000}});
    EXPECT_EQ(passes.refilterKitLane(rig.lane, 0.0f, 0.0f), Changed);
    EXPECT_EQ(rig.positions(), (Positions{10000, 20000})) << "nothing comes back from audio that is gone";
}

TEST(KitMap, WhatTheHostChangesIsForgottenAndARunningPlaybackKeptOutOfIt)
{
    KitSessionRig rig;
    auto& passes = rig.session.kitPasses;
    core::SerialRing ring;
    passes.applyKitLaneResult(rig.lane, seededResults(ring, rig.lane), {0, 40000}, 7, &ring);
    rig.session.edits.velocityHitEdit(rig.lane, 20000, 0.9f);

    EXPECT_EQ(passes.applyHostSpans({{0, 15000, 1}, {15000, 40000, 2}}, true), RangeSet{});
    // An added span while nothing plays leaves the map as it is. The spans are compared with those
    // of the previous call, so this call also sets what the next one is measured against.
    EXPECT_EQ(passes.applyHostSpans({{0, 15000, 1}, {15000, 40000, 2}, {50000, 60000, 3}}, true), RangeSet{});
    rig.start(Signal(2048));
    // During playback three things come back as changed: 15000 to 40000, whose last number went
    // from 2 to 9, the span at 50000 that is gone, and the one at 70000 that is new. The unchanged
    // first span keeps its hit at 10000.
    EXPECT_EQ(passes.applyHostSpans({{0, 15000, 1}, {15000, 40000, 9}, {70000, 80000, 4}}, true),
              (RangeSet{{15000, 40000}, {50000, 60000}, {70000, 80000}}));

    EXPECT_EQ(each(rig.triggers(), &map::PlanTrigger::position), Positions{10000});
    EXPECT_EQ(rig.analysed(), (RangeSet{{0, 15000}}));
    EXPECT_TRUE(rig.traced("D 0x0350 1 1 -1 -1 3"));
    // The hit at 20000 went with its span, but its velocity edit stays in the list and still knows
    // where the stroke began.
    EXPECT_EQ(rig.store.kitMap.editWindowPosition(rig.store.kitMap.edits[0]), 19000) << "the edit keeps its onset";

    // The running playback still delivers the old audio, so its hit in the changed stretch is
    // refused. Of its pass over 10000 to 45000 only the parts outside 15000 to 40000 become
    // pending.
    rig.hear(20000, 1);
    rig.pass({10000, 45000}, 1, 10000);
    EXPECT_EQ(rig.positions(), Positions{10000});
    EXPECT_EQ(rig.store.kitCoverage.pending[rig.lane], (RangeSet{{10000, 15000}, {40000, 45000}}));
}

TEST(KitMap, TheReferenceIsTheLoudestHitThatIsHeardAloneAndIsNotTheKicksRing)
{
    KitSessionRig rig(core::Lane::Toms);
    rig.session.restoreReferencePitch(60.0f);
    auto hits = plainHits({10000, 12000, 30000, 50000, 70000, 90000});
    const std::array velocities{1.0f, 0.9f, 0.8f, 0.3f, 0.4f, 1.0f};
    for (std::size_t i = 0; i < hits.size(); ++i)
        hits[i].velocity = velocities[i];
    // Close to the reference pitch of 60 restored above, which makes this hit count less than its
    // velocity of 0.8 suggests.
    hits[2].openness = 62.0f;
    rig.store.kitMap.replaceHitsInRange(rig.lane, hits, 1, {});

    auto& pins = rig.session.pins;
    // Adds one more sound and returns the reference then chosen. Sounds add up from call to call,
    // so each choice is made among all those cached so far. The pins are read before the pick,
    // since they have to name the new sound exactly when it is about to win.
    const auto referenceWith = [&](std::int64_t sound) {
        rig.addSound(sound);
        pins.choosePinnedSpectra();
        const auto kept = each(rig.store.spectrumCache.pinned[rig.lane], std::identity());
        const bool replaced = pins.pickReferenceHit(rig.lane, MapKind::Kit, 1);
        EXPECT_EQ(kept, replaced ? Positions{sound} : Positions{}) << "only a better hit is kept from eviction";
        return rig.store.spectrumCache.markerSlot(rig.lane, MapKind::Kit).position;
    };
    // 10000 beats 12000 by velocity. 30000 beats 10000, which has another hit only 2000 samples
    // after it. 70000 beats 30000 despite 0.4 against 0.8, because of the pitch. 50000, at 0.3,
    // changes nothing.
    EXPECT_EQ(each(Positions{12000, 10000, 30000, 70000, 50000}, referenceWith),
              (Positions{12000, 10000, 30000, 70000, 70000}));

    rig.store.kitCoverage.markQueued(rig.lane, {0, 100000});
    rig.store.kitCoverage.markAnalysed(rig.lane, {0, 100000}, 1);
    // Begins at 89000, the same stroke as the map's hit at 90000. The stretch is analysed, so the
    // live hit itself does not join the map, yet the sound cached at its position serves the
    // analysed hit.
    rig.hear(90100, 1, 1203);
    EXPECT_EQ(referenceWith(90100), 90000) << "an analysed hit borrows the sound of its live twin";
}

TEST(HatPedalJobs, MeasureInChunksAndDeliverNothingAfterAReset)
{
    for (const bool reset : {false, true}) {
        KitSessionRig rig(core::Lane::Hat);
        std::vector<std::size_t> chunks;
        // The hook is called to make a job's measuring function, and that function is then called
        // once per chunk of onsets.
        rig.session.hooks.pedalJobHook = [&] {
            return [&](std::span<const std::int64_t> onsets, const auto&) {
                chunks.push_back(onsets.size());
                // -1 stands for no measurement. Only the first onset is 0, so 599 of the 600
                // values are delivered. The others encode their onset: 500000 gives the 0.5
                // expected of hit 500.
                return each(onsets, [](auto onset) { return onset == 0 ? -1.0f : static_cast<float>(onset) / 1e6f; });
            };
        };
        auto& jobs = rig.session.capture.hatJobs;
        Positions positions;
        for (std::int64_t i = 0; i < 600; ++i)
            jobs.addSample(positions.emplace_back(1000 * i + 1000), 1000 * i);
        jobs.startHatJob();
        // Runs the first chunk of 256 onsets only. The reset then falls between chunks, and the
        // rest of the job must neither measure nor deliver.
        rig.runAll(rig.jobs);
        if (reset)
            rig.session.resetAnalysis();
        // The hits enter the map while the job is under way, so the values have to find them by
        // position when they are delivered.
        rig.store.kitMap.replaceHitsInRange(rig.lane, plainHits(positions), 1, {});
        ASSERT_TRUE(rig.runJobs());

        EXPECT_EQ(chunks, reset ? std::vector<std::size_t>{256} : (std::vector<std::size_t>{256, 256, 88}));
        EXPECT_EQ(jobs.hatUpdateCount(), reset ? 0u : 599u);
        EXPECT_EQ(rig.hits()[500].openness, reset ? -1.0f : 0.5f);
        // A rebuild is asked for only when values have reached the map.
        EXPECT_EQ(rig.store.requests.rebuildAfterStop, !reset);
        EXPECT_FALSE(jobs.isRunning());
    }
}

TEST(HatOpennessProbe, TellsAnOpenHiHatFromAClosedOneInTheCachedStem)
{
    for (const int rate : {44100, 96000}) {
        const auto articulations = drums::hiHatArticulations();
        // One stroke at a quarter of a second and a more open one at a full second, in a track of
        // two seconds.
        const std::vector<drums::Note> notes{{0.25, articulations[0].stroke}, {1.0, articulations[2].stroke}};
        const auto track = drums::renderTrack(notes, rate, 2.0);
        OriginalAuditionCache cache;
        ASSERT_TRUE(cache.isReady());
        cache.setOfflineWait(true);
        for (std::int64_t frame = 0; frame + 1024 <= std::ssize(track.mix); frame += 1024) {
            OriginalAuditionCache::ChannelPointers channels{};
            channels[core::Lane::Hat] = track.mix.data() + frame;
            // The same pointers serve as both channels, and the mask names the hi-hat as the one
            // lane that has audio.
            cache.processBlock(OriginalAuditionCache::Feed::Stems, channels, channels, 1u << core::Lane::Hat,
                               {true, true, frame}, 1024, true);
        }

        // The last value is a whole-number division: 1 at 44100 and 2 at 96000.
        const map::HatOpennessProbe probe{cache, nullptr, 0.15f, static_cast<float>(rate), rate / 44100};
        // The third onset, at 1.9 seconds, leaves a tenth of a second of track, too little for its
        // decay. The fourth is no valid position. Both give -1, the value for no measurement.
        const auto values = probe(Positions{rate / 4, rate, 19 * rate / 10, -1}, false);
        EXPECT_GE(values[0], 0.0f);
        EXPECT_GT(values[1], values[0] + 0.3f);
        EXPECT_EQ(values[2], -1.0f) << "its decay is not in the cache";
        EXPECT_EQ(values[3], -1.0f);
    }
}

} // namespace
} // namespace bt6::test
