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
        EXPECT_TRUE(pumpUntil([this] { return context.finishPool.isIdle(); }));
        settle();
    }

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

    const drums::Track track = drums::renderTrack(drums::pulse({.seed = 3}, hitCount, 0.4, 1.0), 44100.0, 4.0);
};

TEST_F(HeardTrack, ComesBackInANewInstanceBeforeOrAfterItIsPrepared)
{
    const auto hits = hitPositions(context, core::Lane::Snare);
    ASSERT_EQ(hits.size(), hitCount);
    const auto saved = host.saveState();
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
        EXPECT_NE(restored.engine.currentMapSnapshot(), nullptr);
        const auto savedAgain = other.saveState();
        for (const auto* tag : {"HMAP", "CURV", "STPT", "HIDN", "DSIM"})
            EXPECT_TRUE(findChunk(savedAgain, tag) == findChunk(saved, tag)) << tag << preparedFirst;
        EXPECT_EQ(playAndStop(other).midi.getNumEvents(), 2 * hitCount) << "each hit once, on and off";
    }
}

TEST_F(HeardTrack, ADamagedMapRefusesTheWholeStateAndALaterVersionsOnlyItself)
{
    constexpr std::size_t chunkHeader = 24, checksum = 4, majorVersionAt = 4;
    const auto chunk = findChunk(host.saveState(), "HMAP");
    const auto payload = chunk.substr(chunkHeader, chunk.size() - chunkHeader - checksum);
    const auto restoreWith = [&](const std::string& mapPayload) {
        host.restoreState(stateOf({parametersChunk({{"snare.mute", 1.0f}}), frameChunk("HMAP", mapPayload)}));
        EXPECT_EQ(hitPositions(context, core::Lane::Snare).size(), hitCount);
        return value("snare.mute");
    };

    EXPECT_EQ(restoreWith(payload.substr(0, 64)), 0.0f);
    auto later = payload;
    ++later[majorVersionAt];
    EXPECT_EQ(restoreWith(later), 1.0f);
}

TEST_F(HeardTrack, FollowsASetToAnotherLane)
{
    const auto hits = hitPositions(context, core::Lane::Snare);
    EXPECT_EQ(load(core::Lane::Kick, drums::writeSet(scratchPath("Kick.qub"), {.drum = drums::Drum::Kick})).error, "");
    EXPECT_EQ(hitPositions(context, core::Lane::Kick), hits);
    EXPECT_TRUE(hitPositions(context, core::Lane::Snare).empty());

    std::size_t kicks = 0;
    for (const auto event : playAndStop(host).midi)
        kicks += event.getMessage().isNoteOn() && event.getMessage().getNoteNumber() == 36;
    EXPECT_EQ(kicks, hitCount);
}

TEST_F(HeardTrack, IsMeasuredAgainAfterALoadThatNeverInstalled)
{
    const bool& blocked = context.map.plans.measuring.loadInProgress;
    loadout.preview.requestEditorPreview(core::Lane::Snare, setNamed("Copy"));
    processor.timerCallback();
    EXPECT_TRUE(blocked);
    loadout.preview.endEditorPreview(core::Lane::Snare);
    processor.timerCallback();
    EXPECT_FALSE(blocked);

    load(core::Lane::Ride, setNamed("Refused"), QubLoadOrigin::Auto);
    processor.timerCallback();
    EXPECT_FALSE(blocked);
}

} // namespace bt6::test
