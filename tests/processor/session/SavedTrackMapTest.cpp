/*
 * Plays one track of snare hits through a processor, so that its map holds them, and checks what
 * becomes of that map. The fixture does the playing in its constructor and waits until the
 * background work is done, so each test starts from a finished map. From there the tests save the
 * state and restore it into other instances or into the same one, whole or with chunks altered, or
 * they load further sets. Hit positions and the raw bytes of saved chunks serve as the measure.
 */
#include "drums/Track.h"
#include "processor/LoadoutFixture.h"
#include "support/gui/StateBytes.h"

namespace bt6::test {

/// The host has played a track of snare hits once, and stopped.
class HeardTrack : public LoadoutFixture {
protected:
    static constexpr std::size_t hitCount = 6;

    HeardTrack()
    {
        load(core::Lane::Snare, drums::writeSet(scratchPath("Snare.qub")));
        playAndStop(host);
        // The map is finished in the background after the stop; a test that read it earlier could
        // find fewer hits or none.
        EXPECT_TRUE(pumpUntil([this] { return context.finishPool.isIdle(); }));
        settle();
    }

    // Plays the track from the start, then sends 1024 silent samples with the transport stopped,
    // so that the plug-in sees the stop inside a block. The timer is called by hand after each
    // part. What is returned is the sound and MIDI of the track alone.
    Rendered playAndStop(PluginHost& player) const
    {
        auto& instance = static_cast<Brontal6AudioProcessor&>(player.plugin());
        player.positionSamples = 0;
        player.playing = true;
        auto rendered = player.play(track.mix);
        instance.timerCallback();
        player.playing = false;
        player.play(Signal(1024));
        instance.timerCallback();
        return rendered;
    }

    static std::vector<std::int64_t> hitPositions(const ProcessorContext& of, int lane)
    {
        std::vector<std::int64_t> positions;
        for (const auto& hit : of.map.store.trackMap.hitsIn(lane))
            positions.push_back(hit.position);
        return positions;
    }

    // Initialised before the constructor's body runs, which already plays it. Replays use the same
    // samples, so hits can be compared by exact position.
    const drums::Track track = drums::renderTrack(drums::pulse({.seed = 3}, hitCount, 0.4, 1.0), 44100.0, 4.0);
};

TEST_F(HeardTrack, ComesBackInANewInstanceBeforeOrAfterItIsPrepared)
{
    const auto hits = hitPositions(context, core::Lane::Snare);
    ASSERT_EQ(hits.size(), hitCount);
    const auto saved = host.saveState();
    // Without this, the comparison of this chunk below could pass with both sides empty.
    ASSERT_FALSE(findChunk(saved, "CURV").empty());

    for (const bool preparedFirst : {false, true}) {
        PluginHost other(std::make_unique<Brontal6AudioProcessor>());
        if (preparedFirst)
            other.prepare(44100.0, 512, true);
        other.restoreState(saved);
        if (!preparedFirst)
            other.prepare(44100.0, 512, true);

        const auto& restored = static_cast<Brontal6AudioProcessor&>(other.plugin()).context();
        EXPECT_EQ(hitPositions(restored, core::Lane::Snare), hits);
        // The engine must have the restored map before a single block is played, whichever of
        // restore and prepare came first.
        EXPECT_NE(restored.engine.currentMapSnapshot(), nullptr);
        const auto savedAgain = other.saveState();
        for (const auto* tag : {"HMAP", "CURV", "STPT", "HIDN", "DSIM", "EFPR"})
            EXPECT_TRUE(findChunk(savedAgain, tag) == findChunk(saved, tag)) << tag << preparedFirst;
        EXPECT_TRUE(findChunk(savedAgain, "EFPR").empty()) << "nothing was heard at another rate";
        // Six hits give twelve events; a hit played both from the map and from live detection
        // would add two more.
        EXPECT_EQ(playAndStop(other).midi.getNumEvents(), 2 * hitCount) << "each hit once, on and off";
    }
}

TEST_F(HeardTrack, ADamagedMapRefusesTheWholeStateAndALaterVersionsOnlyItself)
{
    constexpr std::size_t chunkHeader = 24, checksum = 4, majorVersionAt = 4;
    const auto chunk = findChunk(host.saveState(), "HMAP");
    // Strips the 24 header bytes and the 4 checksum bytes: a chunk of 128 bytes leaves a payload
    // of 100. Framed again, the altered payload is refused for its content and not for its
    // checksum.
    const auto payload = chunk.substr(chunkHeader, chunk.size() - chunkHeader - checksum);
    // Returns the mute that came along with the map, which tells whether the rest of the state was
    // taken. In both cases the map already held must keep its six hits.
    const auto restoreWith = [&](const std::string& mapPayload) {
        host.restoreState(stateOf({parametersChunk({{"snare.mute", 1.0f}}), frameChunk("HMAP", mapPayload)}));
        EXPECT_EQ(hitPositions(context, core::Lane::Snare).size(), hitCount);
        return value("snare.mute");
    };

    // Runs first, while the mute is still off: a zero then means that the cut map took the
    // parameters down with it.
    EXPECT_EQ(restoreWith(payload.substr(0, 64)), 0.0f);
    auto later = payload;
    // One step up in the major version makes the map one of a later format. It alone is passed
    // over, and the mute arrives.
    ++later[majorVersionAt];
    EXPECT_EQ(restoreWith(later), 1.0f);
}

// The signatures heard at the rate before a change tell another take from this one until playback signs it again, also
// in a state saved meanwhile. They hold only beside the map they were saved with: a program that does not know them
// writes them back as they came, though its map may have changed.
TEST_F(HeardTrack, KeepsTheSignaturesOfTheRateBeforeInAStateSavedAfterAChange)
{
    constexpr std::size_t chunkHeader = 24, checksum = 4, mapChecksumAt = 4;
    // The change from 44100 to 48000 is what moves the signatures heard so far into the earlier
    // fingerprint, together with their rate.
    host.prepare(48000.0, 512, true);
    const auto& store = context.map.store;
    ASSERT_FALSE(store.earlierFingerprint.blocks.empty());
    ASSERT_EQ(store.earlierFingerprintRate, 44100);
    const auto saved = host.saveState();
    const auto mapChunk = findChunk(saved, "HMAP"), earlier = findChunk(saved, "EFPR");
    ASSERT_FALSE(earlier.empty());
    auto ofAnotherMap = earlier.substr(chunkHeader, earlier.size() - chunkHeader - checksum);
    // Alters the map checksum that the signatures carry, so they no longer belong to the map chunk
    // saved beside them.
    ++ofAnotherMap[mapChecksumAt];

    // The map chunk is the same in all three cases, so the signatures next to it decide the
    // outcome alone.
    const std::tuple<const char*, juce::MemoryBlock, bool> cases[] = {
        {"the whole state", saved, true},
        {"a state without them", stateOf({mapChunk}), false},
        {"beside another map", stateOf({mapChunk, frameChunk("EFPR", ofAnotherMap)}), false},
    };
    for (const auto& [what, state, kept] : cases) {
        PluginHost other(std::make_unique<Brontal6AudioProcessor>());
        other.prepare(48000.0, 512, true);
        other.restoreState(state);
        const auto& restoredContext = static_cast<Brontal6AudioProcessor&>(other.plugin()).context();
        const auto& restored = restoredContext.map.store;
        EXPECT_EQ(hitPositions(restoredContext, core::Lane::Snare), hitPositions(context, core::Lane::Snare)) << what;
        // Signatures that are not kept leave an empty fingerprint and rate 0, and the next save
        // then writes no chunk for them.
        EXPECT_EQ(restored.earlierFingerprint, kept ? store.earlierFingerprint : map::SignalFingerprint()) << what;
        EXPECT_EQ(restored.earlierFingerprintRate, kept ? 44100 : 0) << what;
        const auto savedAgain = other.saveState();
        EXPECT_TRUE(findChunk(savedAgain, "HMAP") == mapChunk) << what;
        EXPECT_TRUE(findChunk(savedAgain, "EFPR") == (kept ? earlier : Chunk())) << what;
    }
}

TEST_F(HeardTrack, FollowsASetToAnotherLane)
{
    const auto hits = hitPositions(context, core::Lane::Snare);
    EXPECT_EQ(load(core::Lane::Kick, drums::writeSet(scratchPath("Kick.qub"), {.drum = drums::Drum::Kick})).error, "");
    // The positions are on the kick lane before anything is played again, and the snare lane keeps
    // no copy that would sound a second time.
    EXPECT_EQ(hitPositions(context, core::Lane::Kick), hits);
    EXPECT_TRUE(hitPositions(context, core::Lane::Snare).empty());

    std::size_t kicks = 0;
    // Adds one for each note-on of note 36; note-offs and other notes add nothing.
    for (const auto event : playAndStop(host).midi)
        kicks += event.getMessage().isNoteOn() && event.getMessage().getNoteNumber() == 36;
    EXPECT_EQ(kicks, hitCount);
}

TEST_F(HeardTrack, IsMeasuredAgainAfterALoadThatNeverInstalled)
{
    // A reference, not a copy, so each expectation reads the flag as it stands at that moment.
    const bool& blocked = context.map.plans.measuring.loadInProgress;
    loadout.preview.requestEditorPreview(core::Lane::Snare, setNamed("Copy"));
    processor.timerCallback();
    EXPECT_TRUE(blocked);
    // The preview ends before its set is installed. The flag must still come down at the next
    // timer call, or measuring would stay held back for good.
    loadout.preview.endEditorPreview(core::Lane::Snare);
    processor.timerCallback();
    EXPECT_FALSE(blocked);

    load(core::Lane::Ride, setNamed("Refused"), QubLoadOrigin::Auto);
    processor.timerCallback();
    EXPECT_FALSE(blocked);
}

} // namespace bt6::test
